// bench_ricerca: the product search on a large database, against the same
// rows read with the sqlite3 C API in the same run.
//
//   bench_ricerca FILE.db      (e.g. contamerce-database crea FILE.db --prodotti 1000000)
//
// Prints, for each case, the window's time, the raw reading's time and their
// ratio, and the memory the full listing of every product holds.
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/modulo.h"
#include "core/piattaforma.h"
#include "inventory/frm_inventario.h"
#include "inventory/risultati_modello.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

volatile size_t g_pozzo = 0;   // keeps the raw reading from being optimised away

long RssKb()
{
    std::ifstream f("/proc/self/status");
    std::string riga;
    while (std::getline(f, riga))
        if (riga.rfind("VmRSS:", 0) == 0)
            return std::stol(riga.substr(6));
    return 0;
}

/// Reads every row of a query with the C API, touching each text.
double Grezzo(sqlite3* db, const QString& sql, const QVariantList& parametri = {}, long* righe = nullptr)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    for (int i = 0; i < parametri.size(); ++i) {
        const QByteArray v = parametri[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    long n = 0;
    size_t lunghezza = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            lunghezza += size_t(sqlite3_column_bytes(st, c));
        ++n;
    }
    sqlite3_finalize(st);
    if (righe)
        *righe = n;
    g_pozzo = g_pozzo + lunghezza;
    return double(t.nsecsElapsed()) / 1e6;
}

/// The same query the window runs: the dialect's index-friendly condition.
double GrezzoLike(sqlite3* db, const QString& testa, const QString& colonna, const QString& modello,
                  const QString& coda = {})
{
    QVariantList parametri;
    const QString condizione = Dialetto(Dialetto::Tipo::Sqlite).CondizioneLike(colonna, modello, parametri);
    return Grezzo(db, testa + QStringLiteral(" WHERE ") + condizione + coda, parametri);
}

void Invio(QLineEdit* campo)
{
    for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent tasto(tipo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(campo, &tasto);
    }
}

void Riga(const char* caso, double finestra, double grezzo)
{
    std::printf("%-34s finestra %9.2f ms   sqlite3 %9.2f ms   rapporto %6.2f\n", caso, finestra,
                grezzo, grezzo > 0 ? finestra / grezzo : 0.0);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Uso: bench_ricerca FILE.db\n");
        return 1;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;

    PiattaformaSistema piattaforma(file.absolutePath());
    Modulo modulo(piattaforma);
    modulo.SuErrore = [](const RapportoErrore& r) {
        std::fprintf(stderr, "errore: %s\n", qPrintable(r.descrizione));
    };
    modulo.ConnPrincipale.Open(QStringLiteral("Provider=SQLite;Data Source=") + file.fileName(),
                               file.absolutePath());
    FrmInventario finestra(modulo);
    finestra.show();
    finestra.AzzeraRicerca();
    QApplication::processEvents();

    // a barcode from the middle of the table
    std::string barcode;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT Barcode FROM Prodotti WHERE Barcode <> '' AND IDProdotto >= "
                           "(SELECT MAX(IDProdotto) / 2 FROM Prodotti) ORDER BY IDProdotto LIMIT 1",
                           -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW)
            barcode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }

    QElapsedTimer t;
    for (int giro = 0; giro < 2; ++giro) {   // the first round warms the caches
        // Enter on a scanned barcode: product shown, cursor in the quantity field
        finestra.txtCodice->setText(QString::fromStdString(barcode));
        t.start();
        Invio(finestra.txtCodice);
        const double scansione = double(t.nsecsElapsed()) / 1e6;
        const QString b = QString::fromStdString(barcode);
        const QString colonne = QStringLiteral("SELECT IDProdotto, CodInterno, Descrizione FROM Prodotti");
        const double scansioneGrezza =
            GrezzoLike(db, colonne, QStringLiteral("CodInterno"), b + QLatin1Char('%'))
            + GrezzoLike(db, colonne, QStringLiteral("Barcode"), b)
            + Grezzo(db, QStringLiteral("SELECT * FROM Prodotti WHERE IDProdotto = ?"), {finestra.TxtIdProdotto->text()})
            + Grezzo(db, QStringLiteral("SELECT * FROM InventarioReale WHERE IDProdottoTarvino = ?"), {finestra.TxtIdProdotto->text()});
        if (giro)
            Riga("barcode scansionato", scansione, scansioneGrezza);

        // one keystroke of the description search
        t.start();
        finestra.txtNome->setText(QStringLiteral("Pa"));
        const double descrizione = double(t.nsecsElapsed()) / 1e6;
        const double descrizioneGrezza =
            GrezzoLike(db, colonne, QStringLiteral("Descrizione"), QStringLiteral("Pa%"), QStringLiteral(" LIMIT 50"))
            + GrezzoLike(db, QStringLiteral("SELECT IDProdotto, CodInterno, Descrizione FROM ProdottiC"),
                         QStringLiteral("Descrizione"), QStringLiteral("Pa%"), QStringLiteral(" LIMIT 1"));
        if (giro)
            Riga("tasto nella descrizione", descrizione, descrizioneGrezza);
        finestra.txtNome->clear();

        // Enter on the empty code field: every product listed, the list painted
        const long prima = RssKb();
        finestra.txtCodice->clear();
        t.start();
        Invio(finestra.txtCodice);
        finestra.ListProdotti->repaint();
        const double tutti = double(t.nsecsElapsed()) / 1e6;
        long righe = 0;
        const double tuttiGrezzo = Grezzo(
            db, colonne + QStringLiteral(" WHERE CodInterno LIKE '%'"), {}, &righe);
        if (giro) {
            Riga("codice vuoto: tutti i prodotti", tutti, tuttiGrezzo);
            std::printf("  %d righe nella lista (%ld lette da sqlite3), memoria %+ld kB\n",
                        finestra.risultati()->rowCount(), righe, RssKb() - prima);
        }
        // scrolling to the end of the list
        t.start();
        finestra.ListProdotti->scrollToBottom();
        finestra.ListProdotti->repaint();
        if (giro)
            std::printf("  in fondo alla lista: %.2f ms\n", double(t.nsecsElapsed()) / 1e6);
        finestra.AzzeraRicerca();
    }
    sqlite3_close(db);
    return 0;
}
