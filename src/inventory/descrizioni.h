#pragma once
// The description search's statement, without the window or the worker.
#include "inventory/ricerca_codice.h"

class Interruzione;

/// At most `limite` products of Prodotti (`daProdotti`) or of ProdottiC whose
/// Descrizione matches the LIKE pattern `modello`; returns how many came.
/// An `interruzione` stops the reading when the next keystroke overtakes it.
int LeggiDescrizioni(Connessione& conn, bool daProdotti, const QString& modello, int limite,
                     const RigaCodice& riga, Interruzione* interruzione = nullptr);
