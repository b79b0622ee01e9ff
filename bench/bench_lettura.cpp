// Bulk read of the counted list (100,000 rows, 17 columns) through the database
// layer, against the same rows read with the sqlite3 C API directly.
//   bench_lettura [righe]
#include "core/connessione.h"
#include "core/recordset.h"

#include "../tools/database/schema_sqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The place of a column in this list is the index k in kTesto and in the three loops that read
// values, so adding, dropping or moving one means changing the table and every 17 with it.
const char* kSelect =
    "SELECT IDInventarioReale, DescProdotto, Barcode, PrezzoPubblico, PrezzoAcquisto, IVA, IDCategoria,"
    " Categoria, UM, Modifica, Modificato, GiacenzaReale, GiacenzaStatistica, DataModifica,"
    " IDProdottoTarvino, IDProdottoEliminato, CodInterno FROM InventarioReale ORDER BY IDInventarioReale";
// Text columns of the list; the others are numbers (DataModifica read as text).
const bool kTesto[17] = {false, true, true, false, false, false, false, true, true,
                         false, false, false, false, true, false, false, true};

// The rows are made from i alone, so two runs with the same count read the same data.
void Crea(const QString& file, int righe)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    for (const char* t : SchemaSqlite::Tabelle)
        sqlite3_exec(db, t, nullptr, nullptr, nullptr);
    // One transaction around all the inserts; without it each row would be a commit of its own and
    // filling the file would take far longer.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // Prepared once, after the tables exist, since SQLite resolves the table names when it
    // compiles the statement.
    sqlite3_prepare_v2(db,
                       SchemaSqlite::InserisciContato,
                       -1, &st, nullptr);
    for (int i = 0; i < righe; ++i) {
        char desc[96], bc[16], cod[16];
        // The grams run from 100 to 999 and start again: i = 950 gives 150. The accented letters
        // make the reads decode more than plain ASCII.
        std::snprintf(desc, sizeof desc, "Caffè d'orzo solubile Bontà Italiane %d g", 100 + i % 900);
        std::snprintf(bc, sizeof bc, "80%011d", i);
        std::snprintf(cod, sizeof cod, "CAF%07d", i);
        // SQLITE_TRANSIENT makes SQLite copy the text, because the next turn overwrites these
        // buffers; the date below is a literal that outlives the statement and needs no copy.
        sqlite3_bind_text(st, 1, desc, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, bc, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, 2.5 + i % 100);
        sqlite3_bind_double(st, 4, 1.25 + i % 50);
        sqlite3_bind_double(st, 5, i % 37);
        sqlite3_bind_double(st, 6, i % 41 + 0.5);
        sqlite3_bind_text(st, 7, "2024-12-17", -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 8, i + 1);
        sqlite3_bind_int64(st, 9, 0);
        sqlite3_bind_text(st, 10, cod, -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A statement that has been stepped takes new values only after a reset.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Returns the shortest of the runs in milliseconds, as the one least disturbed by the rest of the
// machine. With volte at 0 the starting 1e30 comes back.
double Migliore(int volte, const std::function<void()>& f)
{
    double meglio = 1e30;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        meglio = std::min(meglio, double(t.nsecsElapsed()) / 1e6);
    }
    return meglio;
}

}   // namespace

int main(int argc, char** argv)
{
    // Qt's SQL drivers are plugins and need an application object before the first connection is
    // opened.
    QCoreApplication app(argc, argv);
    // At least one row: a word that is not a number reads as 0 and becomes 1.
    const int righe = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    Crea(file, righe);

    Connessione c;
    c.Apri(QStringLiteral("Provider=SQLite;Data Source=bench.db"), dir.path());

    // What a list model keeps: numbers as numbers, texts as QString.
    double somma = 0;
    // Both totals grow over all the passes, warm-up included, so caratteri ends at fifteen times
    // the characters of one pass. They are printed at the end, which keeps the compiler from
    // dropping the reads.
    qsizetype caratteri = 0;

    // The same connection for both, so that both find the same pages in its cache.
    sqlite3* grezzo = c.HandleSqlite();
    const auto diretto = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(grezzo, kSelect, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int k = 0; k < 17; ++k) {
                if (kTesto[k]) {
                    // The text is asked for before its length, so that the length is that of the
                    // UTF-8 form. A NULL gives a null pointer and 0 bytes, which becomes an empty
                    // QString.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, k));
                    caratteri += QString::fromUtf8(p, sqlite3_column_bytes(st, k)).size();
                } else {
                    somma += sqlite3_column_double(st, k);
                }
            }
        sqlite3_finalize(st);
    };
    const auto strato = [&] {
        LeggiRighe(c, QString::fromLatin1(kSelect), {}, [&](const RigaLetta& r) {
            for (int k = 0; k < 17; ++k) {
                if (kTesto[k])
                    caratteri += r.Testo(k).size();
                else
                    somma += r.Numero(k);
            }
        });
    };
    diretto();   // warm up: the file in the page cache, the CPU awake
    strato();
    double tGrezzo = 1e30, tLeggiRighe = 1e30;
    // The two are timed in turn, one run each, so that a slow spell of the machine falls on both
    // and not on one side of the ratio.
    for (int i = 0; i < 5; ++i) {
        tGrezzo = std::min(tGrezzo, Migliore(1, diretto));
        tLeggiRighe = std::min(tLeggiRighe, Migliore(1, strato));
    }

    const double tQuery = Migliore(3, [&] {
        QSqlQuery q(c.db());
        // Has to come before exec; it spares the query from keeping rows already passed.
        q.setForwardOnly(true);
        q.exec(QString::fromLatin1(kSelect));
        while (q.next())
            for (int k = 0; k < 17; ++k) {
                if (kTesto[k])
                    caratteri += q.value(k).toString().size();
                else
                    somma += q.value(k).toDouble();
            }
    });

    // Only the construction and the row count are timed here; no cell is read, unlike in the three
    // measures above.
    const double tRecordSet = Migliore(3, [&] {
        RecordSet rs(c, QString::fromLatin1(kSelect));
        somma += double(rs.NumeroRighe());
    });

    std::printf("righe: %d, 17 colonne (somma di controllo %.0f, %lld caratteri)\n", righe, somma,
                static_cast<long long>(caratteri));
    std::printf("sqlite3 C API          %8.1f ms  1.00x\n", tGrezzo);
    std::printf("LeggiRighe             %8.1f ms  %.2fx\n", tLeggiRighe, tLeggiRighe / tGrezzo);
    std::printf("QSqlQuery::value()     %8.1f ms  %.2fx\n", tQuery, tQuery / tGrezzo);
    std::printf("RecordSet (QVariant)   %8.1f ms  %.2fx\n", tRecordSet, tRecordSet / tGrezzo);
    return 0;
}
