#include "lavori/lettura_avanzamento.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "dati/da_contare.h"

LetturaAvanzamento::LetturaAvanzamento(QObject* parent)
    : QObject(parent)
{
}

LetturaAvanzamento::~LetturaAvanzamento()
{
    Annulla();
}

void LetturaAvanzamento::Annulla()
{
    m_ultima = ++m_generazione;
    m_inAttesa = false;
}

void LetturaAvanzamento::Richiedi(const QString& stringa, const QString& cartella)
{
    const quint64 g = ++m_generazione;
    m_ultima = g;
    m_inAttesa = true;
    m_filo.Esegui([this, g, stringa, cartella] {
        if (m_ultima != g)
            return;   // a newer request follows in the queue
        EsitoAvanzamento e;
        e.generazione = g;
        try {
            Connessione& conn = m_filo.Apri(stringa, cartella);
            const DaContare::Riepilogo tutti = DaContare::Tutti(conn, Tabella::Prodotti);
            const DaContare::Riepilogo contati = DaContare::Contati(conn, Tabella::Prodotti);
            e.letto = true;
            e.contati = contati.prodotti;
            e.prodotti = tutti.prodotti;
            e.valoreContati = contati.valore;
            e.valoreProdotti = tutti.valore;
        } catch (const Errore& x) {
            e.descrizione = x.Descrizione();
            m_filo.Chiudi();   // opened again at the next request
        }
        // `this` outlives this call: m_filo's destructor waits for this thread
        QMetaObject::invokeMethod(
            this,
            [this, e = std::move(e)] {
                if (e.generazione != m_generazione)
                    return;   // stale
                m_inAttesa = false;
                if (pronto)
                    pronto(e);
            },
            Qt::QueuedConnection);
    });
}
