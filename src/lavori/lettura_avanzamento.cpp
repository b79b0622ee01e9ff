/*
 * Runs the two DaContare totals of Prodotti on a worker and passes the newest result on as Pronta,
 * on this object's thread. A failure travels in the same struct as the totals, with `letto` left
 * false, so a request that is not overtaken or cancelled reports either way.
 */
#include "lavori/lettura_avanzamento.h"

#include "core/errore.h"
#include "core/tabelle.h"
#include "dati/da_contare.h"

LetturaAvanzamento::LetturaAvanzamento(QObject* parent)
    : QObject(parent)
{
    connect(&m_lavoratore, &Lavoratore::Risposta, this, [this](quint64 n, std::any& esito) {
        // Requests are made and answers taken on the same thread, so Richiedi has already stored
        // the number in m_ultima when its answer is compared here.
        if (n != m_ultima)
            return;
        m_inAttesa = false;
        Q_EMIT Pronta(std::any_cast<const EsitoAvanzamento&>(esito));
    });
}

LetturaAvanzamento::~LetturaAvanzamento() = default;

void LetturaAvanzamento::Annulla()
{
    m_lavoratore.Annulla();
    m_inAttesa = false;
}

void LetturaAvanzamento::Richiedi(const Collegamento& database)
{
    m_inAttesa = true;
    m_ultima = m_lavoratore.Richiedi(database, [](Lavoratore::Contesto& c) {
        EsitoAvanzamento e;
        try {
            Connessione& conn = c.Conn();
            const DaContare::Riepilogo tutti = DaContare::Tutti(conn, Tabella::Prodotti);
            const DaContare::Riepilogo contati = DaContare::Contati(conn, Tabella::Prodotti);
            e.letto = true;
            e.contati = contati.prodotti;
            e.prodotti = tutti.prodotti;
            e.valoreContati = contati.valore;
            e.valoreProdotti = tutti.valore;
        } catch (const Errore& x) {
            e.descrizione = x.Descrizione();
            c.Chiudi();   // opened again at the next request
        }
        c.Rispondi(std::move(e));
    });
}
