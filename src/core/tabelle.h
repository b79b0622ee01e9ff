#pragma once
#include <QStringList>

class Connessione;

/// The two product tables: Prodotti, and ProdottiC (the products the
/// stock-keeping software has eliminated).
enum class Tabella : quint8 { Prodotti,
                              ProdottiC };
// Headers declare it opaque (enum class Tabella : quint8;) and default it to {}.
static_assert(Tabella{} == Tabella::Prodotti);

/// "Prodotti" or "ProdottiC", as statements name it.
QString NomeTabella(Tabella t);

/// The program's tables that `conn` cannot read: Prodotti, ProdottiC,
/// InventarioReale, in this order; empty when all three are there. A failure
/// that is not a missing table (a lost connection, no permission) throws Errore.
QStringList TabelleMancanti(Connessione& conn);
