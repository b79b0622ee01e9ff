// Reload of the counted list, against the same rows read straight through the
// sqlite3 C API in the same run, on 20,000, 100,000 and 400,000 counted rows
// (or those given: bench_ricarica 100000,400000); the heap the list holds
// after it against the rows' own bytes (the values as the C API hands them
// over: the texts' UTF-8 and 8 bytes a number or date); also the listing
// file. The save has a bench of its own, bench_salva.
// Also the whole start (Form_Load to the window painted) against its floor,
// the same visible result read through the C API (open, the counted rows in
// the list's order, the search reset's product 0), and the process's resident
// memory after the start, less that of the same start on a count of no rows,
// against the rows' own bytes (each start in a process of its own).
#include "../tools/database/schema_sqlite.h"
#include "avvio.h"
#include "banco.h"
#include "core/connessione.h"
#include "core/piattaforma.h"
#include "ui/inventario/esportazioni.h"
#include "core/rapporto_errore.h"
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/pannello_lista.h"
#include "dati/lista_inventario.h"
#include "lavori/lettura_avanzamento.h"
#include "ui/inventario/lista_modello.h"
#include "ui/inventario/vista_conteggi.h"
#include "support/servizi_prova.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <string>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

// Ends the program at the first error, so no times are taken on a database built halfway.
void Esegui(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
        std::exit(1);
    }
}

void CreaDatabase(const QString& file, int righe)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    for (const char* t : SchemaSqlite::Tabelle)
        Esegui(db, t);
    // The indexes come after the tables they refer to and before the rows, so the inserts below
    // keep them up to date as they go.
    for (const char* i : SchemaSqlite::Indici)
        Esegui(db, i);
    // One transaction around all the inserts, so they are written together and not with a commit
    // for each row.
    Esegui(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       SchemaSqlite::InserisciContato,
                       -1, &st, nullptr);
    for (int i = 1; i <= righe; ++i) {
        const QByteArray desc = QStringLiteral("Prodotto di prova numero %1 conf. da 6").arg(i).toUtf8();
        // Rows count from 1, so the first gets barcode 8000000000001 and code C1, the same as the
        // single product inserted at the end. The LL suffix is there because the number does not
        // fit in 32 bits.
        const QByteArray bc = QByteArray::number(8000000000000LL + i);
        const QByteArray cod = "C" + QByteArray::number(i);
        sqlite3_bind_text(st, 1, desc.constData(), int(desc.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, bc.constData(), int(bc.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, 1.5 + i % 100);
        sqlite3_bind_double(st, 4, 0.75 + i % 50);
        // Every seventh row gets a fraction and the others whole numbers up to 12: row 14 has 2.5,
        // row 15 has 15 % 13 = 2.
        sqlite3_bind_double(st, 5, i % 7 == 0 ? 2.5 : double(i % 13));
        sqlite3_bind_int(st, 6, i % 17);
        sqlite3_bind_text(st, 7, "2024-12-17", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 8, i);
        sqlite3_bind_int(st, 9, 0);
        sqlite3_bind_text(st, 10, cod.constData(), int(cod.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        // Makes the statement ready for the next row. The old values stay bound after a reset, but
        // the loop binds all ten again.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Esegui(db, "INSERT INTO Prodotti (IDProdotto, CodInterno, Descrizione, Barcode, PrezzoPubblico,"
               " PrezzoAcquisto, Giacenza) VALUES (1, 'C1', 'Prodotto di prova numero 1 conf. da 6',"
               " '8000000000001', 2.5, 1.75, 10)");
    Esegui(db, "COMMIT");
    sqlite3_close(db);
}

// The same rows and columns the reload reads, typed, through the C API;
// `byteRighe` their own size.
double LetturaGrezza(const QString& file, size_t* byteRighe = nullptr)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM   InventarioReale", -1, &st, nullptr);
    double somma = 0;
    size_t byte = 0, righe = 0, testi = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++righe;
        if (byteRighe)
            for (int c : {2, 3, 8, 9, 17})   // the list's five texts
                testi += size_t(sqlite3_column_bytes(st, c - 1));
        for (int c : {1, 2, 8, 9, 17, 14}) {
            sqlite3_column_text(st, c - 1);
            byte += size_t(sqlite3_column_bytes(st, c - 1));
        }
        for (int c : {4, 5, 12, 13})
            somma += sqlite3_column_double(st, c - 1);
        for (int c : {1, 7, 11, 15, 16})
            somma += double(sqlite3_column_int64(st, c - 1));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (byteRighe)
        *byteRighe = testi + righe * 8 * 11;   // four prices and quantities, five whole numbers, the date and time
    return somma + double(byte);
}

// The start's floor: the same visible result through the C API.
double AvvioGrezzo(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    double somma = 0;
    for (const char* sql : {"SELECT * FROM InventarioReale ORDER BY IDInventarioReale",
                            "SELECT IDProdotto, CodInterno, Descrizione FROM Prodotti WHERE IDProdotto = 0"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // each column read in the type of its first value, as a program that knows its columns does
        std::vector<bool> testo;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (testo.empty())
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    testo.push_back(sqlite3_column_type(st, c) == SQLITE_TEXT);
            for (int c = 0; c < int(testo.size()); ++c) {
                if (testo[size_t(c)]) {
                    sqlite3_column_text(st, c);
                    somma += sqlite3_column_bytes(st, c);
                } else {
                    somma += sqlite3_column_double(st, c);
                }
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return somma;
}

void ScriviStringa(const QString& cartella)
{
    PiattaformaBanco piattaforma(cartella);
    ServiziProva scrittore(piattaforma, {});
    scrittore.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), QStringLiteral("Provider=SQLite;Data Source=banco.db"));
}

size_t HeapInUso()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// The shortest of the runs in milliseconds; volte must be at least 1, since an empty list has no
// minimum to read.
double Minimo(int volte, const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i < volte; ++i) {
        QElapsedTimer c;
        c.start();
        f();
        t.push_back(double(c.nsecsElapsed()) / 1e6);
    }
    return *std::min_element(t.begin(), t.end());
}

}   // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (FiglioDiAvvio(argc, argv))
        return 0;
    // the memory of a start on no counted rows, which the figures leave out
    QTemporaryDir vuota;
    CreaDatabase(QDir(vuota.path()).filePath(QStringLiteral("banco.db")), 0);
    ScriviStringa(vuota.path());
    const auto [rssVuoto, heapVuoto] = MemoriaDopoAvvio(vuota.path());
    const QStringList dimensioni =
        QString::fromLocal8Bit(argc > 1 ? argv[1] : "20000,100000,400000").split(QLatin1Char(','));
    for (const QString& d : dimensioni) {
        const int righe = d.toInt();
        QTemporaryDir cartella;
        const QString file = QDir(cartella.path()).filePath(QStringLiteral("banco.db"));
        CreaDatabase(file, righe);
        ScriviStringa(cartella.path());
        PiattaformaBanco pa(cartella.path());
        double pozzo = 0;
        const auto [avvio, avvioGrezzo] =
            MinimiAvvio(pa, righe > 200000 ? 6 : 10, [&] { pozzo += AvvioGrezzo(file); });
        if (pozzo < 0)
            std::printf("?\n");
        const auto [rss, heapAvvio] = MemoriaDopoAvvio(cartella.path());

        PiattaformaBanco piattaforma(cartella.path());
        ServiziProva servizi(piattaforma, [](const RapportoErrore& r) {
            std::fprintf(stderr, "errore: %s\n", qPrintable(r.descrizione));
            std::exit(1);
        });
        servizi.principale.connessione().Apri(QStringLiteral("Provider=SQLite;Data Source=banco.db"), cartella.path());
        FrmInventario finestra(servizi.servizi());
        auto* lvwProdotti = Controllo<VistaConteggi>(&finestra, "lvwProdotti");
        finestra.show();
        finestra.pannelloLista().ImpostaColonne();
        QCoreApplication::processEvents();
        const size_t heapPrima = HeapInUso();
        finestra.CaricaDati();
        QCoreApplication::processEvents();
        const size_t heapDopo = HeapInUso();

        const int volte = righe > 200000 ? 5 : 7;
        size_t byteRighe = 0;
        LetturaGrezza(file, &byteRighe);
        const double grezza = Minimo(volte, [&] { LetturaGrezza(file); });
        const double lettura = Minimo(volte, [&] {
            RigheInventario r;
            ListaInventario::Leggi(servizi.principale.connessione(), r);
        });
        const double ricarica = Minimo(volte, [&] {
            finestra.CaricaDati();
            lvwProdotti->viewport()->repaint();
        });

        // The listing file; its closing message is answered at once.
        const AccettaMessaggi chiudi;
        const double esporta = Minimo(3, [&] { finestra.esportazioni().Listato(); });

        std::printf("righe contate                       %d\n", righe);
        std::printf("lettura sqlite3 C API               %8.1f ms\n", grezza);
        std::printf("lettura nelle colonne della lista   %8.1f ms  (%.2f x C API)\n", lettura, lettura / grezza);
        std::printf("CaricaDati con il disegno           %8.1f ms  (%.2f x C API)\n", ricarica, ricarica / grezza);
        std::printf("memoria della lista dopo CaricaDati %8.1f MB  (%.2f x i %.1f MB delle righe)\n",
                    double(heapDopo - heapPrima) / 1e6, double(heapDopo - heapPrima) / double(byteRighe),
                    double(byteRighe) / 1e6);
        std::printf("file inventario                     %8.1f ms  (%.2f x C API)\n", esporta, esporta / grezza);
        std::printf("avvio fino alla finestra dipinta    %8.1f ms  (%.2f x i %.1f ms di apertura, righe e prodotto 0"
                    " con la C API; obiettivo 1,3 x)\n",
                    avvio, avvio / avvioGrezzo, avvioGrezzo);
        std::printf("memoria residente dopo l'avvio      %8.1f MB in piu' che senza righe  (%.2f x i %.1f MB delle righe;"
                    " heap in uso %.1f MB in piu'; obiettivo 1,5 x)\n",
                    double(rss - rssVuoto) / 1024, double(rss - rssVuoto) * 1024 / double(byteRighe),
                    double(byteRighe) / 1e6, (heapAvvio - heapVuoto) / 1e6);
        std::fflush(stdout);
    }
    return 0;
}
