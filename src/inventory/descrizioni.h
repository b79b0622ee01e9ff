#pragma once
// The description search's statement, without the window or the worker.
#include "inventory/ricerca_codice.h"

#include <memory>
#include <vector>

class Interruzione;

/// Threads with a connection each to the same SQLite database, that read parts
/// of a scan of a whole table while the caller reads the first: ranges of
/// rowid, whose rows put together in the ranges' order are those of the scan.
class PartiScansione {
public:
    /// Up to `parti` parts at once (the caller's and parti - 1 threads), none
    /// of fewer than `minimo` rowids.
    explicit PartiScansione(int parti = Predefinite(), qint64 minimo = 50000);
    ~PartiScansione();
    PartiScansione(const PartiScansione&) = delete;
    PartiScansione& operator=(const PartiScansione&) = delete;

    /// One part per processor, at most 4.
    static int Predefinite();
    /// How many parts the last read was made of (1: the plain statement).
    int Ultime() const { return m_ultime; }

    class Aiutante;

private:
    friend int LeggiDescrizioni(Connessione&, bool, const QString&, int, const RigaCodice&, Interruzione*,
                                PartiScansione*);
    int m_parti;
    qint64 m_minimo;
    int m_ultime = 1;
    std::vector<std::unique_ptr<Aiutante>> m_aiutanti;   // started at the first read in parts
};

/// At most `limite` products of Prodotti (`daProdotti`) or of ProdottiC whose
/// Descrizione matches the LIKE pattern `modello`; returns how many came.
/// An `interruzione` stops the reading when the next keystroke overtakes it.
/// With `parti`, a statement that SQLite would answer by scanning the whole
/// table in rowid order is read in parts at once: the same rows in the same order.
int LeggiDescrizioni(Connessione& conn, bool daProdotti, const QString& modello, int limite,
                     const RigaCodice& riga, Interruzione* interruzione = nullptr,
                     PartiScansione* parti = nullptr);
