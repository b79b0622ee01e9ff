#include "ui/inventario/riga_avanzamento.h"

#include "core/connessione.h"
#include "core/errore.h"
#include "core/numeri.h"
#include "dati/conteggio.h"
#include "dati/da_contare.h"
#include "core/tabelle.h"
#include "dati/righe_inventario.h"
#include "lavori/connessione_principale.h"
#include "lavori/lettura_avanzamento.h"

#include <QVector>

#include <utility>

namespace {

QString Intero(qint64 n) { return FormattaNumero(double(n), 0).chopped(1); }   // "1.234," less its comma

}   // namespace

RigaAvanzamento::RigaAvanzamento(ConnessionePrincipale& principale, bool cieco, QWidget* parent)
    : QLabel(parent), m_principale(principale), m_cieco(cieco), m_lettura(new LetturaAvanzamento(this))
{
    setObjectName(QStringLiteral("lblAvanzamento"));
    connect(m_lettura, &LetturaAvanzamento::Pronta, this, &RigaAvanzamento::Applica);
}

RigaAvanzamento::~RigaAvanzamento() = default;

void RigaAvanzamento::InLettura()
{
    if (m_principale.connessione().Aperta())
        setText(QStringLiteral("Contati ..."));
}

void RigaAvanzamento::Aggiorna()
{
    m_avanzamento = {};
    if (!m_principale.connessione().Aperta()) {
        m_lettura->Annulla();
        clear();
        return;
    }
    // Every product is scanned: off this thread, so that the window is usable meanwhile.
    setText(QStringLiteral("Contati ..."));
    m_lettura->Richiedi(Collegamento::Di(m_principale.connessione()));
}

void RigaAvanzamento::Applica(const EsitoAvanzamento& e)
{
    if (!e.letto) {
        // a line of information only: the count goes on without it
        setText(QStringLiteral("Avanzamento non disponibile: ") + e.descrizione);
        return;
    }
    m_avanzamento = {true, e.contati, e.prodotti, e.valoreContati, e.valoreProdotti};
    Scrivi();
}

void RigaAvanzamento::Scrivi()
{
    if (!m_avanzamento.letto)
        return;
    const Avanzamento& a = m_avanzamento;
    QString t = QStringLiteral("Contati %1 di %2 prodotti").arg(Intero(a.contati), Intero(a.prodotti));
    if (!m_cieco)
        t += QStringLiteral(" (%1 € di %2 €)").arg(FormattaNumero(a.valoreContati, 2), FormattaNumero(a.valoreProdotti, 2));
    setText(t);
}

void RigaAvanzamento::DopoConteggio(const Conteggio& c, const EsitoConteggio& e)
{
    // A new row is one product more counted: one lookup, not the whole table.
    if (e.nuovaRiga && c.idTarvino != 0 && m_avanzamento.letto) {
        try {
            const DaContare::Riepilogo p =
                DaContare::UnProdotto(m_principale.connessione(), Tabella::Prodotti, c.idTarvino);
            m_avanzamento.contati += p.prodotti;
            m_avanzamento.valoreContati += p.valore;
            Scrivi();
        } catch (const Errore&) {
            Aggiorna();
        }
    } else if (e.nuovaRiga && m_lettura->Occupata()) {
        Aggiorna();   // the pending read may predate this save
    }
}

void RigaAvanzamento::DaAltrePostazioni(const QHash<qint32, int>& prodotti, const RigheInventario& righe)
{
    // A product is counted while the list has a row of it: one that gained
    // its first row, or lost its last, moves the line by one product.
    if (!m_avanzamento.letto)
        return;
    QHash<qint32, int> ora;   // rows of each such product in the list now
    for (auto i = prodotti.cbegin(); i != prodotti.cend(); ++i)
        if (i.value() != 0)
            ora.insert(i.key(), 0);
    if (ora.isEmpty())
        return;
    // a few lookups here; past that, the whole line read again off this thread
    if (ora.size() > 20 || m_lettura->Occupata()) {
        Aggiorna();
        return;
    }
    for (qsizetype r = 0; r < righe.size(); ++r)
        if (auto i = ora.find(righe.idTarvino[r]); i != ora.end())
            ++i.value();
    QVector<std::pair<qint32, int>> cambiati;
    for (auto i = ora.cbegin(); i != ora.cend(); ++i) {
        const int prima = i.value() - prodotti.value(i.key());
        if ((prima > 0) != (i.value() > 0))
            cambiati.append({i.key(), i.value() > 0 ? 1 : -1});
    }
    try {
        for (const auto& [id, verso] : cambiati) {
            const DaContare::Riepilogo p =
                DaContare::UnProdotto(m_principale.connessione(), Tabella::Prodotti, id);
            m_avanzamento.contati += verso * p.prodotti;
            m_avanzamento.valoreContati += verso * p.valore;
        }
        Scrivi();
    } catch (const Errore&) {
        Aggiorna();
    }
}
