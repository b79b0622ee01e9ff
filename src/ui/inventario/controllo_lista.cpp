#include "ui/inventario/controllo_lista.h"

#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/errore.h"
#include "core/log_salva_riga.h"
#include "core/numeri.h"
#include "core/piattaforma.h"
#include "core/recordset.h"
#include "core/segnalatore.h"
#include "core/tabelle.h"
#include "dati/lista_inventario.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "lavori/aggiornamento_lista.h"
#include "lavori/connessione_principale.h"
#include "lavori/parti_scansione.h"
#include "ui/comune/puntatore_occupato.h"
#include "ui/comune/segnalatore_finestra.h"
#include "ui/inventario/digitazione_anticipata.h"
#include "ui/inventario/lista_modello.h"
#include "ui/inventario/pannello_lista.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace {

/// Disables the window while a handler runs; enabled again on every way out.
[[nodiscard]] auto FinestraOccupata(QWidget* w)
{
    w->setEnabled(false);
    return qScopeGuard([w] { w->setEnabled(true); });
}

// Sets every check mark, one line after the other, the number of lines read
// again at each step; pending events run now and then so that the window
// keeps painting through a long list.
void SpuntaTutte(ModelloInventario* m, bool spunta)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < m->rowCount(); ++i) {
        m->ImpostaSpunta(i, spunta);
        if (t.elapsed() >= 30) {
            QCoreApplication::processEvents();
            t.restart();
        }
    }
    QCoreApplication::processEvents();
}

}   // namespace

ControlloLista::ControlloLista(PannelloLista& pannello, ConnessionePrincipale& principale,
                               SessioneConteggio& sessione, SegnalatoreErrori& segnalatore,
                               Piattaforma& piattaforma, LogSalvaRiga& log, DigitazioneAnticipata& digitazione,
                               Finestra finestra, QObject* parent)
    : QObject(parent), m_pannello(pannello), m_principale(principale), m_sessione(sessione),
      m_segnalatore(segnalatore), m_piattaforma(piattaforma), m_log(log), m_digitazione(digitazione),
      m_finestra(std::move(finestra))
{
    connect(&m_pannello, &PannelloLista::RigaCliccata, this, [this](int riga) {
        // a waiting count has no row to pick yet
        if (riga >= 0 && riga < modello()->RigheSalvate())
            Q_EMIT RigaScelta(riga);
    });
    connect(&m_pannello, &PannelloLista::SelezionaTutto, this, &ControlloLista::SelezionaTutto);
    connect(&m_pannello, &PannelloLista::DeselezionaTutto, this, &ControlloLista::DeselezionaTutto);

    auto istantanea = [this](bool completa) {
        ModelloInventario* m = modello();
        IstantaneaLista l;
        l.generazione = m->Generazione();
        l.ultima = m_chiaveLetta;
        if (completa) {
            InizioConfrontoCompleto();
            // shared until the list next changes
            l.id = m->righe().id;
            l.giacenzaReale = m->righe().giacenzaReale;
        } else {
            m->RigheOltre(m_chiaveLetta, l.id, l.giacenzaReale);
        }
        return l;
    };
    auto scrittoAltrove = [this] {
        const qint64 prima = m_versioneDati;
        m_versioneDati = VersioneDati();
        return prima < 0 || m_versioneDati < 0 || m_versioneDati != prima;
    };
    m_aggiornamento = new AggiornamentoLista(istantanea, scrittoAltrove, this);
    connect(m_aggiornamento, &AggiornamentoLista::Pronto, this, &ControlloLista::ApplicaAggiornamento);

    m_preparaSalto = new QTimer(this);
    m_preparaSalto->setSingleShot(true);
    // after the scan's paint and the focus in the quantity, well before its
    // typing is done
    m_preparaSalto->setInterval(30);
    connect(m_preparaSalto, &QTimer::timeout, this, &ControlloLista::PreparaSalto);
    connect(&m_sessione, &SessioneConteggio::ProdottoCambiato, this, [this] {
        // a product loaded for a count, not a line of the list picked
        if (!m_sessione.Prodotto())
            m_preparaSalto->stop();
        else if (!m_sessione.RigaScelta())
            m_preparaSalto->start();   // in the time the quantity takes to type
    });

    m_inattivita = new QTimer(this);
    m_inattivita->setInterval(3000);
    connect(m_inattivita, &QTimer::timeout, this, [this] {
        if (!m_finestra.occupata())
            RichiediAggiornamento();
    });
}

ControlloLista::~ControlloLista() = default;

ModelloInventario* ControlloLista::modello() const { return m_pannello.modello(); }

void ControlloLista::Avvia(bool ricaricaCompleta)
{
    m_avviata = true;
    m_ricaricaCompleta = ricaricaCompleta;
    if (!m_ricaricaCompleta)
        m_inattivita->start();
    m_pannello.ImpostaColonne();
    m_pannello.Ordinabile();
}

void ControlloLista::Rimanda()
{
    if (m_inattivita->isActive())
        m_inattivita->start();
}

void ControlloLista::Svuota()
{
    modello()->Svuota();
    m_chiaveLetta = 0;
    m_aggiornamentoSospeso.reset();   // compared with the lines replaced here
}

void ControlloLista::Leggi()
{
    DigitazioneAnticipata::Lavoro lavoro(m_digitazione);
    if (!ConnessioneAperta(m_principale, m_finestra.widget))
        return;

    ModelloInventario* m = modello();
    RigheInventario righe;
    ListaInventario::Totali t;
    m_versioneDati = VersioneDati();   // before the read: a commit during it shows later
    QElapsedTimer lettura;
    lettura.start();
    try {
        if (!m_partiLista)
            m_partiLista = std::make_unique<PartiScansione>();
        t = ListaInventario::Leggi(m_principale.connessione(), righe, m_partiLista.get());
    } catch (const Errore& e) {
        // the lines read before the failure stay; the totals keep their text
        m->Carica(std::move(righe));
        m_chiaveLetta = m->ChiaveMassima();
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno)
            m_segnalatore.Segnala(e, 7, QStringLiteral("(frmInventarioReale - CaricaDati )"));
        else
            m_finestra.avvisoGuasto(g, QStringLiteral("l'elenco dei conteggi non è stato aggiornato"), &e);
        return;
    }
    m->Carica(std::move(righe));
    m_chiaveLetta = m->ChiaveMassima();
    m_aggiornamento->Caricata(lettura.elapsed());
    MostraTotali(t.statistico, t.reale);
    m_pannello.AllargaColonne();
}

void ControlloLista::AggiornaTotali()
{
    double statistico, reale;
    modello()->Somme(statistico, reale);
    MostraTotali(statistico, reale);
}

int ControlloLista::ApplicaSalvata(const RigheInventario& riga)
{
    ModelloInventario* m = modello();
    m->TogliSpunte();
    const int r = m->Applica(riga);
    AggiornaTotali();
    return r;
}

void ControlloLista::MostraSalvata(int riga)
{
    // a line the filter hides keeps its highlight for when it shows
    m_pannello.RendiCorrente(riga, true);
    modello()->Evidenzia(riga);
}

void ControlloLista::MostraTotali(double statistico, double reale)
{
    try {
        m_pannello.MostraTotali(statistico, reale);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 8, QStringLiteral("(frmInventarioReale - CaricaDati )"));
    }
}

void ControlloLista::RichiediAggiornamento()
{
    // a result waiting for a handler to finish asks for the next one itself
    if (m_ricaricaCompleta || !m_avviata || m_aggiornamentoSospeso || !m_principale.connessione().Aperta())
        return;
    m_aggiornamento->Imposta(Collegamento::Di(m_principale.connessione()));
    m_aggiornamento->Richiedi();
}

void ControlloLista::PreparaAggiornamento()
{
    if (!m_avviata || !m_principale.connessione().Aperta())
        return;
    // A database file just copied into place is still mostly in memory: the
    // first save's commit would write all of it out (a third of a second for
    // the bench's 270 MB) with the window waiting. The worker does it now.
    m_aggiornamento->Imposta(Collegamento::Di(m_principale.connessione()));
    m_aggiornamento->Prepara(!m_ricaricaCompleta);
}

qint64 ControlloLista::VersioneDati()
{
    // Another station on an SQLite file is another connection: a count kept on
    // one station never needs its list compared whole with the table.
    Connessione& c = m_principale.connessione();
    if (!c.Aperta() || c.dialetto().tipo() != Dialetto::Tipo::Sqlite)
        return -1;
    qint64 v = -1;
    try {
        LeggiRighe(c, QStringLiteral("PRAGMA data_version"), {}, [&](const RigaLetta& r) { v = r.Intero(0); });
    } catch (const Errore&) {
        return -1;
    }
    return v;
}

void ControlloLista::InizioConfrontoCompleto()
{
    // A long list is compared whole only every so often: the window says so.
    if (m_aggiornamento->Periodo() > AggiornamentoLista::PeriodoMinimo)
        m_pannello.MostraAggiornamento(QStringLiteral("Elenco in aggiornamento..."));
}

void ControlloLista::ApplicaAggiornamento(const EsitoAggiornamento& e)
{
    switch (e.stato) {
    case EsitoAggiornamento::ErroreDatabase:
        return;   // the next save or the next idle moment tries again
    case EsitoAggiornamento::ErroreDati:
        // a row the list cannot show: reported as the reload reports it
        m_segnalatore.Segnala(Errore(e.numeroErrore, e.descrizione, e.tipoErrore), 7, QStringLiteral("(frmInventarioReale - CaricaDati )"));
        return;
    case EsitoAggiornamento::Riuscito:
        break;
    }
    if (e.completa)
        m_pannello.MostraAggiornamento(m_aggiornamento->Periodo() > AggiornamentoLista::PeriodoMinimo
                                           ? QStringLiteral("Elenco aggiornato alle ")
                                               + m_piattaforma.Adesso().time().toString(QStringLiteral("HH:mm:ss"))
                                           : QString());
    if (e.tratti.isEmpty()) {
        m_chiaveLetta = std::max(m_chiaveLetta, e.chiaveLetta);
        return;
    }
    if (m_finestra.occupata()) {
        // A handler is at work on the list: the result waits for it to end
        // (what it changed meanwhile is left to the next comparison), and no
        // new comparison starts before.
        m_aggiornamentoSospeso = std::make_shared<EsitoAggiornamento>(e);
        QTimer::singleShot(250, this, &ControlloLista::RiprovaAggiornamento);
        return;
    }
    ModelloInventario* m = modello();
    const int corrente = m_pannello.RigaCorrente();
    const qint64 chiaveCorrente = corrente >= 0 && corrente < m->RigheSalvate() ? m->righe().id[corrente] : -1;
    bool cambiata = false, ancora = false;
    // the Prodotti ids whose rows came or went: the progress line follows them
    QHash<qint32, int> prodotti;
    for (const TrattoLista& t : e.tratti) {
        // a range this window changed since the snapshot waits for the next comparison
        if (!m->IntattoDa(e.generazione, t.da, t.a)) {
            ancora = true;
            continue;
        }
        const RigheInventario& prima = m->righe();
        for (qsizetype i = 0; i < prima.size(); ++i)
            if (prima.id[i] >= t.da && prima.id[i] < t.a && prima.idTarvino[i] != 0)
                --prodotti[prima.idTarvino[i]];
        for (qsizetype i = 0; i < t.righe.size(); ++i)
            if (t.righe.idTarvino[i] != 0)
                ++prodotti[t.righe.idTarvino[i]];
        m->SostituisciIntervallo(t.da, t.a, t.righe);
        cambiata = true;
    }
    if (!ancora)
        m_chiaveLetta = std::max(m_chiaveLetta, e.chiaveLetta);
    if (cambiata) {
        AggiornaTotali();
        Q_EMIT AltrePostazioni(prodotti);
        if (chiaveCorrente >= 0 && m_pannello.RigaCorrente() < 0)
            m_pannello.RendiCorrente(m->RigaDiChiave(chiaveCorrente), false);
    }
    // Another comparison of the new keys; a range of the whole table left out
    // here waits for its next comparison.
    if (ancora) {
        if (e.completa)
            m_versioneDati = -1;
        RichiediAggiornamento();
    }
}

bool ControlloLista::InAggiornamento() const { return m_aggiornamento->Occupato() || m_aggiornamentoSospeso; }

void ControlloLista::RiprovaAggiornamento()
{
    if (!m_aggiornamentoSospeso)
        return;   // a reload came first
    if (m_finestra.occupata()) {
        QTimer::singleShot(250, this, &ControlloLista::RiprovaAggiornamento);
        return;
    }
    const std::shared_ptr<EsitoAggiornamento> e = std::move(m_aggiornamentoSospeso);
    ApplicaAggiornamento(*e);
}

void ControlloLista::PreparaSalto()
{
    const ProdottoCaricato* p = m_sessione.Prodotto();
    if (!p)
        return;
    // the row the save adds to, as it looks it up: the product's id in its
    // table and none in the other one
    const RigheInventario& x = modello()->righe();
    const bool daProdotti = p->tabella == Tabella::Prodotti;
    const QVector<qint32>& proprio = daProdotti ? x.idTarvino : x.idEliminato;
    const QVector<qint32>& altro = daProdotti ? x.idEliminato : x.idTarvino;
    for (qsizetype r = 0; r < proprio.size(); ++r) {
        if (proprio[r] == p->id && altro[r] == 0) {
            m_pannello.PreparaSalto(int(r));
            return;
        }
    }
}

void ControlloLista::EliminaRiga()
{
    QWidget* finestra = m_finestra.widget;
    // On every way out, after the window is enabled again: the next scan goes
    // to the code, whether the row went, stayed or a message came between.
    const auto alCodice = qScopeGuard([this] { m_finestra.alCodice(); });
    const auto occupata = FinestraOccupata(finestra);
    DigitazioneAnticipata::Lavoro lavoro(m_digitazione);
    short linea = 2;
    try {
        if (!ConnessioneAperta(m_principale, finestra))
            return;

        linea = 3;
        if (!m_sessione.RigaScelta()) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"),
                            QStringLiteral("Selezionionare la riga da eliminare"), QMessageBox::Ok, finestra);
            box.exec();
            return;
        }

        linea = 4;
        QMessageBox domanda(QMessageBox::Warning, QStringLiteral("Elimina Riga selezionata"),
                            QStringLiteral("La riga selezionata verrà eliminata dall' inventario,Sicuro di "
                                           "Continuare?"),
                            QMessageBox::Yes | QMessageBox::No, finestra);
        domanda.setDefaultButton(QMessageBox::Yes);
        if (domanda.exec() != QMessageBox::Yes)
            return;

        linea = 5;
        const double giacenza = m_sessione.RigaScelta()->giacenza;
        bool eliminata = false;
        {
            const PuntatoreOccupato attesa;
            eliminata = m_sessione.EliminaRigaScelta();
        }
        if (!eliminata) {
            // another station counted it again (or deleted it) since the list
            // was read: what the operator confirmed is not what is there
            Attenzione(finestra, QStringLiteral("La riga è stata cambiata da un'altra postazione dopo che "
                                                "l'elenco è stato letto: non è stata eliminata.\n"
                                                "L'elenco viene aggiornato."));
            m_finestra.rileggi();
            return;
        }

        linea = 6;
        QString erroreLog;
        const SceltaProdotto& scelta = m_sessione.Scelta();
        VoceLog voce = m_finestra.voceEliminazione();
        voce.operazione = QStringLiteral("Elimina");
        voce.idTarvino = scelta.idTarvino;
        voce.idEliminato = scelta.idEliminato;
        voce.qtaReale = TestoNumero(giacenza);
        voce.qtaSparata = QVariant(0);
        if (!m_log.Scrivi(voce, &erroreLog)) {
            Attenzione(finestra, QStringLiteral("La riga è stata eliminata, ma la riga del registro "
                                                "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                     .arg(erroreLog));
        }

        linea = 7;
        const bool collegata = m_finestra.provaCollegamento();

        linea = 8;
        if (collegata) {
            m_finestra.rileggi();
            Q_EMIT RigaEliminata();
        }
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno || linea != 5)
            m_segnalatore.Segnala(e, linea);
        else
            m_finestra.avvisoGuasto(g, QStringLiteral("la riga non è stata eliminata"), &e);
    }
}

void ControlloLista::SelezionaTutto()
{
    const auto occupata = FinestraOccupata(m_finestra.widget);
    SpuntaTutte(modello(), true);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"), QStringLiteral("Operazione Completata"),
                    QMessageBox::Ok, m_finestra.widget);
    box.exec();
}

void ControlloLista::DeselezionaTutto()
{
    const auto occupata = FinestraOccupata(m_finestra.widget);
    SpuntaTutte(modello(), false);
}
