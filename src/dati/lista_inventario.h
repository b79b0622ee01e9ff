#pragma once
// Reading InventarioReale for the counted list and the listing file.
#include "core/recordset.h"
#include "dati/righe_inventario.h"

#include <QStringList>
#include <QVector>

class ScansioneInParti;

namespace ListaInventario {

/// Value sums of the counted list, at purchase prices.
struct Totali {
    double statistico = 0;         // PrezzoAcquisto × GiacenzaStatistica
    double reale = 0;              // PrezzoAcquisto × GiacenzaReale
    QVector<qint32> illeggibili;   // keys of the rows listed as unreadable
};

/// A row the list cannot read as it is (a Null in a listed column, a date
/// that is not one, a number too large for its type) is listed all the same,
/// its description beginning with Segno and the reason, what cannot be read
/// empty or 0.
struct RigaIlleggibile {
    static const QString Segno;   ///< "[RIGA ILLEGGIBILE: "
};

/// Every row of InventarioReale, in key order, into `righe`; the rows read
/// before a failure stay there (a failing statement throws Errore). With
/// `parti`, a long table on SQLite is read in ranges of keys at once, on
/// connections of their own (the rows and their order the same).
Totali Leggi(Connessione& conn, RigheInventario& righe, ScansioneInParti* parti = nullptr);

/// Where a query's result holds each column of InventarioReale (by
/// InventarioReale::Indice), -1 for a column not looked up.
using Posizioni = QVector<int>;
/// The columns the counted list reads, found among a result's `nomi`
/// without regard to letter case; a missing one throws Errore.
Posizioni TrovaColonne(const QStringList& nomi);
/// Position of `nome` among `nomi`, without regard to letter case; -1 when none.
int TrovaColonna(const QStringList& nomi, const QString& nome);
/// One row of a query over InventarioReale into `righe` (columns found by
/// TrovaColonne), its values added to `t` when given; an unreadable row is
/// listed as RigaIlleggibile says. Throws Errore only for a key that cannot be read.
void AggiungiRiga(const RigaLetta& r, const Posizioni& c, RigheInventario& righe, Totali* t = nullptr);
/// Leggi for any query that returns the columns of InventarioReale.
Totali LeggiQuery(Connessione& conn, const QString& sql, const QVariantList& parametri,
                  RigheInventario& righe);
/// A date column as Julian day and milliseconds of the day; throws Errore.
void LeggiData(const RigaLetta& r, int colonna, qint64& giorno, qint32& ora);
/// A whole number within [minimo, massimo]; throws Errore (overflow).
qint64 LeggiIntero(const RigaLetta& r, int colonna, qint64 minimo, qint64 massimo);

}   // namespace ListaInventario
