/*
 * Runs description searches and long code lists on one worker and keeps what they give in m_esito
 * until Prendi takes it. The work builds an Esito on the worker's thread, and Ricevi stores it, or
 * joins it to the one not yet taken, on this object's thread. Starting or cancelling a search
 * empties m_esito, so an earlier search's result cannot be taken for the new one's. Errors travel
 * as fields of the Esito, beside the rows read before them.
 */
#include "lavori/ricerca_descrizione.h"

#include "core/errore.h"
#include "core/interruzione.h"
#include "core/recordset.h"
#include "core/tabelle.h"
#include "dati/elenco.h"

namespace {

void Fallita(EsitoRicerca& esito, const Errore& e)
{
    esito.errore = true;
    esito.numero = e.Numero();
    esito.tipo = e.Tipo();
    esito.descrizione = e.Descrizione();
}

}   // namespace

RicercaDescrizione::RicercaDescrizione(QObject* parent) : QObject(parent)
{
    connect(&m_lavoratore, &Lavoratore::Risposta, this,
            [this](quint64, std::any& esito) { Ricevi(std::any_cast<Esito>(std::move(esito))); });
}

RicercaDescrizione::~RicercaDescrizione() = default;

void RicercaDescrizione::Prepara(const Collegamento& database)
{
    // A request that waits or runs opens the connection itself through Conn(), so another one
    // would add nothing.
    if (m_lavoratore.Occupato())
        return;
    // a failure is told by the first search
    m_lavoratore.Accoda(database, [](Lavoratore::Contesto& c) { c.Conn(); });
}

void RicercaDescrizione::Avvia(const Collegamento& database, const QString& modello, int limite)
{
    m_esito.reset();
    m_lavoratore.Richiedi(database, [modello, limite, parti = &m_parti](Lavoratore::Contesto& c) {
        Esito esito;
        // Moved on before each step, so that an error carries the step that threw: 3 the
        // connection, 5 Prodotti, 6 ProdottiC.
        esito.linea = 3;
        try {
            Connessione& conn = c.Conn();
            auto passaggio = [&](Tabella origine, int quante, bool marcata) {
                return LeggiDescrizioni(
                    conn, origine, modello, quante, [&](const RigaLetta& riga) {
                        esito.righe.push_back(Riga{riga.Testo(1).trimmed(), riga.Testo(2).trimmed(),
                                                   riga.Intero(0), origine, marcata});
                    },
                    &c.Fermo(), parti);
            };
            esito.linea = 5;
            const int prime = passaggio(Tabella::Prodotti, limite, false);
            esito.linea = 6;
            // With limite 100 and prime 30 this asks for 70 rows; with prime 100 the difference is
            // 0 and qMax still asks for 1.
            passaggio(Tabella::ProdottiC, qMax(1, limite - prime), true);
        } catch (const Errore& e) {
            Fallita(esito, e);
        }
        c.Rispondi(std::move(esito));   // nothing once overtaken
    });
}

void RicercaDescrizione::Elenco(const Collegamento& database, const QString& sql, const QVariantList& parametri,
                                std::vector<qint64> primi, int primaConsegna)
{
    m_esito.reset();
    m_lavoratore.Richiedi(database, [sql, parametri, primi = std::move(primi), primaConsegna, parti = &m_parti](Lavoratore::Contesto& c) {
        // A long list in pieces: it grows while the window stays usable.
        Esito esito;
        esito.elenco = true;
        esito.linea = 7;
        try {
            LeggiElenco(
                c.Conn(), sql, parametri, primi, primaConsegna, [&](PezzoElenco&& p) {
                    if (p.fine) {   // the last one comes back with the result
                        esito.daCapo = p.daCapo;
                        esito.blocchi.push_back(std::move(p.blocco));
                        return;
                    }
                    // Sent with `fine` false; the closing Esito below keeps the default true,
                    // after an error too, so the receiver learns in both cases that nothing more
                    // comes.
                    Esito pezzo;
                    pezzo.elenco = true;
                    pezzo.fine = false;
                    pezzo.daCapo = p.daCapo;
                    pezzo.blocchi.push_back(std::move(p.blocco));
                    c.Rispondi(std::move(pezzo));   // overtaken: the read is stopped already
                },
                &c.Fermo(), parti);
        } catch (const Errore& e) {
            Fallita(esito, e);
        }
        c.Rispondi(std::move(esito));
    });
}

void RicercaDescrizione::Annulla()
{
    m_lavoratore.Annulla();
    m_esito.reset();
}

std::optional<RicercaDescrizione::Esito> RicercaDescrizione::Prendi(bool attendi)
{
    // Attendi emits Risposta before it returns, which runs Ricevi and fills m_esito. When no
    // request is left it returns false, and the loop ends with nothing to give.
    if (attendi)
        while (!m_esito && m_lavoratore.Attendi()) {
        }
    std::optional<Esito> e = std::move(m_esito);
    // A moved-from optional still holds a value: without the reset Ricevi would join the next
    // piece to an emptied Esito and not emit Pronta.
    m_esito.reset();
    return e;
}

void RicercaDescrizione::Ricevi(Esito&& esito)
{
    if (!m_esito) {
        m_esito = std::move(esito);
        Q_EMIT Pronta();
        return;
    }
    // the window has not taken the last piece yet: this one joins it
    if (esito.daCapo) {
        // The pieces joined so far belong to the list that is made anew. The flag then stays set
        // until Prendi, even if later pieces come without it.
        m_esito->blocchi.clear();
        m_esito->daCapo = true;
    }
    for (BloccoRisultati& b : esito.blocchi)
        m_esito->blocchi.push_back(std::move(b));
    // The newest piece decides how the list stands. `righe` needs no joining: only Avvia fills it,
    // and it answers once.
    m_esito->fine = esito.fine;
    m_esito->errore = esito.errore;
    m_esito->numero = esito.numero;
    m_esito->tipo = esito.tipo;
    m_esito->descrizione = esito.descrizione;
    m_esito->linea = esito.linea;
}
