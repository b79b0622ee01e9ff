// The "Strumenti" menu: what is left to count (F3), undo of the last count
// (F4), the spreadsheet file (Ctrl+E, Esportazioni); the blind count and the
// tones that answer a scan.
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/esportazioni.h"
#include "core/piattaforma.h"
#include "ui/inventario/pannello_ricerca.h"

#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/parametri.h"
#include "core/segnalatore.h"
#include "core/file_testo.h"
#include "core/errore.h"
#include "core/numeri.h"
#include "dati/annulla.h"
#include "dati/conteggio.h"
#include "dati/da_contare.h"
#include "ui/inventario/filtro_lista.h"
#include "ui/inventario/frm_da_contare.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/pannello_dettaglio.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/riga_avanzamento.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/suoni.h"
#include "ui/inventario/vista_conteggi.h"
#include "core/log_salva_riga.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QScopeGuard>
#include <QMessageBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStatusBar>
#include <QToolBar>

namespace {

bool Acceso(const QString& valore) { return valore.trimmed() == QLatin1String("1"); }

/// Ctrl+E is the menu's, also in a text field, which on X11 would take it
/// as "end of line": the field is told it does not want the key.
class PrecedenzaMenu : public QObject {
public:
    PrecedenzaMenu(QWidget* finestra, QKeySequence tasti) : QObject(finestra), m_finestra(finestra), m_tasti(tasti) {}

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() != QEvent::ShortcutOverride || !oggetto->isWidgetType()
            || static_cast<QWidget*>(oggetto)->window() != m_finestra)
            return false;
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        return QKeySequence(tasto->keyCombination()) == m_tasti;
    }

private:
    QWidget* m_finestra;
    QKeySequence m_tasti;
};

}   // namespace

void FrmInventario::CostruisciStrumenti()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Strumenti"));
    menu->setObjectName(QStringLiteral("mnuStrumenti"));
    mnuDaContare = menu->addAction(QStringLiteral("Da contare"));
    mnuDaContare->setObjectName(QStringLiteral("mnuDaContare"));
    mnuDaContare->setShortcut(QKeySequence(Qt::Key_F3));
    mnuAnnullaConteggio = menu->addAction(QStringLiteral("Annulla ultimo conteggio"));
    mnuAnnullaConteggio->setObjectName(QStringLiteral("mnuAnnullaConteggio"));
    mnuAnnullaConteggio->setShortcut(QKeySequence(Qt::Key_F4));
    mnuEsportaFoglio = menu->addAction(QStringLiteral("Esporta per foglio di calcolo"));
    mnuEsportaFoglio->setObjectName(QStringLiteral("mnuEsportaFoglio"));
    mnuEsportaFoglio->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    for (QAction* a : {mnuDaContare, mnuAnnullaConteggio, mnuEsportaFoglio})
        a->setShortcutContext(Qt::WindowShortcut);
    qApp->installEventFilter(new PrecedenzaMenu(this, mnuEsportaFoglio->shortcut()));
    connect(mnuDaContare, &QAction::triggered, this, &FrmInventario::DaContare_Click);
    connect(mnuAnnullaConteggio, &QAction::triggered, this, &FrmInventario::AnnullaUltimoConteggio_Click);
    connect(mnuEsportaFoglio, &QAction::triggered, m_esportazioni, &Esportazioni::FoglioDiCalcolo);

    // The settings, read once: they are set before a count starts.
    m_cieco = Acceso(m_parametri.Leggi(QStringLiteral("ConteggioCieco")));
    const QString suoni = m_parametri.Leggi(QStringLiteral("Suoni")).trimmed();

    // Below the client area, so that nothing of it moves.
    m_rigaAvanzamento = new RigaAvanzamento(m_principale, m_cieco, this);
    statusBar()->addWidget(m_rigaAvanzamento, 1);
    lblAggiornamento = new QLabel(this);
    lblAggiornamento->setObjectName(QStringLiteral("lblAggiornamento"));
    statusBar()->addPermanentWidget(lblAggiornamento);
    statusBar()->setSizeGripEnabled(false);

    // The filter of the counted list, above the client area, which keeps its layout.
    QToolBar* barra = addToolBar(QStringLiteral("Filtro elenco"));
    barra->setObjectName(QStringLiteral("barraFiltro"));
    barra->setMovable(false);
    barra->setFloatable(false);
    barra->toggleViewAction()->setVisible(false);
    barra->addWidget(new QLabel(QStringLiteral(" Filtro elenco contati: "), barra));
    txtFiltroLista = new QLineEdit(barra);
    txtFiltroLista->setObjectName(QStringLiteral("txtFiltroLista"));
    txtFiltroLista->setClearButtonEnabled(true);
    txtFiltroLista->setPlaceholderText(QStringLiteral("descrizione, codice o barcode"));
    txtFiltroLista->setFixedWidth(320);
    barra->addWidget(txtFiltroLista);
    connect(txtFiltroLista, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_filtroLista->ImpostaTesto(t.trimmed()); });

    m_suoni = new Suoni(this);
    m_suoni->attivi = suoni != QLatin1String("0");
    if (m_cieco)
        m_lista->Cieco();
    m_dettaglio->NascondiGiacenza(m_cieco);   // txtQta keeps its text: the save still stores the book stock
}

QModelIndex FrmInventario::IndiceLista(int riga, int colonna) const { return m_lista->IndiceLista(riga, colonna); }

int FrmInventario::RigaLista(const QModelIndex& vista) const { return m_lista->RigaLista(vista); }

void FrmInventario::DopoAvvio()
{
    // Set here: the columns are built.
    m_lista->Ordinabile();
    m_rigaAvanzamento->InLettura();   // read once the window is up
}

void FrmInventario::DopoConteggio(const Conteggio& c, const EsitoConteggio& e)
{
    m_suoni->Suona(Suoni::Suono::Salvato);
    m_rigaAvanzamento->DopoConteggio(c, e);
}

void FrmInventario::DaContare_Click()
{
    if (!ConnessioneAperta(m_principale, this))
        return;
    FrmDaContare finestra(m_principale.connessione(), m_segnalatore, m_cieco, this);
    const bool scelto = finestra.exec() == QDialog::Accepted;
    m_rigaAvanzamento->Aggiorna();   // other stations count too
    if (scelto) {
        const FrmDaContare::Scelta& s = finestra.scelta();
        CaricaProdotto(s.id, s.tabella, s.codice, s.descrizione);
    }
}

void FrmInventario::CaricaProdotto(qint64 id, Tabella tabella, const QString& codice,
                                   const QString& descrizione)
{
    m_sessione->Svuota();
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
    SvuotaRisultati();
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
    m_risultati->Accoda(codice, descrizione, id,
                        tabella, tabella == Tabella::ProdottiC);
    m_risultati->Pubblica();
    m_pannelloRicerca->DimensionaLista(1, false);
    m_pannelloRicerca->MostraRisultati(true);
    m_pannelloRicerca->SelezionaRiga(0);   // the detail load runs here
    // the product may be gone since the list was read
    const ProdottoCaricato* p = m_sessione->Prodotto();
    const bool giusto = p && p->tabella == tabella && p->id == id;
    if (!giusto) {
        m_sessione->Svuota();
        m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
        SvuotaRisultati();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                        QStringLiteral("Il prodotto \"%1\" non si può caricare dall'elenco: cercalo per "
                                       "barcode o per codice.")
                            .arg(descrizione),
                        QMessageBox::Ok, this);
        box.exec();
        m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice);
        return;
    }
    TxtCopieReali->setFocus();
}

void FrmInventario::AnnullaUltimoConteggio_Click()
{
    const auto alCodice = qScopeGuard([this] { CursoreAlCodice(); });
    if (!m_sessione->Ultimo()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Contamerce"),
                        QStringLiteral("Nessun conteggio da annullare."), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    const UltimoConteggio u = *m_sessione->Ultimo();
    QMessageBox domanda(QMessageBox::Question, QStringLiteral("Annulla ultimo conteggio"),
                        QStringLiteral("Annullare l'ultimo conteggio?\n\n%1: %2")
                            .arg(u.descrizione, TestoNumero(u.quantita)),
                        QMessageBox::Yes | QMessageBox::No, this);
    domanda.setDefaultButton(QMessageBox::Yes);
    if (domanda.exec() != QMessageBox::Yes)
        return;
    if (!ConnessioneAperta(m_principale, this))
        return;

    EsitoAnnullo esito;
    try {
        esito = m_sessione->Annulla();
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 1, QStringLiteral("(Annulla ultimo conteggio)"));
        return;
    }
    if (esito.tipo == EsitoAnnullo::Sparita) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                        QStringLiteral("La riga dell'ultimo conteggio non c'è più: nulla da annullare."),
                        QMessageBox::Ok, this);
        box.exec();
    } else {
        // its own line, under the ids of the product it concerns
        QString descrizioneLog = u.descrizione;
        descrizioneLog.replace(QLatin1Char('\''), QStringLiteral("''"));
        m_log.Scrivi(VoceLog{QStringLiteral("Annulla"), u.chiave, descrizioneLog, u.idTarvino, u.idEliminato, u.barcode, u.codInterno, esito.totale, -u.quantita});
    }
    CaricaDati();
    AzzeraRicerca();
    m_rigaAvanzamento->Aggiorna();
}
