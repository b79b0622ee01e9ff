#pragma once
#include <QStringList>

class Connessione;

/// The program's tables that `conn` cannot read: Prodotti, ProdottiC,
/// InventarioReale, in this order; empty when all three are there. A failure
/// that is not a missing table (a lost connection, no permission) throws Errore.
QStringList TabelleMancanti(Connessione& conn);
