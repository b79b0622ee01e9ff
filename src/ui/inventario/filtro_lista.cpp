/*
 * Sorts and filters the counted rows between ModelloInventario and its view. Both tests read the
 * model's row arrays through righe(), by source row number, rather than asking data() for each
 * cell. ImpostaTesto stores the text and invalidates the filter, upon which Qt runs
 * filterAcceptsRow over the source rows again; lessThan serves the sorting by column.
 */
#include "ui/inventario/filtro_lista.h"

#include "ui/inventario/lista_modello.h"

FiltroLista::FiltroLista(ModelloInventario* modello, QObject* parent)
    : QSortFilterProxyModel(parent), m_modello(modello)
{
    setSourceModel(modello);
}

void FiltroLista::ImpostaTesto(const QString& testo)
{
    if (testo == m_testo)
        return;
    m_testo = testo;
    invalidateFilter();
}

bool FiltroLista::filterAcceptsRow(int riga, const QModelIndex&) const
{
    if (m_testo.isEmpty())
        return true;
    const RigheInventario& r = m_modello->righe();
    // A row number beyond the arrays is turned away here, before Testo() would read it.
    if (riga < 0 || riga >= r.size())
        return false;
    // Each field is tested by itself: a text that runs from the description into the code does not
    // match.
    for (auto campo : {RigheInventario::TestoDescrizione, RigheInventario::TestoCodInterno, RigheInventario::TestoBarcode})
        if (ContieneTesto(r.Testo(riga, campo), m_testo))
            return true;
    return false;
}

bool FiltroLista::lessThan(const QModelIndex& sinistra, const QModelIndex& destra) const
{
    const RigheInventario& r = m_modello->righe();
    const qsizetype a = sinistra.row(), b = destra.row();
    if (a < 0 || b < 0 || a >= r.size() || b >= r.size())
        return a < b;
    auto testo = [&](RigheInventario::Campo c) {
        return ConfrontaTesti(r.Testo(a, c), r.Testo(b, c)) < 0;
    };
    using C = ModelloInventario::Colonna;
    switch (sinistra.column()) {
    case C::Descrizione: return testo(RigheInventario::TestoDescrizione);
    case C::UM: return testo(RigheInventario::TestoUM);
    case C::CodInterno: return testo(RigheInventario::TestoCodInterno);
    case C::Barcode: return testo(RigheInventario::TestoBarcode);
    case C::Categoria: return testo(RigheInventario::TestoCategoria);
    case C::ID: return r.id[a] < r.id[b];
    case C::QtaReale: return r.giacenzaReale[a] < r.giacenzaReale[b];
    case C::QtaTarvino: return r.giacenzaStatistica[a] < r.giacenzaStatistica[b];
    case C::PrezzoP: return r.prezzoPubblico[a] < r.prezzoPubblico[b];
    case C::PrezzoAcq: return r.prezzoAcquisto[a] < r.prezzoAcquisto[b];
    case C::IDCategoria: return r.idCategoria[a] < r.idCategoria[b];
    case C::Modifica: return r.modificato[a] < r.modificato[b];
    case C::IdTarvino: return r.idTarvino[a] < r.idTarvino[b];
    case C::IdEliminato: return r.idEliminato[a] < r.idEliminato[b];
    case C::DataInv:
        // The time decides only within one day: day 5 at time 9 comes before day 6 at time 1.
        return r.giorno[a] != r.giorno[b] ? r.giorno[a] < r.giorno[b] : r.ora[a] < r.ora[b];
    // No line is less than another here, so the stable sort keeps them in source order.
    default: return false;   // IVA: always empty
    }
}

void FiltroLista::multiData(const QModelIndex& indice, QModelRoleDataSpan ruoli) const
{
    // the proxy's own maps the line again for every role
    const QModelIndex origine = mapToSource(indice);
    // Clearing every role keeps values of an earlier cell out of a reused span.
    if (!origine.isValid() || !sourceModel()) {
        for (QModelRoleData& d : ruoli)
            d.clearData();
        return;
    }
    sourceModel()->multiData(origine, ruoli);
}
