// The product search: code search on Enter, description search on every
// change, the arrows, the load of the row picked.
#include "ui/inventario/controllo_ricerca.h"

#include "ui/comune/campi.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/errore.h"
#include "core/recordset.h"
#include "core/segnalatore.h"
#include "core/tabelle.h"
#include "dati/conteggio.h"
#include "dati/ricerca_codice.h"
#include "dati/sessione_conteggio.h"
#include "lavori/connessione_principale.h"
#include "lavori/lavoratore.h"
#include "ui/comune/puntatore_occupato.h"
#include "ui/comune/segnalatore_finestra.h"
#include "ui/inventario/digitazione_anticipata.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/suoni.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

/// Hands the rows of one pass to the list's queue.
RigaCodice InLista(ModelloRisultati& risultati, Tabella tabella)
{
    return [&risultati, tabella](const RigaLetta& r) {
        risultati.Accoda(r.Testo(1).trimmed(), r.Testo(2).trimmed(), r.Intero(0), tabella, false);
    };
}

}   // namespace

ControlloRicerca::ControlloRicerca(PannelloRicerca& pannello, ConnessionePrincipale& principale,
                                   SessioneConteggio& sessione, SegnalatoreErrori& segnalatore, Suoni& suoni,
                                   DigitazioneAnticipata& digitazione, std::function<bool()> giornaleAperto,
                                   QWidget* finestra)
    : QObject(&pannello), m_pannello(pannello), m_principale(principale), m_sessione(sessione),
      m_segnalatore(segnalatore), m_suoni(suoni), m_digitazione(digitazione),
      m_giornaleAperto(std::move(giornaleAperto)), m_finestra(finestra)
{
    connect(&m_pannello, &PannelloRicerca::NomeCambiato, this, &ControlloRicerca::CambioNome);
    connect(&m_pannello, &PannelloRicerca::TipoRicercaCambiato, this, &ControlloRicerca::CambioTipoRicerca);
    connect(&m_pannello, &PannelloRicerca::RigaScelta, this, &ControlloRicerca::CaricaRigaScelta);
    connect(&m_pannello, &PannelloRicerca::ErroreRicerca, this,
            [this](const Errore& e, short linea) { m_segnalatore.Segnala(e, linea); });
    connect(&m_pannello, &PannelloRicerca::RicercaChiusa, this, [this] { m_finestra->setEnabled(true); });
}

ControlloRicerca::~ControlloRicerca() = default;

void ControlloRicerca::AzzeraRicerca()
{
    short linea = 1;
    try {
        m_pannello.Svuota(PannelloRicerca::Campo::Codice);
        m_pannello.SvuotaRisultati();
        m_pannello.MostraRisultati(false);
        m_pannello.AzzeraConteggio();
        linea = 2;
        if (ConnessioneAperta(m_principale, m_finestra)) {
            linea = 3;
            m_pannello.AggiungiConteggio(
                LeggiProdottoZero(m_principale.connessione(), InLista(*m_pannello.risultati(), Tabella::Prodotti)));
            m_pannello.risultati()->Pubblica();
            linea = 4;
            m_pannello.DimensionaLista(m_pannello.Conteggio(), false);
        }
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, linea);
    }
    m_pannello.ChiudiRicerca();
}

void ControlloRicerca::CodiceRilasciato(int tasto)
{
    if (m_ignoraKeyUpCodice) {
        m_ignoraKeyUpCodice = false;
        return;
    }
    if (!m_pannello.Attivo(PannelloRicerca::Campo::Codice))
        return;
    if (!TastoInvio(tasto)) {
        m_pannello.ChiudiRicerca();
        return;
    }
    RicercaCodice();
}

void ControlloRicerca::RicercaCodice()
{
    const DigitazioneAnticipata::Lavoro lavoro(m_digitazione);
    ModelloRisultati& risultati = *m_pannello.risultati();
    short linea = 4;
    try {
        Q_EMIT NonTrovato(false);
        m_pannello.AzzeraConteggio();
        m_pannello.SvuotaRisultati();
        m_pannello.MostraRisultati(false);
        linea = 5;
        // a link that broke is tried again by the first statement; the
        // journal's copy answers when it does not come back
        const bool senzaDatabase = m_giornaleAperto() && m_principale.connessione().Persa()
            && !m_pannello.Testo(PannelloRicerca::Campo::Codice).trimmed().isEmpty();
        if (!senzaDatabase && !ConnessioneAperta(m_principale, m_finestra)) {
            m_pannello.ChiudiRicerca();
            return;
        }
        linea = 6;
        const PuntatoreOccupato attesa;
        const QString t = m_pannello.Testo(PannelloRicerca::Campo::Codice).trimmed();
        Connessione& conn = m_principale.connessione();
        auto passaggio = [&](PassaggioCodice quale, Tabella origine) {
            const int n = LeggiPassaggioCodice(conn, quale, t, InLista(risultati, origine));
            risultati.Pubblica();
            return n;
        };

        // Pass 1: internal codes that begin with the text. A long list shows its
        // first rows at once and gets the rest on the worker's connection while
        // the window stays usable.
        linea = 7;
        int righe = 0;
        if (t.isEmpty()) {
            // Every product: one statement, on the worker's connection; the
            // window waits for its first screen only.
            QVariantList parametri;
            const QString sql = SqlCodiciCheIniziano(conn.dialetto(), t, parametri);
            m_pannello.ElencoCompleto(Collegamento::Di(conn), sql, parametri);
            righe = m_pannello.Conteggio();
        } else {
            std::vector<qint64> primi;
            PrimiCodici primo = LeggiCodiciCheIniziano(conn, t, PannelloRicerca::PrimaSchermata, [&](const RigaLetta& r) {
                risultati.AccodaUtf8(r.Utf8(1), r.Utf8(2), r.Intero(0), Tabella::Prodotti);
                primi.push_back(r.Intero(0));
            });
            risultati.Pubblica();
            righe = primo.righe;
            m_pannello.AggiungiConteggio(righe);
            if (primo.altre)
                m_pannello.ContinuaElenco(Collegamento::Di(conn), primo.sqlElenco, primo.parametri, std::move(primi));
        }
        if (righe > 0)
            m_sessione.ScegliTabella(Tabella::Prodotti);

        linea = 8;
        if (risultati.rowCount() == 0) {
            if (!ConnessioneAperta(m_principale, m_finestra)) {
                m_pannello.ChiudiRicerca();
                return;
            }
            // Pass 2: barcode; pass 3: eliminated barcode; pass 4: eliminated exact code.
            righe = passaggio(PassaggioCodice::BarcodeProdotti, Tabella::Prodotti);
            m_pannello.AggiungiConteggio(righe);
            if (righe > 0) {
                m_sessione.ScegliTabella(Tabella::Prodotti);
            } else {
                righe = passaggio(PassaggioCodice::BarcodeEliminati, Tabella::ProdottiC);
                m_pannello.AggiungiConteggio(righe);
                if (righe == 0) {
                    righe = passaggio(PassaggioCodice::CodiceEliminati, Tabella::ProdottiC);
                    m_pannello.AggiungiConteggio(righe);
                }
                if (righe > 0)
                    m_sessione.ScegliTabella(Tabella::ProdottiC);
            }
        }

        linea = 9;
        m_suoni.Suona(risultati.rowCount() == 0 ? Suoni::Suono::NonTrovato : Suoni::Suono::Trovato);
        if (risultati.rowCount() == 0) {
            ProdottoNonTrovato();
        } else if (risultati.rowCount() == 1) {
            m_pannello.SelezionaRiga(0);
            // a product the detail could not load takes no quantity
            if (m_sessione.Prodotto())
                Q_EMIT AllaQuantita();
            else
                m_pannello.Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason, true);
            QCoreApplication::processEvents();
        }
        linea = 10;
        m_pannello.DimensionaLista(m_pannello.Conteggio(), false);
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        const QString codice = m_pannello.Testo(PannelloRicerca::Campo::Codice).trimmed();
        if (g == GuastoTransitorio::Nessuno) {
            m_segnalatore.Segnala(e, linea);
        } else if (m_giornaleAperto() && DatabaseNonRaggiungibile(e) && !codice.isEmpty()) {
            // the operator goes on counting: no box in the way
            Q_EMIT SenzaDatabase(codice);
        } else {
            // the code stays, selected, for Enter to search again
            m_pannello.SvuotaRisultati();
            Q_EMIT Guasto(g,
                          QStringLiteral("la ricerca non è stata fatta.\n"
                                         "Premere Invio per riprovare"),
                          e);
            m_pannello.Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason, true);
        }
    }
    m_pannello.ChiudiRicerca();
}

void ControlloRicerca::ProdottoNonTrovato()
{
    // Nothing is loaded any more, so no quantity can go to the product before.
    m_sessione.Svuota();
    m_sessione.AzzeraScelta();
    Q_EMIT NonTrovato(true);
    m_pannello.Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason, true);
    if (!m_suoni.attivi)
        QApplication::beep();   // else the search has sounded its own tone
}

void ControlloRicerca::CambioNome()
{
    const DigitazioneAnticipata::Lavoro lavoro(m_digitazione);
    short linea = 1;
    try {
        m_pannello.AzzeraConteggio();
        m_pannello.Svuota(PannelloRicerca::Campo::Codice);
        m_pannello.SvuotaRisultati();
        m_pannello.MostraRisultati(false);
        linea = 2;
        const QString d = m_pannello.Testo(PannelloRicerca::Campo::Nome).trimmed();
        if (!d.isEmpty()) {
            linea = 3;
            if (!ConnessioneAperta(m_principale, m_finestra)) {
                m_pannello.ChiudiRicerca();
                return;
            }
            linea = 4;
            m_pannello.CercaDescrizione(Collegamento::Di(m_principale.connessione()));
            m_finestra->setEnabled(true);
            return;
        }
        linea = 7;
        m_pannello.DimensionaLista(m_pannello.Conteggio(), true);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, linea);
    }
    m_pannello.ChiudiRicerca();
}

void ControlloRicerca::NomeRilasciato(int tasto)
{
    if (!TastoInvio(tasto))
        return;
    if (!m_pannello.ElencoInCorso())
        m_pannello.AttendiRicerca();
    // Enter on a chosen result (or on the only one) takes it to the count, as
    // a scan does.
    if (m_pannello.RigaSelezionata() < 0 && m_pannello.risultati()->rowCount() == 1 && !m_pannello.ElencoInCorso()
        && !m_pannello.Testo(PannelloRicerca::Campo::Nome).trimmed().isEmpty())
        m_pannello.SelezionaRiga(0);
    const int riga = m_pannello.RigaSelezionata();
    if (riga >= 0) {
        QCoreApplication::processEvents();
        if (m_sessione.Prodotto() && riga == m_pannello.RigaCaricata())
            Q_EMIT AllaQuantita();
    }
}

void ControlloRicerca::CambioTipoRicerca()
{
    m_pannello.SvuotaRisultati();
    m_sessione.Svuota();
    CambioNome();
}

void ControlloRicerca::Freccia(PannelloRicerca::Campo campo, int tasto)
{
    if (!m_pannello.ElencoInCorso())
        m_pannello.AttendiRicerca();   // an arrow typed ahead moves through the rows of the text before it
    const int righe = m_pannello.risultati()->rowCount();
    const int scelta = m_pannello.RigaSelezionata();
    if (tasto == Qt::Key_Down && scelta < righe - 1)
        m_pannello.SelezionaRiga(scelta + 1);
    else if (tasto == Qt::Key_Up && scelta >= 1)
        m_pannello.SelezionaRiga(scelta - 1);
    // The caret goes after the last character, and a posted Right press makes
    // sure the field's own handling of the arrow cannot leave it elsewhere.
    m_pannello.CursoreInFondo(campo);
    if (QWidget* fuoco = QApplication::focusWidget())
        QCoreApplication::postEvent(fuoco, new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
}

void ControlloRicerca::CaricaRigaScelta()
{
    short linea = 1;
    try {
        m_sessione.Svuota();
        Q_EMIT CaricamentoIniziato();

        linea = 2;
        if (!ConnessioneAperta(m_principale, m_finestra)) {
            m_finestra->setEnabled(true);
            return;
        }

        // the product of the table the row was listed from, with its counted
        // total, in one round trip
        linea = 3;
        const int riga = m_pannello.RigaSelezionata();
        const ModelloRisultati& risultati = *m_pannello.risultati();
        const qint64 id = riga >= 0 ? risultati.Id(riga) : 0;
        const std::optional<Tabella> tabella =
            riga >= 0 ? std::optional<Tabella>(risultati.TabellaRiga(riga)) : std::nullopt;
        linea = 4;
        Tabella letta = Tabella::Prodotti;
        try {
            // the detail panel shows what it loads
            m_sessione.Carica(id, tabella, &letta);
        } catch (const Errore&) {
            linea = letta == Tabella::Prodotti ? 4 : 5;
            throw;
        }

        linea = 6;
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno) {
            m_segnalatore.Segnala(e, linea);
        } else {
            // half a detail must not take a count (the session has let go of it)
            m_sessione.Svuota();
            Q_EMIT Guasto(g, QStringLiteral("il prodotto non è stato caricato"), e);
        }
    }
    linea = 7;
    m_finestra->setEnabled(true);
}

void ControlloRicerca::CaricaProdotto(qint64 id, Tabella tabella, const QString& codice, const QString& descrizione)
{
    m_sessione.Svuota();
    m_pannello.Svuota(PannelloRicerca::Campo::Nome);
    m_pannello.SvuotaRisultati();
    m_pannello.Svuota(PannelloRicerca::Campo::Codice);
    m_pannello.risultati()->Accoda(codice, descrizione, id, tabella, tabella == Tabella::ProdottiC);
    m_pannello.risultati()->Pubblica();
    m_pannello.DimensionaLista(1, false);
    m_pannello.MostraRisultati(true);
    m_pannello.SelezionaRiga(0);   // the detail load runs here
    // the product may be gone since the list was read
    const ProdottoCaricato* p = m_sessione.Prodotto();
    const bool giusto = p && p->tabella == tabella && p->id == id;
    if (!giusto) {
        m_sessione.Svuota();
        m_pannello.Svuota(PannelloRicerca::Campo::Nome);
        m_pannello.SvuotaRisultati();
        Attenzione(m_finestra, QStringLiteral("Il prodotto \"%1\" non si può caricare dall'elenco: cercalo per "
                                              "barcode o per codice.")
                                   .arg(descrizione));
        m_pannello.Fuoco(PannelloRicerca::Campo::Codice);
        return;
    }
    Q_EMIT AllaQuantita();
}
