#include "ui/inventario/frm_inventario.h"
#include "ui/configurazione/form_configurazione.h"
#include "ui/inventario/esportazioni.h"
#include "ui/inventario/riga_avanzamento.h"
#include "ui/comune/geometria_twips.h"
#include "ui/inventario/indicatore_collegamento.h"
#include "ui/inventario/controllo_ricerca.h"
#include "ui/inventario/menu_strumenti.h"
#include "ui/inventario/pannello_ricerca.h"

#include "core/errore.h"
#include "core/piattaforma.h"
#include "core/segnalatore.h"
#include "core/connessione.h"
#include "core/log_salva_riga.h"
#include "dati/annulla.h"
#include "ui/inventario/controllo_giornale.h"
#include "ui/inventario/disegni_copiati.h"
#include "lavori/lavoratore.h"
#include "dati/giornale.h"

#include "lavori/connessione_principale.h"
#include "core/parametri.h"
#include "ui/comune/puntatore_occupato.h"
#include "core/numeri.h"
#include "ui/comune/campi.h"
#include "ui/comune/sfondo.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/pannello_dettaglio.h"
#include "ui/inventario/controllo_lista.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/pulsante_immagine.h"
#include "lavori/lavoratore.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/suoni.h"
#include "ui/inventario/vista_conteggi.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Twips::Pixel;
using Twips::Punti;

/// The key preview: sees every event of the application before its receiver.
class FiltroEventi : public QObject {
public:
    FiltroEventi(std::function<bool(QObject*, QEvent*)> f, QObject* parent)
        : QObject(parent), m_f(std::move(f)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override { return m_f(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> m_f;
};

void ColoreTesto(QWidget* w, const QColor& colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, colore);
    p.setColor(QPalette::WindowText, colore);
    p.setColor(QPalette::ButtonText, colore);
    w->setPalette(p);
}

}   // namespace

FrmInventario::FrmInventario(const Servizi& servizi, QWidget* parent)
    : QMainWindow(parent), m_piattaforma(servizi.piattaforma), m_parametri(servizi.parametri),
      m_principale(servizi.principale), m_log(servizi.log), m_segnalatore(servizi.segnalatore),
      m_sessione(new SessioneConteggio(servizi.principale.connessione(), this)),
      m_digitazione(new DigitazioneAnticipata(this))
{
    CostruisciFinestra();
    // A link to the server found broken, or reopened, shows in the indicator at once.
    connect(&m_principale, &ConnessionePrincipale::CambioStato, this, [this](bool aperta) {
        // Started while the server was down, opened now by an action: the
        // start's list and background work follow once that action is over.
        if (aperta && !m_controlloLista->Avviata())
            QTimer::singleShot(0, this, &FrmInventario::AvvioDopoAzione);
    });
}

FrmInventario::~FrmInventario()
{
    // nothing of the window is painted once its members start to go
    disconnect(&m_principale, nullptr, this, nullptr);
    disconnect(&m_principale, nullptr, m_indicatore, nullptr);
    if (m_anteprimaTasti)
        qApp->removeEventFilter(m_anteprimaTasti);
}

void FrmInventario::CostruisciFinestra()
{
    setObjectName(QStringLiteral("frmInventario"));
    setWindowTitle(QStringLiteral("Controllo Magazzino"));

    const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    Twips::ImpostaScala(schermo ? Twips::ScalaPerArea(schermo->availableGeometry()) : 1.0);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("areaClient"));
    QFont base = area->font();
    base.setPointSizeF(Punti(8.25));
    area->setFont(base);
    area->setFixedSize(Pixel(15240), Pixel(8385));
    setCentralWidget(area);

    const QColor blu(0, 0, 192);
    QFont grassetto = base;
    grassetto.setBold(true);

    auto posa = [](QWidget* w, const char* nome, int l, int t, int lar, int alt) {
        w->setObjectName(QString::fromLatin1(nome));
        Twips::Imposta(w, QRect(l, t, lar, alt));
    };
    auto etichetta = [&](QWidget* padre, const char* nome, const QString& testo, int l, int t,
                         int lar, int alt) {
        auto* e = new QLabel(testo, padre);
        posa(e, nome, l, t, lar, alt);
        return e;
    };

    // --- connection indicator -----------------------------------------------
    m_indicatore = new IndicatoreCollegamento(m_principale, area);
    Twips::Imposta(m_indicatore, QRect(0, 0, 975, 255));
    m_indicatore->setFont(grassetto);
    connect(m_indicatore, &IndicatoreCollegamento::Cliccato, this, &FrmInventario::AvviaCollegamento);
    Label10 = etichetta(area, "Label10", QStringLiteral("TEST Collegamento Server SQL"), 1080, 0,
                        3855, 255);
    Label10->setFont(grassetto);
    ColoreTesto(Label10, blu);

    // --- search panel -------------------------------------------------------
    m_pannelloRicerca = new PannelloRicerca(area);

    // --- counted list -------------------------------------------------------
    m_lista = new PannelloLista(area);
    m_esportazioni = new Esportazioni(m_piattaforma, m_principale, m_segnalatore, *m_digitazione, *m_lista, this);
    ControlloLista::Finestra finestra;
    finestra.widget = this;
    finestra.occupata = [this] { return Occupata(); };
    finestra.avvisoGuasto = [this](GuastoTransitorio g, const QString& azione, const Errore* causa) {
        m_salvataggio->AvvisoGuasto(g, azione, causa);
    };
    finestra.voceEliminazione = [this] {
        VoceLog v;
        v.idInventario = m_dettaglio->TestoChiaveRiga();
        v.descrizione = m_dettaglio->TestoDescrizione();
        v.barcode = m_dettaglio->TestoBarcode();
        v.codProd = m_dettaglio->TestoCodice();
        return v;
    };
    finestra.provaCollegamento = [this] {
        ProvaCollegamento();
        return m_indicatore->Ok();
    };
    finestra.rileggi = [this] {
        CaricaDati();
        m_ricerca->AzzeraRicerca();
    };
    finestra.alCodice = [this] { CursoreAlCodice(); };
    m_controlloLista = new ControlloLista(*m_lista, m_principale, *m_sessione, m_segnalatore, m_piattaforma, m_log,
                                          *m_digitazione, std::move(finestra), this);
    // the progress line follows other stations' rows and a deletion
    connect(m_controlloLista, &ControlloLista::AltrePostazioni, this, [this](const QHash<qint32, int>& prodotti) {
        m_rigaAvanzamento->DaAltrePostazioni(prodotti, inventario()->righe());
    });
    connect(m_controlloLista, &ControlloLista::RigaEliminata, this, [this] { m_rigaAvanzamento->Aggiorna(); });
    connect(m_controlloLista, &ControlloLista::RigaScelta, this, &FrmInventario::CaricaRigaLista);
    m_pannelloRicerca->raise();   // the panel grows over the list while it shows results
    m_lista->AlzaPiede();

    // --- counted quantity and saving -------------------------------------------
    m_suoni = new Suoni(this);
    m_salvataggio = new PannelloSalvataggio(area, {*m_sessione, m_principale, m_piattaforma, m_log, m_segnalatore, *m_digitazione, *m_pannelloRicerca, *m_suoni, *this});
    connect(m_salvataggio, &PannelloSalvataggio::Salvato, this, &FrmInventario::DopoConteggio);
    connect(m_salvataggio, &PannelloSalvataggio::Registrato, this,
            [this](const Conteggio&, const EsitoConteggio& e) { MostraSalvato(e); });
    // what was stored may not be in the list
    connect(m_salvataggio, &PannelloSalvataggio::Fallito, m_controlloLista, &ControlloLista::DimenticaVersione);

    // --- product detail -------------------------------------------------------
    m_dettaglio = new PannelloDettaglio(area, *m_sessione, *m_lista->modello());

    cmdModifica = new PulsanteImmagine(QStringLiteral("&Modifica Dati"),
                                       style()->standardIcon(QStyle::SP_FileDialogDetailedView), area);
    posa(cmdModifica, "cmdModifica", 12600, 6960, 1215, 1215);
    cmdModifica->setFont(grassetto);
    Sfondo(cmdModifica, QColor(255, 255, 0));
    CmdElimina = new PulsanteImmagine(QStringLiteral("Elimina Riga"), QIcon(), area);
    posa(CmdElimina, "CmdElimina", 14040, 6960, 1095, 1215);
    CmdElimina->setFont(grassetto);
    Sfondo(CmdElimina, QColor(255, 0, 0));

    // --- menus ------------------------------------------------------------------
    QMenu* menuFile = menuBar()->addMenu(QStringLiteral("File"));
    menuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuEsci = menuFile->addAction(QStringLiteral("Esci"));
    mnuEsci->setObjectName(QStringLiteral("mnuEsci"));
    QMenu* menuConf = menuBar()->addMenu(QStringLiteral("Configurazione"));
    menuConf->setObjectName(QStringLiteral("mnuConfigurazione"));
    ConfFTP = menuConf->addAction(QStringLiteral("Configura Connessione SQL"));
    ConfFTP->setObjectName(QStringLiteral("ConfFTP"));
    MnuFileInvTab = menuConf->addAction(QStringLiteral("Crea File testo Tabulato"));
    MnuFileInvTab->setObjectName(QStringLiteral("MnuFileInvTab"));

    // --- wiring -----------------------------------------------------------------
    connect(mnuEsci, &QAction::triggered, this, &QWidget::close);
    connect(ConfFTP, &QAction::triggered, this, [this] {
        FormConfigurazione::Apri(m_piattaforma, m_parametri, m_principale, m_segnalatore, this);
    });
    connect(MnuFileInvTab, &QAction::triggered, m_esportazioni, &Esportazioni::Listato);
    connect(CmdElimina, &QPushButton::clicked, m_controlloLista, &ControlloLista::EliminaRiga);
    connect(cmdModifica, &QPushButton::clicked, this, &FrmInventario::cmdModifica_Click);

    m_pannelloRicerca->FiltraCampi(this);
    m_salvataggio->FiltraCampo(this);
    m_anteprimaTasti = new FiltroEventi(
        [this](QObject* o, QEvent* e) { return FiltroApplicazione(o, e); }, this);
    qApp->installEventFilter(m_anteprimaTasti);

    // A save repaints a dozen fields: their frames copied, not drawn anew.
    if (StileCampi* campi = StileCampi::Crea()) {
        campi->setParent(this);
        for (QLineEdit* c : findChildren<QLineEdit*>())
            c->setStyle(campi);
    }

    CostruisciStrumenti();
    CostruisciGiornale();
    CostruisciRicerca();

    // Tab as a count goes: search, quantity, save, the product's buttons, then
    // the counted list and its filter. The read-only fields take the mouse
    // only; the result rows follow the arrows of the search fields.
    const QList<QWidget*> giro = m_pannelloRicerca->GiroTab()
        + m_salvataggio->GiroTab() + QList<QWidget*>{cmdModifica, CmdElimina} + m_lista->GiroTab();
    for (qsizetype i = 1; i < giro.size(); ++i)
        setTabOrder(giro[i - 1], giro[i]);
    setFixedSize(sizeHint());
}

void FrmInventario::CostruisciRicerca()
{
    m_ricerca = new ControlloRicerca(
        *m_pannelloRicerca, m_principale, *m_sessione, m_segnalatore, *m_suoni,
        *m_digitazione, [this] { return giornale() != nullptr; }, this);
    connect(m_ricerca, &ControlloRicerca::NonTrovato, m_dettaglio, &PannelloDettaglio::SegnaNonTrovato);
    connect(m_ricerca, &ControlloRicerca::CaricamentoIniziato, m_dettaglio,
            [this] { m_dettaglio->ImpostaContato(QStringLiteral("0")); });
    connect(m_ricerca, &ControlloRicerca::AllaQuantita, this, [this] {
        if (m_salvataggio->Attivo())
            m_salvataggio->Fuoco();
    });
    connect(m_ricerca, &ControlloRicerca::Guasto, this,
            [this](GuastoTransitorio g, const QString& azione, const Errore& e) {
                m_salvataggio->AvvisoGuasto(g, azione, &e);
            });
    connect(m_ricerca, &ControlloRicerca::SenzaDatabase, this, [this](const QString& codice) {
        m_pannelloRicerca->SvuotaRisultati();
        m_controlloGiornale->CercaSenzaDatabase(codice);
    });
    connect(m_strumenti, &MenuStrumenti::ProdottoScelto, m_ricerca, &ControlloRicerca::CaricaProdotto);
}

void FrmInventario::CostruisciGiornale()
{
    QMenu* strumenti = nullptr;
    for (QAction* a : menuBar()->actions()) {
        if (a->menu() && a->text() == QLatin1String("Strumenti"))
            strumenti = a->menu();
    }
    // never in the middle of a handler's statements on the same connection
    LavoriDellaFinestra lavori{
        [this] { return Occupata() || m_pannelloRicerca->RicercaInCorso(); },
        [this] { return m_controlloLista->Avviata(); },
        [this](const std::function<bool()>& f) {
            Lavoro lavoro(*this);
            return f();
        },
    };
    m_controlloGiornale = new ControlloGiornale(m_piattaforma, m_parametri, m_principale, m_log, m_segnalatore,
                                                *m_sessione, std::move(lavori), this, centralWidget(), strumenti);
    connect(m_controlloGiornale, &ControlloGiornale::RigheInAttesa, m_lista->modello(),
            &ModelloInventario::ImpostaInAttesa);
    connect(m_controlloGiornale, &ControlloGiornale::ConteggioAccodato, this,
            [this] { m_lista->ScorriA(inventario()->rowCount() - 1); });
    connect(m_controlloGiornale, &ControlloGiornale::ProdottoSenzaDatabase, this, [this](const ProdottoCaricato& p) {
        m_suoni->Suona(Suoni::Suono::Trovato);
        m_sessione->Imposta(p);
        m_dettaglio->ImpostaContato(QStringLiteral("?"));
        m_salvataggio->Fuoco(true);
    });
    RipresaGiornale& ripresa = m_controlloGiornale->ripresa();
    connect(&ripresa, &RipresaGiornale::RigaApplicata, this,
            [this](const RigheInventario& riga) { inventario()->Applica(riga); });
    connect(&ripresa, &RipresaGiornale::Applicati, this, [this] {
        m_controlloLista->AggiornaTotali();
        m_controlloLista->DimenticaVersione();   // a count whose row did not come back is not in the list
        m_controlloLista->RichiediAggiornamento();
        m_rigaAvanzamento->Aggiorna();
    });
}

GiornaleConteggi* FrmInventario::giornale() const
{
    return m_controlloGiornale->giornale();
}

QString FrmInventario::CodiceDaVerificare() const { return m_controlloGiornale->CodiceDaVerificare(); }

int FrmInventario::ConteggiInAttesa() { return m_controlloGiornale->ripresa().ContaInAttesa(); }

bool FrmInventario::AccodaConteggio(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima)
{
    return m_controlloGiornale->Accoda(c, codiceLetto, prima);
}

bool FrmInventario::ApplicaConteggiInAttesa() { return m_controlloGiornale->ripresa().ApplicaOra(); }

void FrmInventario::AccodaDaVerificare(const Conteggio& c, const LetturaPrima& prima, const QString& motivo,
                                       double totaleOra)
{
    m_controlloGiornale->AccodaDaVerificare(c, prima, motivo, totaleOra);
}

void FrmInventario::MostraSalvato(const EsitoConteggio& e)
{
    int riga;
    if (m_controlloLista->RicaricaCompleta() || e.riga.size() != 1) {
        {
            const PuntatoreOccupato attesa;
            CaricaDati();
        }
        m_ricerca->AzzeraRicerca();
        // by its key: the server need not list a new row last
        riga = inventario()->RigaDiChiave(e.chiave);
    } else {
        // The saved row, as stored, goes into the list at once; the rest of
        // the table (other stations' counts) follows off this thread.
        m_sessione->Svuota();
        m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
        riga = m_controlloLista->ApplicaSalvata(e.riga);
        m_ricerca->AzzeraRicerca();
        m_controlloLista->RichiediAggiornamento();
    }
    if (riga >= 0)
        m_controlloLista->MostraSalvata(riga);
}

void FrmInventario::closeEvent(QCloseEvent* evento)
{
    if (!m_controlloGiornale->ChiusuraConsentita()) {
        evento->ignore();
        return;
    }
    QMainWindow::closeEvent(evento);
}

bool FrmInventario::Occupata() const
{
    return m_salvataggio->InCorso() || m_esportazioni->InCorso() || LavoroInCorso() || !isEnabled()
        || QApplication::activeModalWidget();
}

ModelloInventario* FrmInventario::inventario() const { return m_lista->modello(); }

void FrmInventario::CaricaDati()
{
    Lavoro lavoro(*this);
    m_controlloLista->Svuota();
    m_sessione->Svuota();
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
    m_controlloLista->Leggi();
}

void FrmInventario::CaricaRigaLista(int riga)
{
    try {
        m_sessione->Svuota();
        m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
        // the detail shows the line as the list does; a count takes its values, not these texts back
        m_sessione->ScegliRiga(inventario()->righe(), riga);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e);
        setEnabled(true);
    }
}

void FrmInventario::Form_Load()
{
    // before the connection: the counts of the last run are shown even when
    // the database is away
    m_controlloGiornale->Apri();
    AvviaCollegamento();
}

void FrmInventario::AvviaCollegamento()
{
    if (m_testInCorso)
        return;   // the test lets events run: a second click waits for the first
    m_testInCorso = true;
    Lavoro lavoro(*this);
    const bool ok = ProvaCollegamento();
    m_testInCorso = false;
    m_lista->MostraPrimoAvvio(!ok && m_principale.StringaConnessione.trimmed().isEmpty());
    if (!ok || m_controlloLista->Avviata())
        return;
    PrimoCollegamento(true);
}

void FrmInventario::AvvioDopoAzione()
{
    if (m_controlloLista->Avviata() || !m_principale.connessione().Aperta())
        return;
    if (Occupata()) {   // the action that opened it is still at work
        QTimer::singleShot(50, this, &FrmInventario::AvvioDopoAzione);
        return;
    }
    PrimoCollegamento(false);
}

void FrmInventario::PrimoCollegamento(bool avvio)
{
    m_sessione->ContaSu(m_sessione->DatabaseAperto());
    bool ricaricaCompleta = false;
    try {
        ricaricaCompleta = m_parametri.Leggi(QStringLiteral("RicaricaCompleta")).trimmed() == QLatin1String("1");
    } catch (const Errore&) {
        // unreadable: the refreshes, as without the key
    }
    m_controlloLista->Avvia(ricaricaCompleta);
    if (avvio) {
        CaricaDati();
        m_ricerca->AzzeraRicerca();
        m_salvataggio->QuantitaIniziale();
    } else {
        m_controlloLista->Leggi();   // the product the operator has in the detail stays
    }
    DopoAvvio();
    // what the last run left waiting goes first, before any new count
    m_controlloGiornale->ripresa().ApplicaOra();
    // The background threads log in once the window has painted itself: their
    // logins and first statements must not hold up the start.
    QTimer::singleShot(0, this, [this] {
        if (m_principale.connessione().Aperta())
            m_pannelloRicerca->PreparaRicerca(Collegamento::Di(m_principale.connessione()));
        m_rigaAvanzamento->Aggiorna();
        m_controlloLista->PreparaAggiornamento();
    });
    // What the first scan would make on its way (the busy pointer's shape,
    // the sound output: 2-6 ms), made once the window's own paints are done
    // and before an operator's first scan.
    QTimer::singleShot(500, this, [this] {
        if (Occupata())
            return;   // a scan typed ahead is making them already
        {
            const PuntatoreOccupato forma;   // on and off again in the same moment
        }
        m_suoni->Prepara();
    });
}

bool FrmInventario::ProvaCollegamento()
{
    const bool ok = m_principale.Apri();
    m_indicatore->Imposta(ok);
    m_controlloGiornale->ConnessioneProvata();
    if (m_controlloLista->Avviata() && m_sessione->DatabaseCambiato())
        CambioDatabase();
    return ok;
}

void FrmInventario::CambioDatabase()
{
    // Nothing read from the other database stays: its list, totals, progress,
    // the product in the detail, the search's results, the undo of its count.
    // A new database that did not answer: nothing is read from it yet (the
    // connection may still hold its string, to open it at the next action).
    const bool aperta = m_principale.connessione().Aperta();
    m_sessione->ContaSu(aperta ? m_sessione->DatabaseAperto() : QString());
    m_pannelloRicerca->SvuotaRisultati();
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
    if (!aperta) {
        m_controlloLista->Svuota();
        m_sessione->Svuota();
        m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
        m_lista->SvuotaTotali();
        m_rigaAvanzamento->Aggiorna();
        return;
    }
    CaricaDati();
    m_ricerca->AzzeraRicerca();
    m_salvataggio->QuantitaIniziale();
    m_pannelloRicerca->PreparaRicerca(Collegamento::Di(m_principale.connessione()));
    m_rigaAvanzamento->Aggiorna();
    m_controlloLista->PreparaAggiornamento();
    // back on a database whose counts waited meanwhile: they go now
    m_controlloGiornale->ripresa().ApplicaOra();
}

void FrmInventario::Form_KeyUp(int tasto)
{
    if (tasto == Qt::Key_F1 && m_pannelloRicerca->Attivo(PannelloRicerca::Campo::Codice))
        m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice, Qt::ShortcutFocusReason);
    else if (tasto == Qt::Key_F2 && m_pannelloRicerca->Attivo(PannelloRicerca::Campo::Nome))
        m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Nome, Qt::ShortcutFocusReason);
}

void FrmInventario::CursoreAlCodice()
{
    if (m_pannelloRicerca->Attivo(PannelloRicerca::Campo::Codice) && isEnabled())
        m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason);
}

bool FrmInventario::FiltroApplicazione(QObject* oggetto, QEvent* evento)
{
    // The idle refresh waits while the operator types or clicks here: on
    // SQLite its reading would hold back the commit of the save that follows.
    if ((evento->type() == QEvent::KeyPress || evento->type() == QEvent::MouseButtonPress)
        && oggetto->isWidgetType() && static_cast<QWidget*>(oggetto)->window() == this)
        m_controlloLista->Rimanda();
    if (m_digitazione->eventFilter(oggetto, evento))
        return true;
    // an export runs in a loop of this window's events: no handler starts inside it
    if (m_esportazioni->InCorso()
        && (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::MouseButtonDblClick
            || evento->type() == QEvent::MouseButtonRelease)
        && oggetto->isWidgetType() && static_cast<QWidget*>(oggetto)->window() == this)
        return true;
    if (evento->type() != QEvent::KeyRelease || !oggetto->isWidgetType())
        return false;
    auto* tasto = static_cast<QKeyEvent*>(evento);
    if (tasto->isAutoRepeat())
        return false;
    if (static_cast<QWidget*>(oggetto)->window() != this || !isActiveWindow())
        return false;
    // A release that the focused control ignores travels up to its parents and
    // comes by again; F1 and F2 only move the focus, so seeing it twice is harmless.
    Form_KeyUp(tasto->key());
    return false;
}

bool FrmInventario::eventFilter(QObject* oggetto, QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        if (TastoInvio(tasto->key()))
            m_invioPremutoSu = oggetto;
        if (const std::optional<PannelloRicerca::Campo> campo = m_pannelloRicerca->CampoDi(oggetto);
            campo && (tasto->key() == Qt::Key_Up || tasto->key() == Qt::Key_Down))
            m_ricerca->Freccia(*campo, tasto->key());
        break;
    }
    case QEvent::KeyRelease: {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        if (tasto->isAutoRepeat())
            break;
        int codice = tasto->key();
        if (TastoInvio(codice)) {
            // The Enter that closed a message box was pressed there: its
            // release, landing here, is no Enter of this field (else a search
            // could raise the same message again, and again).
            if (m_invioPremutoSu != oggetto)
                codice = Qt::Key_unknown;
            m_invioPremutoSu = nullptr;
        }
        const std::optional<PannelloRicerca::Campo> campo = m_pannelloRicerca->CampoDi(oggetto);
        if (campo == PannelloRicerca::Campo::Codice)
            m_ricerca->CodiceRilasciato(codice);
        else if (campo == PannelloRicerca::Campo::Nome)
            m_ricerca->NomeRilasciato(codice);
        else if (m_salvataggio->CampoQuantita(oggetto))
            m_salvataggio->TxtCopieReali_KeyUp(codice);
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(oggetto, evento);
}
