/*
 * Keeps counts in a journal and applies them later over the main connection. Pianifica arms a
 * single-shot timer while counts wait; it runs Applica, which puts the round off while the window
 * is busy, and ApplicaOra then takes the entries in turn through ApplicaVoce. Each entry is
 * applied, set aside for the operator, or stops the round until a later try. An entry is marked as
 * sent before its write, so that a later round can tell from the row whether it was applied
 * instead of adding it twice. Queuing, reassigning and discarding need the journal that Apri
 * opens.
 */
#include "lavori/ripresa_giornale.h"

#include "core/connessione.h"
#include "core/errore.h"
#include "core/log_salva_riga.h"
#include "core/numeri.h"
#include "core/parametri.h"
#include "core/piattaforma.h"
#include "core/segnalatore.h"
#include "core/stringa_connessione.h"
#include "core/tabelle.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "dati/prodotto.h"
#include "lavori/connessione_principale.h"

#include <QList>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace {

// The first and the longest delay between rounds, in milliseconds.
constexpr int PrimaRipresaMs = 2000;
constexpr int UltimaRipresaMs = 30000;
const QString Etichetta = QStringLiteral(" (frmInventarioReale - GiornaleConteggi)");

}   // namespace

RipresaGiornale::RipresaGiornale(Piattaforma& piattaforma, Parametri& parametri, ConnessionePrincipale& principale,
                                 LogSalvaRiga& log, SegnalatoreErrori& segnalatore, LavoriDellaFinestra lavori,
                                 QObject* parent)
    : QObject(parent), m_piattaforma(piattaforma), m_parametri(parametri), m_principale(principale), m_log(log),
      m_segnalatore(segnalatore), m_lavori(std::move(lavori)), m_attesaRipresaMs(PrimaRipresaMs)
{
    // Single-shot: a round is followed by another only if something starts the timer again,
    // normally Pianifica, so rounds do not pile up during a slow one.
    m_ripresa = new QTimer(this);
    m_ripresa->setSingleShot(true);
    connect(m_ripresa, &QTimer::timeout, this, [this] { Applica(); });
}

RipresaGiornale::~RipresaGiornale() = default;

Connessione& RipresaGiornale::connessione()
{
    return m_principale.connessione();
}

QString RipresaGiornale::DatabaseDeiConteggi() const
{
    // the database the main connection is on, or is to be opened on
    const Connessione& c = m_principale.connessione();
    if (!c.StringaAperta().trimmed().isEmpty())
        return IdentitaDatabase(c.StringaAperta(), c.CartellaAperta());
    return IdentitaDatabase(m_principale.StringaConnessione, m_piattaforma.CartellaProgramma());
}

void RipresaGiornale::SeguiDatabase()
{
    if (m_giornale)
        m_giornale->ImpostaDatabase(DatabaseDeiConteggi());
}

void RipresaGiornale::Apri()
{
    m_giornale.reset();
    QString valore, configurato;
    try {
        valore = m_parametri.Leggi(QStringLiteral("GiornaleConteggi")).trimmed();
    } catch (const Errore&) {
        // Only "0" turns the journal off, so a setting that cannot be read leaves it on.
        valore.clear();
    }
    try {
        configurato = IdentitaDatabase(m_parametri.Leggi(QStringLiteral("StrConnPrincipale")),
                                       m_piattaforma.CartellaProgramma());
    } catch (const Errore&) {
        configurato.clear();
    }
    if (valore != QLatin1String("0")) {
        // Held locally until both calls below have succeeded: m_giornale is either a journal ready
        // for use or null, which the methods that test it take as no journal.
        auto g = std::make_unique<GiornaleConteggi>();
        try {
            g->Apri(m_piattaforma.CartellaProgramma(), configurato);
            g->ImpostaDatabase(configurato);
            m_giornale = std::move(g);
        } catch (const Errore& e) {
            // without it the station counts as before: a count the database
            // cannot take is refused and kept in the fields
            m_segnalatore.Segnala(e, 1, Etichetta);
        }
    }
}

bool RipresaGiornale::Accoda(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima)
{
    try {
        m_giornale->Accoda(c, m_piattaforma.Adesso(), codiceLetto, prima);
    } catch (const Errore& e) {
        // not kept: the product and the quantity stay in the fields
        m_segnalatore.Segnala(e, 8, Etichetta);
        return false;
    }
    return true;
}

// Queues the count, then sets the new entry aside by its number, with the reason and the total
// found now. Unlike Accoda it lets an Errore through to the caller.
void RipresaGiornale::AccodaDaVerificare(const Conteggio& c, const LetturaPrima& prima, const QString& motivo,
                                         double totaleOra)
{
    const qint64 voce = m_giornale->Accoda(c, m_piattaforma.Adesso(), {}, &prima);
    m_giornale->SegnaDaVerificare(voce, motivo, totaleOra);
}

// No journal, or one that cannot be read, counts as 0, which Pianifica takes as nothing waiting.
int RipresaGiornale::ContaInAttesa() const
{
    if (!m_giornale)
        return 0;
    try {
        return m_giornale->ContaInAttesa();
    } catch (const Errore&) {
        return 0;
    }
}

// Starts the timer for the next round if counts wait. `riuscita` does not change the delay started
// here, only the one after it. A timer already running is left alone, so repeated calls neither
// postpone the round nor lengthen the delay. The delay goes back to its first value only when
// nothing waits.
void RipresaGiornale::Pianifica(bool riuscita)
{
    if (!m_giornale)
        return;
    if (ContaInAttesa() == 0) {
        m_attesaRipresaMs = PrimaRipresaMs;
        m_ripresa->stop();
        return;
    }
    // a database that stays away is asked less and less often
    if (!m_ripresa->isActive()) {
        m_ripresa->start(m_attesaRipresaMs);
        // Failures in a row wait 2000, 4000, 8000 and 16000 ms, then 30000, because doubling 16000
        // gives 32000 and the limit cuts it.
        if (!riuscita)
            m_attesaRipresaMs = std::min(2 * m_attesaRipresaMs, UltimaRipresaMs);
    }
}

std::optional<int> RipresaGiornale::ProssimoTentativo() const
{
    if (!m_ripresa->isActive())
        return std::nullopt;
    // The whole delay the timer was started with, not the time left of it.
    return m_ripresa->interval();
}

bool RipresaGiornale::Applica()
{
    if (!m_giornale)
        return true;
    // never in the middle of a handler's statements on the same connection
    if (m_lavori.occupata() || m_inCorso) {
        // Replaces a delay already running. m_attesaRipresaMs stays as it is, since the database
        // was not asked.
        m_ripresa->start(500);
        return false;
    }
    return m_lavori.comeLavoro([this] { return ApplicaOra(); });
}

// One round over the waiting entries. True when it got to the end of them, those set aside for the
// operator included; false when it could not begin or an entry stopped it.
bool RipresaGiornale::ApplicaOra()
{
    // Tested here as well as in Applica, because ApplicaVoceAProdotto comes here directly.
    if (!m_giornale || m_inCorso || !m_lavori.avviata())
        return false;
    // Set back on every way out, exceptions included. Meanwhile a slot of the signals emitted
    // below that asks for another round is turned away, so an entry is not taken up twice.
    const QScopedValueRollback inCorso(m_inCorso, true);
    QList<VoceGiornale> voci;
    // only the counts of the database the connection is on
    m_giornale->ImpostaDatabase(DatabaseDeiConteggi());
    try {
        voci = m_giornale->InAttesa();
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 3, Etichetta);
        return false;
    }
    // Looked at before the connection, so an empty journal never causes a reopening.
    if (voci.isEmpty()) {
        Pianifica(true);
        return true;
    }
    Connessione& conn = m_principale.connessione();
    if (!conn.Aperta()) {
        try {
            conn.Riapri();
        } catch (const Errore&) {
            Pianifica(false);
            return false;
        }
    }
    bool ferma = false, applicate = false;
    for (const VoceGiornale& v : voci) {
        const EsitoVoce e = ApplicaVoce(v);
        if (e == EsitoVoce::Ferma) {
            // The entries behind it stay waiting, in their order, for the next round.
            ferma = true;
            break;
        }
        applicate = applicate || e == EsitoVoce::Applicata;
    }
    // Emitted even when nothing was applied, since entries may have been set aside.
    Q_EMIT Cambiato();
    if (applicate)
        Q_EMIT Applicati();
    Pianifica(!ferma);
    return !ferma;
}

// Settles one entry in three stages: the product is found or checked, an earlier send is cleared
// up, and the count is registered, marked and logged. DaVerificare hands the entry to the operator
// and lets the round go on; Ferma ends the round.
RipresaGiornale::EsitoVoce RipresaGiornale::ApplicaVoce(const VoceGiornale& v)
{
    Connessione& conn = m_principale.connessione();
    Conteggio c = v.conteggio;
    const auto daVerificare = [&](const QString& motivo, std::optional<double> totaleOra = {}) {
        m_giornale->SegnaDaVerificare(v.id, motivo, totaleOra);
        return EsitoVoce::DaVerificare;
    };
    // Tells a journal failure inside RegistraConteggio from a database one, as both arrive as
    // Errore. Without it a failed journal write could be laid on the count and set it aside.
    bool giornaleFallito = false;
    try {
        if (!v.codiceLetto.isEmpty()) {
            // a code no product was known for at the scan: looked up now
            const QList<ProdottoDelCodice> trovati = ProdottiDelCodice(conn, v.codiceLetto);
            if (trovati.size() > 1)
                return daVerificare(QStringLiteral("Più prodotti hanno il codice %1.").arg(v.codiceLetto));
            const std::optional<ProdottoLetto> p =
                trovati.isEmpty() ? std::nullopt : LeggiProdotto(conn, trovati[0].id, trovati[0].tabella);
            if (!p)
                return daVerificare(QStringLiteral("Nessun prodotto ha il codice %1.").arg(v.codiceLetto));
            c = ConteggioDi(ProdottoDelDettaglio(*p, trovati[0].id, trovati[0].tabella), c.quantita, c.data);
            // Quantity and date stay those of the scan, only the product is new. The journal gets
            // it before the count is sent, so an entry marked as sent names the product whose row
            // is to be compared.
            m_giornale->Sostituisci(v.id, c);
        } else if (!LeggiProdotto(conn, c.idTarvino != 0 ? c.idTarvino : c.idEliminato,
                                  c.idTarvino != 0 ? Tabella::Prodotti : Tabella::ProdottiC)) {
            // The product is read from Prodotti by idTarvino or, when that is 0, from ProdottiC by
            // idEliminato: with 0 and 12, product 12 of ProdottiC.
            return daVerificare(QStringLiteral("Il prodotto non c'è più nel database."));
        }

        EsitoConteggio e;
        bool applicato = false;
        if (v.inviata) {
            // its commit may have been applied: told by the row, never sent twice
            const EsitoVerifica ver = VerificaConteggio(conn, c, v.prima);
            if (ver.esito == Applicazione::Incerto)
                return daVerificare(QStringLiteral("Un'altra postazione ha cambiato la riga: non si può dire se il "
                                                   "conteggio è stato salvato. Totale ora %1; con il conteggio "
                                                   "sarebbe %2.")
                                        .arg(TestoNumero(ver.totaleOra), TestoNumero(ver.totaleAtteso)),
                                    ver.totaleOra);
            // When applied, the outcome comes from the check and the registration is skipped, but
            // marking and logging still follow. Otherwise the sent mark comes off and the count is
            // registered as if new.
            applicato = ver.esito == Applicazione::Applicato;
            if (applicato)
                e = ver.conteggio;
            else
                m_giornale->SegnaNonInviata(v.id);
        }
        if (!applicato) {
            LetturaPrima prima;
            try {
                e = RegistraConteggio(conn, c, &prima, [&](const LetturaPrima& letta) {
                    // on the disk before the write: a station killed from here
                    // on compares the row with it at the next start
                    LetturaPrima inviata = letta;
                    inviata.commitInviato = true;
                    try {
                        m_giornale->SegnaInviata(v.id, inviata);
                    } catch (const Errore&) {
                        giornaleFallito = true;
                        throw;
                    }
                });
            } catch (const Errore& errore) {
                // Left to the outer handler, which reports it: the database is not at fault, and
                // the journal can hardly be asked to record it.
                if (giornaleFallito)
                    throw;
                if (!prima.commitInviato && prima.letta)
                    m_giornale->SegnaNonInviata(v.id);   // rolled back
                // away, busy or a deadlock: the next round tries again; a refusal is the operator's
                const GuastoTransitorio g = TipoGuasto(errore);
                // If the connection goes after the commit was sent, nobody knows whether it took
                // effect. The sent mark then stays, and the next round asks VerificaConteggio
                // before it registers anything.
                if (DatabaseNonRaggiungibile(errore)
                    || (g != GuastoTransitorio::Nessuno && g != GuastoTransitorio::Rifiutato))
                    return EsitoVoce::Ferma;
                if (prima.commitInviato)
                    m_giornale->SegnaNonInviata(v.id);   // the commit refused: rolled back
                return daVerificare(QStringLiteral("Il database ha rifiutato il conteggio: ") + errore.Descrizione());
            }
            // nothing written: a Null total, written by another program, takes no count
            if (e.totaleIlleggibile)
                return daVerificare(QStringLiteral("La riga contata del prodotto (ID %1) ha la quantità vuota o che "
                                                   "non è un numero: il conteggio non vi si può sommare.")
                                        .arg(e.chiave));
        }
        // Marked before the log is written: a log that fails is only signalled, and the count is
        // not applied again because of it.
        m_giornale->SegnaApplicata(v.id);
        QString erroreLog;
        if (!ScriviLogConteggio(m_log, c, e, &erroreLog))
            Q_EMIT LogNonScritto(erroreLog);
        if (e.riga.size() == 1)
            Q_EMIT RigaApplicata(e.riga);
        return EsitoVoce::Applicata;
    } catch (const Errore& errore) {
        // Errors of the product lookups and of the check on a sent entry end up here too. If the
        // database is away or busy the entry keeps its state for the next round.
        const GuastoTransitorio g = TipoGuasto(errore);
        if (!giornaleFallito
            && (DatabaseNonRaggiungibile(errore) || (g != GuastoTransitorio::Nessuno && g != GuastoTransitorio::Rifiutato)))
            return EsitoVoce::Ferma;
        if (!giornaleFallito) {
            // this count's own fault (data of its product that cannot be read,
            // a refusal): the operator's to look at, and the others go on; never
            // the error dialog, whose button ends the program at every start
            try {
                // This writes to the journal and can throw in its turn, hence the inner handler:
                // an entry that cannot be set aside stops the round.
                return daVerificare(QStringLiteral("Il conteggio non si può applicare: ") + errore.Descrizione());
            } catch (const Errore& scrittura) {
                m_segnalatore.Segnala(scrittura, 4, Etichetta);
                return EsitoVoce::Ferma;
            }
        }
        // Reached only when the journal could not take the sent mark. The other entries need the
        // same mark before their write, so the round stops.
        m_segnalatore.Segnala(errore, 4, Etichetta);
        return EsitoVoce::Ferma;
    }
}

// Gives an entry set aside the product the operator chose and runs a round at once. The result
// speaks of the whole round, not of this entry, which may have been set aside again. False too
// when the entry is missing or not set aside.
bool RipresaGiornale::ApplicaVoceAProdotto(qint64 voce, const ProdottoCaricato& p)
{
    std::optional<VoceGiornale> v = m_giornale->Voce(voce);
    if (!v || v->stato != VoceGiornale::Stato::DaVerificare)
        return false;
    m_giornale->Sostituisci(voce, ConteggioDi(p, v->conteggio.quantita, v->conteggio.data));
    // waits again, as the oldest of its kind: applied now when the database answers
    const bool tutte = ApplicaOra();
    Q_EMIT Cambiato();
    return tutte;
}

// Gives up an entry set aside for the operator. The log comes first: if it cannot be written the
// entry stays as it was, so no count is discarded without a line in the log.
bool RipresaGiornale::Scarta(qint64 voce)
{
    std::optional<VoceGiornale> v = m_giornale->Voce(voce);
    if (!v || v->stato != VoceGiornale::Stato::DaVerificare)
        return false;
    const Conteggio& c = v->conteggio;
    QString errore;
    // the log says what was given up, the journal keeps it as discarded
    if (!m_log.Scrivi(VoceLog{QStringLiteral("Scarta"), QVariant(), DescrizioneLog(c.descrizione), c.idTarvino, c.idEliminato, v->codiceLetto.isEmpty() ? c.barcode : v->codiceLetto, c.codInterno, v->totaleOra ? QVariant(*v->totaleOra) : QVariant(), c.quantita}, &errore)) {
        Q_EMIT ScartoNonRegistrato(errore);
        return false;
    }
    m_giornale->Scarta(voce, QStringLiteral("Scartato dall'operatore: ") + v->motivo);
    Q_EMIT Cambiato();
    return true;
}
