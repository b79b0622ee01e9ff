#include "dati/sessione_conteggio.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "core/tabelle.h"
#include "dati/righe_inventario.h"

SessioneConteggio::SessioneConteggio(Connessione& conn, QObject* parent) : QObject(parent), m_conn(conn) {}

SessioneConteggio::~SessioneConteggio() = default;

bool SessioneConteggio::Carica(qint64 id, std::optional<Tabella> solo, Tabella* letta)
{
    // told once: the product that replaces this one, or none
    const bool cera = m_prodotto.has_value();
    m_prodotto.reset();
    m_contato.reset();
    m_riga.reset();
    try {
        // The row remembers the table it was listed from, and the id is looked
        // up there only, so that an id present in both tables loads the product
        // the operator picked.
        for (const Tabella t : {Tabella::Prodotti, Tabella::ProdottiC}) {
            if (solo && *solo != t)
                continue;
            if (letta)
                *letta = t;
            if (const std::optional<ProdottoContato> p = LeggiProdottoEContato(m_conn, id, t)) {
                Sostituisci(ProdottoDelDettaglio(p->prodotto, id, t), p->giacenzaContata, std::nullopt);
                return true;
            }
        }
    } catch (const Errore&) {
        // half a product must not take a count
        AzzeraScelta();
        if (cera)
            Q_EMIT ProdottoCambiato();
        throw;
    }
    if (cera)
        Q_EMIT ProdottoCambiato();
    return false;
}

void SessioneConteggio::Sostituisci(const ProdottoCaricato& p, const std::optional<QVariant>& contato,
                                    const std::optional<RigaContataScelta>& riga)
{
    // all of it in place before the listeners read it
    m_prodotto = p;
    m_contato = contato;
    m_riga = riga;
    m_scelta.tabella = p.tabella;
    m_scelta.idTarvino = p.tabella == Tabella::Prodotti ? p.id : 0;
    m_scelta.idEliminato = p.tabella == Tabella::Prodotti ? 0 : p.id;
    Q_EMIT ProdottoCambiato();
}

void SessioneConteggio::Imposta(const ProdottoCaricato& p) { Sostituisci(p, std::nullopt, std::nullopt); }

void SessioneConteggio::Svuota()
{
    m_prodotto.reset();
    m_contato.reset();
    m_riga.reset();
    Q_EMIT ProdottoCambiato();
}

void SessioneConteggio::AzzeraScelta()
{
    m_scelta.idTarvino = 0;
    m_scelta.idEliminato = 0;
}

void SessioneConteggio::ScegliRiga(const RigheInventario& righe, qsizetype riga)
{
    // a count takes the line's values as the list shows them
    Sostituisci(ProdottoDellaRiga(righe, riga), std::nullopt, RigaContataScelta{righe.id[riga], righe.giacenzaReale[riga]});
}

bool SessioneConteggio::EliminaRigaScelta()
{
    if (!m_riga)
        return false;
    return EliminaRigaVista(m_conn, m_riga->chiave, m_riga->giacenza);
}

EsitoSalvataggio SessioneConteggio::Salva(const Conteggio& c)
{
    m_scelta.idTarvino = c.idTarvino;
    m_scelta.idEliminato = c.idEliminato;
    EsitoSalvataggio r;
    try {
        r.conteggio = RegistraConteggio(m_conn, c, &r.prima);
    } catch (const Errore& errore) {
        r.guasto = TipoGuasto(errore);
        if (r.guasto == GuastoTransitorio::Nessuno)
            throw;
        r.errore = std::make_shared<const Errore>(errore);
        // A commit sent and its answer lost: whether it was applied is read
        // before the count is tried again or reported, never guessed.
        if (r.prima.commitInviato) {
            try {
                r.verifica = VerificaConteggio(m_conn, c, r.prima);
            } catch (const Errore&) {
                r.verifica.reset();   // the database is still away
            }
        }
        if (!r.verifica || r.verifica->esito != Applicazione::Applicato) {
            r.tipo = r.verifica && r.verifica->esito == Applicazione::Incerto ? EsitoSalvataggio::Tipo::Incerto
                                                                              : EsitoSalvataggio::Tipo::Guasto;
            return r;
        }
        r.conteggio = r.verifica->conteggio;   // stored after all
    }
    r.tipo = EsitoSalvataggio::Tipo::Salvato;
    if (!r.conteggio.totaleIlleggibile)
        Registrato(c, r.conteggio);
    return r;
}

void SessioneConteggio::Registrato(const Conteggio& c, const EsitoConteggio& e)
{
    m_ultimo = UltimoConteggio{e.chiave, e.nuovaRiga, c.quantita, e.totale, c.descrizione,
                               c.barcode, c.codInterno, c.idTarvino, c.idEliminato};
}

EsitoAnnullo SessioneConteggio::Annulla()
{
    const EsitoAnnullo esito = AnnullaConteggio(m_conn, *m_ultimo);
    m_ultimo.reset();   // only once
    return esito;
}

QString SessioneConteggio::DatabaseAperto() const
{
    if (!m_conn.Aperta() && !m_conn.Persa())
        return {};
    return m_conn.StringaAperta() + QLatin1Char('\n') + m_conn.CartellaAperta();
}

void SessioneConteggio::ContaSu(const QString& database)
{
    if (database != m_database)
        m_ultimo.reset();
    m_database = database;
}

bool SessioneConteggio::Collegata() const { return m_conn.Aperta(); }
