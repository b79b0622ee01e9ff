#pragma once
// A long code search list read in pieces, without the window or the worker.
#include "dati/blocco_risultati.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class Connessione;
class Interruzione;
class ScansioneInParti;

/// A piece of a long list. `daCapo`: the rows on screen were not the first
/// ones read, so the list is made anew from this piece on. `fine`: the last one.
struct PezzoElenco {
    BloccoRisultati blocco;
    bool daCapo = false;
    bool fine = false;
};

/// Reads every row of `sql` (IDProdotto, CodInterno, Descrizione of Prodotti)
/// in the database's order, in one statement, and hands them on in pieces: the
/// first after `primaConsegna` rows (when not 0), then about every tenth of a
/// second, the last with `fine`. `mostrati` are the ids of the rows already on
/// screen: when the read begins with them they are not handed on again.
/// With `parti`, a scan of a whole SQLite table with nothing on screen is read
/// in rowid ranges at once: the same rows in the same order.
/// Throws Errore; an `interruzione` stops the read.
void LeggiElenco(Connessione& conn, const QString& sql, const QVariantList& parametri,
                 const std::vector<qint64>& mostrati, int primaConsegna,
                 const std::function<void(PezzoElenco&&)>& consegna, Interruzione* interruzione = nullptr,
                 ScansioneInParti* parti = nullptr);
