// The listing file ("Crea File testo Tabulato") of every counted row, against
// its real floor: the same rows read, formatted to the same fixed-width bytes
// and written with plain C (sqlite3 C API, snprintf, stdio) in the same run,
// then put on the disk and in place as the program puts its files.
// Also the memory the export takes above what the window holds already, and
// the spreadsheet file (Ctrl+E) against the same kind of floor: its columns
// read, formatted as numbers and texts and written with plain C.
//
//   bench_listato DATABASE [samples]    (DATABASE: contamerce-database crea ...)
#include "banco.h"
#include "core/connessione.h"
#include "core/piattaforma.h"
#include "core/rapporto_errore.h"
#include "core/sistema_operativo.h"
#include "dati/colonne_inventario.h"
#include "ui/inventario/esportazioni.h"
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/lista_modello.h"
#include "support/servizi_prova.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using InventarioReale::Colonne;
using InventarioReale::Tipo;

// Appends one field of exactly larghezza bytes and its bar: "ABC" at width 5 gives "ABC  |",
// "ABCDEFG" gives "ABCDE|". The width must not be negative, as it is cast to size_t. The cut
// counts bytes, so texts with accents are handled in ListatoC itself.
void Campo(std::string& riga, const char* testo, size_t n, int larghezza)
{
    const size_t l = std::min(n, size_t(larghezza));
    riga.append(testo, l);
    riga.append(size_t(larghezza) - l, ' ');
    riga += '|';
}

// The same listing in plain C: read, format (numbers with the decimal comma,
// no trailing zeros; dates as dd/MM/yyyy), write with stdio.
// As the program puts a file in place, so that nothing is lost: written beside
// its name, on the disk, then renamed over it.
bool suDisco = true;   // false: the bytes only written, as a plain C program would leave them

// Opened in binary, so that the "\r\n" of the lines reaches the file unchanged. The caller hands
// the stream to MettiAlPosto, which closes it and builds the same ".tmp" name again.
FILE* ApriAccanto(const char* uscita)
{
    return std::fopen((std::string(uscita) + ".tmp").c_str(), "wb");
}

void MettiAlPosto(FILE* f, const char* uscita)
{
    // The order matters: first stdio's buffer goes to the system, or the sync through the second
    // handle would miss the last bytes; then the sync, the close and the rename. If the second
    // handle can't be opened, the sync is skipped and the file still takes its place.
    std::fflush(f);
    const QString accanto = QString::fromLocal8Bit(uscita) + QStringLiteral(".tmp");
    SistemaOperativo::Maniglia m = SistemaOperativo::Nessuno;
    if (suDisco && SistemaOperativo::ApriLettura(accanto, m) == 0) {
        SistemaOperativo::SuDisco(m);
        SistemaOperativo::Chiudi(m);
    }
    std::fclose(f);
    SistemaOperativo::Sostituisci(accanto, QString::fromLocal8Bit(uscita));
}

size_t ListatoC(const char* database, const char* uscita)
{
    // Each call opens and closes a connection of its own, so these costs are part of the time
    // measured for C.
    sqlite3* db = nullptr;
    sqlite3_open_v2(database, &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // The loops below use one index for both the result column and Colonne, so ElencoColonne must
    // give the names in the order of that table.
    const QByteArray sql = "SELECT " + InventarioReale::ElencoColonne().toLatin1() + " FROM InventarioReale";
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    FILE* f = ApriAccanto(uscita);
    std::string riga;
    // clear() keeps the capacity, so after the first rows the line is built without new
    // allocations.
    riga.reserve(800);
    // The same date and time that main sets on the platform's clock.
    riga = "Inventario del Data: 17/12/2024 - Ora09:05:03|\r\n";
    for (const InventarioReale::Colonna& c : Colonne)
        Campo(riga, c.intestazione, std::strlen(c.intestazione), c.larghezza);
    riga += "\r\n";
    std::fwrite(riga.data(), 1, riga.size(), f);
    size_t byte = riga.size();
    char numero[64];
    while (sqlite3_step(st) == SQLITE_ROW) {
        riga.clear();
        for (int c = 0; c < int(Colonne.size()); ++c) {
            const int larghezza = Colonne[size_t(c)].larghezza;
            const Tipo tipo = Colonne[size_t(c)].tipo;
            // Tested before anything else: a NULL has no text, and the date branch would read
            // through a null pointer. The type is also asked before a conversion can change it.
            if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                Campo(riga, "", 0, larghezza);
            } else if (tipo == Tipo::Numero) {
                // "%.15g" writes 2.50 as "2.5", which becomes "2,5"; a whole number has no point
                // and stays as it is. If the locale already writes a comma, strchr finds nothing
                // to change.
                const int n = std::snprintf(numero, sizeof numero, "%.15g", sqlite3_column_double(st, c));
                if (char* punto = std::strchr(numero, '.'))
                    *punto = ',';
                Campo(riga, numero, size_t(n), larghezza);
            } else if (tipo == Tipo::Data) {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // Picks the digits by position: "2024-12-17" becomes "17/12/2024". The text must
                // have at least ten characters in that order; a time after them is ignored.
                char data[11] = {t[8], t[9], '/', t[5], t[6], '/', t[0], t[1], t[2], t[3], 0};
                Campo(riga, data, 10, larghezza);
            } else {
                // the text goes into the 8-bit code page: ASCII as it is, else one "?"
                const unsigned char* t = sqlite3_column_text(st, c);
                const int n = sqlite3_column_bytes(st, c);
                size_t k = 0;
                const size_t inizio = riga.size();
                // k counts characters written and i bytes read; the first byte of a UTF-8 sequence
                // tells how many to skip. "Caffè" is 6 bytes but gives "Caff?", 5 characters, so
                // at width 8 three spaces follow. As k stops at the width, the padding below can't
                // go under zero.
                for (int i = 0; i < n && k < size_t(larghezza); ++k) {
                    const unsigned char b = t[i];
                    riga += b < 0x80 ? char(b) : '?';
                    i += b < 0x80 ? 1 : b < 0xE0 ? 2
                        : b < 0xF0               ? 3
                                                 : 4;
                }
                riga.append(size_t(larghezza) - (riga.size() - inizio), ' ');
                riga += '|';
            }
        }
        riga += "\r\n";
        std::fwrite(riga.data(), 1, riga.size(), f);
        byte += riga.size();
    }
    std::fputs("\r\n\r\n       Totale Inventario: 0,00\r\n\r\n\r\n\r\n", f);
    byte += 39;
    MettiAlPosto(f, uscita);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return byte;
}

// The spreadsheet file's lines in C: the same columns and separators, the
// numbers with "%.15g" and "%.2f" and a decimal comma.
size_t FoglioC(const char* database, const char* uscita)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(database, &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // The rows are read by position: 0 the number, 1 to 3 texts copied as they are, 4 the date, 5
    // to 7 the price and the two quantities.
    sqlite3_prepare_v2(db,
                       "SELECT IDInventarioReale, CodInterno, Barcode, DescProdotto, DataModifica, PrezzoAcquisto, "
                       "GiacenzaStatistica, GiacenzaReale FROM InventarioReale",
                       -1, &st, nullptr);
    FILE* f = ApriAccanto(uscita);
    // Starts with the UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    // The twelve titles match the twelve fields built for each row.
    std::string riga = "\xEF\xBB\xBFID;CodInterno;Barcode;Descrizione;Data Inv.;Prezzo acquisto;Qta Tarvino;Qta Reale;"
                       "Qta Differenza;Valore Tarvino;Valore Reale;Valore Differenza\r\n";
    size_t byte = 0;
    char numero[64];
    // Formats one number, turns its point into a comma and closes the field: 12.5 with "%.2f"
    // gives "12,50;".
    const auto aggiungi = [&](const char* formato, double v) {
        const int n = std::snprintf(numero, sizeof numero, formato, v);
        for (int i = 0; i < n; ++i)
            riga += numero[i] == '.' ? ',' : numero[i];
        riga += ';';
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        riga += std::to_string(sqlite3_column_int64(st, 0));
        riga += ';';
        for (int c = 1; c <= 3; ++c) {
            riga.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
            riga += ';';
        }
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        // The separator sits where a terminator would be, so one append of 11 bytes writes the
        // date and closes its field.
        const char data[11] = {t[8], t[9], '/', t[5], t[6], '/', t[0], t[1], t[2], t[3], ';'};
        riga.append(data, 11);
        const double prezzo = sqlite3_column_double(st, 5), libro = sqlite3_column_double(st, 6),
                     contato = sqlite3_column_double(st, 7);
        // With price 2, GiacenzaStatistica 10 and GiacenzaReale 7.5 the row gets 2;10;7,5;2,5 and
        // then the values 20,00;15,00;5,00. A positive difference means less was counted than
        // GiacenzaStatistica says.
        for (double v : {prezzo, libro, contato, libro - contato})
            aggiungi("%.15g", v);
        for (double v : {prezzo * libro, prezzo * contato, prezzo * libro - prezzo * contato})
            aggiungi("%.2f", v);
        // The last number left a ";" at the end; it becomes the "\r" of the line end, so the row
        // has no empty thirteenth field.
        riga.back() = '\r';
        riga += '\n';
        // Rows gather in memory and go out in blocks of about 60,000 bytes, always at the end of a
        // row.
        if (riga.size() > 60000) {
            std::fwrite(riga.data(), 1, riga.size(), f);
            byte += riga.size();
            riga.clear();
        }
    }
    // Added to whatever is still waiting, which is the title line too when there are no rows, so
    // this last write has something to put out in every case.
    riga += "\r\nTOT MAG;0,00\r\nTOT REALE;0,00\r\nTOT DIFF.;0,00\r\n";
    std::fwrite(riga.data(), 1, riga.size(), f);
    byte += riga.size();
    MettiAlPosto(f, uscita);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return byte;
}

// Runs prima before each sample and outside the clock. The times come back in milliseconds and
// sorted, which Mediana and the p95 indexes in main rely on.
std::vector<double> Tempi(int volte, const std::function<void()>& prima, const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i < volte; ++i) {
        prima();
        QElapsedTimer c;
        c.start();
        f();
        t.push_back(double(c.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t;
}

// Takes a sorted list that is not empty. Nine samples give the fifth; an even count gives the
// upper of the two in the middle.
double Mediana(const std::vector<double>& t) { return t[t.size() / 2]; }

// The highest resident memory of the process since the last reset, from Linux's /proc. The six
// characters skipped are the label; stol passes the blanks and stops before "kB". Without such a
// line the result is -1.
long PiccoKb()
{
    std::ifstream s("/proc/self/status");
    std::string riga;
    while (std::getline(s, riga))
        if (riga.rfind("VmHWM:", 0) == 0)
            return std::stol(riga.substr(6));
    return -1;
}

// Writing 5 here makes Linux bring VmHWM back to the present resident size; otherwise it would
// still show the peak of the timed runs. The stream is flushed as it closes on return.
void AzzeraPicco()
{
    std::ofstream s("/proc/self/clear_refs");
    s << "5";
}

long RssKb()
{
    std::ifstream s("/proc/self/status");
    std::string riga;
    while (std::getline(s, riga))
        if (riga.rfind("VmRSS:", 0) == 0)
            return std::stol(riga.substr(6));
    return -1;
}

}   // namespace

int main(int argc, char* argv[])
{
    // Set before QApplication, which picks its platform plugin as it is built. A value already in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_listato DATABASE [campioni]\n");
        return 1;
    }
    const QString database = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // Nine samples by default and no fewer than three; a word that is not a number gives three.
    const int volte = argc > 2 ? std::max(3, std::atoi(argv[2])) : 9;

    QTemporaryDir cartella;
    PiattaformaBanco piattaforma(cartella.path());
    // The exports put this time in their file names, so the two names spelled out below and the
    // first line in ListatoC must change with it.
    piattaforma.adesso = QDateTime(QDate(2024, 12, 17), QTime(9, 5, 3));
    // An error ends the benchmark with code 1, so that a failed export isn't counted as a fast
    // one.
    ServiziProva servizi(piattaforma, [](const RapportoErrore& r) {
        std::fprintf(stderr, "errore: %s\n", qPrintable(r.descrizione));
        std::exit(1);
    });
    servizi.principale.connessione().Apri(QStringLiteral("Provider=SQLite;Data Source=") + database, cartella.path());
    FrmInventario finestra(servizi.servizi());
    finestra.show();
    finestra.pannelloLista().ImpostaColonne();
    finestra.CaricaDati();
    QCoreApplication::processEvents();

    // Answers the exports' closing messages, which would otherwise wait for a click. It is a named
    // object so that it lasts until the end of main.
    const AccettaMessaggi chiudi;

    const QString listato = QDir(cartella.path()).filePath(QStringLiteral("Inventario_17122024_090503.Dat"));
    const QByteArray fileC = QFile::encodeName(QDir(cartella.path()).filePath(QStringLiteral("c.Dat")));
    const QByteArray fileDb = QFile::encodeName(database);
    // Called before each sample, so every run creates its file anew, and the file of the last run
    // is still there when its size is read.
    auto pulisci = [&] {
        QFile::remove(listato);
        QFile::remove(QString::fromLocal8Bit(fileC));
    };

    size_t byteC = 0;
    // First without the sync and then with it: the gap between the two medians is what putting the
    // file on the disk costs. The flag must be true again before the series the program is
    // compared with.
    suDisco = false;
    const auto cScritto = Tempi(volte, pulisci, [&] { byteC = ListatoC(fileDb.constData(), fileC.constData()); });
    suDisco = true;
    const auto c = Tempi(volte, pulisci, [&] { byteC = ListatoC(fileDb.constData(), fileC.constData()); });
    const auto programma = Tempi(volte, pulisci, [&] { finestra.esportazioni().Listato(); });
    const qint64 byteProgramma = QFileInfo(listato).size();

    const QString foglio = QDir(cartella.path()).filePath(QStringLiteral("Inventario_17122024_090503.csv"));
    const QByteArray foglioC = QFile::encodeName(QDir(cartella.path()).filePath(QStringLiteral("c.csv")));
    auto pulisciFoglio = [&] {
        QFile::remove(foglio);
        QFile::remove(QString::fromLocal8Bit(foglioC));
    };
    size_t byteFoglioC = 0;
    suDisco = false;
    const auto cFoglioScritto =
        Tempi(volte, pulisciFoglio, [&] { byteFoglioC = FoglioC(fileDb.constData(), foglioC.constData()); });
    suDisco = true;
    const auto cFoglio =
        Tempi(volte, pulisciFoglio, [&] { byteFoglioC = FoglioC(fileDb.constData(), foglioC.constData()); });
    const auto programmaFoglio = Tempi(volte, pulisciFoglio, [&] { finestra.esportazioni().FoglioDiCalcolo(); });
    const qint64 byteFoglio = QFileInfo(foglio).size();

    pulisci();
    // The resident size is read first, then the peak is reset, then the export runs. Memory left
    // resident by the earlier runs is in rssPrima and so stays out of the difference.
    const long rssPrima = RssKb();
    AzzeraPicco();
    finestra.esportazioni().Listato();
    const long picco = PiccoKb() - rssPrima;

    std::printf("righe contate                                  %d\n", finestra.inventario()->rowCount());
    // The p95 index rounds down: 9 * 95 / 100 is 8, the slowest of nine. Up to 20 samples it is
    // simply the slowest run.
    std::printf("file inventario, C solo scritto                %8.1f ms mediana  %8.1f ms p95\n",
                Mediana(cScritto), cScritto[cScritto.size() * 95 / 100]);
    std::printf("file inventario, C (lettura+formato+scrittura) %8.1f ms mediana  %8.1f ms p95  %zu byte\n",
                Mediana(c), c[c.size() * 95 / 100], byteC);
    // The ratio is of medians and uses the C series with the sync, since the program puts its
    // files on the disk too.
    std::printf("file inventario, programma                     %8.1f ms mediana  %8.1f ms p95  %lld byte"
                "  (%.2f x C)\n",
                Mediana(programma), programma[programma.size() * 95 / 100], static_cast<long long>(byteProgramma),
                Mediana(programma) / Mediana(c));
    std::printf("memoria in piu' durante il file                 %8ld KB picco\n", picco);
    std::printf("foglio di calcolo, C solo scritto                %8.1f ms mediana  %8.1f ms p95\n",
                Mediana(cFoglioScritto), cFoglioScritto[cFoglioScritto.size() * 95 / 100]);
    std::printf("foglio di calcolo, C (lettura+formato+scrittura) %8.1f ms mediana  %8.1f ms p95  %zu byte\n",
                Mediana(cFoglio), cFoglio[cFoglio.size() * 95 / 100], byteFoglioC);
    std::printf("foglio di calcolo, programma                     %8.1f ms mediana  %8.1f ms p95  %lld byte"
                "  (%.2f x C)\n",
                Mediana(programmaFoglio), programmaFoglio[programmaFoglio.size() * 95 / 100],
                static_cast<long long>(byteFoglio), Mediana(programmaFoglio) / Mediana(cFoglio));
    return 0;
}
