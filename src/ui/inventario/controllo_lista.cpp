#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/esportazioni.h"
#include "ui/inventario/riga_avanzamento.h"

#include "core/connessione.h"
#include "core/piattaforma.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/segnalatore.h"
#include "core/errore.h"
#include "core/dialetto.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "lavori/aggiornamento_lista.h"
#include "dati/conteggio.h"
#include "ui/inventario/filtro_lista.h"
#include "lavori/parti_scansione.h"
#include "dati/lista_inventario.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/lista_modello.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/vista_conteggi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>

#include <array>

// Counted list and totals.

void FrmInventario::ImpostaColonneLista() { m_lista->ImpostaColonne(); }

void FrmInventario::CaricaDati()
{
    Lavoro lavoro(*this);
    m_inventario->Svuota();
    m_chiaveLetta = 0;
    m_aggiornamentoSospeso.reset();   // compared with the lines replaced here
    m_sessione->Svuota();
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
    LeggiLista();
}

void FrmInventario::LeggiLista()
{
    Lavoro lavoro(*this);
    if (!ConnessioneAperta(m_principale, this))
        return;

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
        m_inventario->Carica(std::move(righe));
        m_chiaveLetta = m_inventario->ChiaveMassima();
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno)
            m_segnalatore.Segnala(e, 7, QStringLiteral("(frmInventarioReale - CaricaDati )"));
        else
            AvvisoGuasto(g, QStringLiteral("l'elenco dei conteggi non è stato aggiornato"), &e);
        return;
    }
    m_inventario->Carica(std::move(righe));
    m_chiaveLetta = m_inventario->ChiaveMassima();
    m_aggiornamento->Caricata(lettura.elapsed());
    MostraTotali(t.statistico, t.reale);
    AllargaColonne();
}

void FrmInventario::AllargaColonne() { m_lista->AllargaColonne(); }

void FrmInventario::MostraTotali(double statistico, double reale)
{
    try {
        m_lista->MostraTotali(statistico, reale);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 8, QStringLiteral("(frmInventarioReale - CaricaDati )"));
    }
}

bool FrmInventario::Occupata() const
{
    return m_salvataggioInCorso || m_esportazioni->InCorso() || LavoroInCorso() || !isEnabled()
        || QApplication::activeModalWidget();
}

void FrmInventario::RichiediAggiornamento()
{
    // a result waiting for a handler to finish asks for the next one itself
    if (m_ricaricaCompleta || !m_avviato || m_aggiornamentoSospeso
        || !m_principale.connessione().Aperta())
        return;
    m_aggiornamento->Imposta(Collegamento::Di(m_principale.connessione()));
    m_aggiornamento->Richiedi();
}

void FrmInventario::PreparaAggiornamento()
{
    if (!m_avviato || !m_principale.connessione().Aperta())
        return;
    // A database file just copied into place is still mostly in memory: the
    // first save's commit would write all of it out (a third of a second for
    // the bench's 270 MB) with the window waiting. The worker does it now.
    m_aggiornamento->Imposta(Collegamento::Di(m_principale.connessione()));
    m_aggiornamento->Prepara(!m_ricaricaCompleta);
}

qint64 FrmInventario::VersioneDati()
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

void FrmInventario::InizioConfrontoCompleto()
{
    // A long list is compared whole only every so often: the window says so.
    if (m_aggiornamento->Periodo() > AggiornamentoLista::PeriodoMinimo)
        lblAggiornamento->setText(QStringLiteral("Elenco in aggiornamento..."));
}

void FrmInventario::ApplicaAggiornamento(const EsitoAggiornamento& e)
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
        lblAggiornamento->setText(m_aggiornamento->Periodo() > AggiornamentoLista::PeriodoMinimo
                                      ? QStringLiteral("Elenco aggiornato alle ")
                                          + m_piattaforma.Adesso().time().toString(QStringLiteral("HH:mm:ss"))
                                      : QString());
    if (e.tratti.isEmpty()) {
        m_chiaveLetta = std::max(m_chiaveLetta, e.chiaveLetta);
        return;
    }
    if (Occupata()) {
        // A handler is at work on the list: the result waits for it to end
        // (what it changed meanwhile is left to the next comparison), and no
        // new comparison starts before.
        m_aggiornamentoSospeso = std::make_shared<EsitoAggiornamento>(e);
        QTimer::singleShot(250, this, &FrmInventario::RiprovaAggiornamento);
        return;
    }
    const int corrente = m_lista->RigaCorrente();
    const qint64 chiaveCorrente =
        corrente >= 0 && corrente < m_inventario->RigheSalvate() ? m_inventario->righe().id[corrente] : -1;
    bool cambiata = false, ancora = false;
    // the Prodotti ids whose rows came or went: the progress line follows them
    QHash<qint32, int> prodotti;
    for (const TrattoLista& t : e.tratti) {
        // a range this window changed since the snapshot waits for the next comparison
        if (!m_inventario->IntattoDa(e.generazione, t.da, t.a)) {
            ancora = true;
            continue;
        }
        const RigheInventario& prima = m_inventario->righe();
        for (qsizetype i = 0; i < prima.size(); ++i)
            if (prima.id[i] >= t.da && prima.id[i] < t.a && prima.idTarvino[i] != 0)
                --prodotti[prima.idTarvino[i]];
        for (qsizetype i = 0; i < t.righe.size(); ++i)
            if (t.righe.idTarvino[i] != 0)
                ++prodotti[t.righe.idTarvino[i]];
        m_inventario->SostituisciIntervallo(t.da, t.a, t.righe);
        cambiata = true;
    }
    if (!ancora)
        m_chiaveLetta = std::max(m_chiaveLetta, e.chiaveLetta);
    if (cambiata) {
        double statistico, reale;
        m_inventario->Somme(statistico, reale);
        MostraTotali(statistico, reale);
        m_rigaAvanzamento->DaAltrePostazioni(prodotti, m_inventario->righe());
        if (chiaveCorrente >= 0 && m_lista->RigaCorrente() < 0)
            m_lista->RendiCorrente(m_inventario->RigaDiChiave(chiaveCorrente), false);
    }
    // Another comparison of the new keys; a range of the whole table left out
    // here waits for its next comparison.
    if (ancora) {
        if (e.completa)
            m_versioneDati = -1;
        RichiediAggiornamento();
    }
}

bool FrmInventario::ListaInAggiornamento() const
{
    return m_aggiornamento->Occupato() || m_aggiornamentoSospeso;
}

void FrmInventario::RiprovaAggiornamento()
{
    if (!m_aggiornamentoSospeso)
        return;   // a reload came first
    if (Occupata()) {
        QTimer::singleShot(250, this, &FrmInventario::RiprovaAggiornamento);
        return;
    }
    const std::shared_ptr<EsitoAggiornamento> e = std::move(m_aggiornamentoSospeso);
    ApplicaAggiornamento(*e);
}
