// bench_digitazione: what the type-ahead costs. A scan whose keys came while
// the window was at work (a save, a search, a reload) waits for it and is
// then delivered: from the end of that work (the moment its last key can go)
// to the product shown with the cursor in the quantity field, against the
// same scan typed into an idle window and the raw lookups with the sqlite3 C API.
//
//   bench_digitazione FILE.db      (e.g. build/bench.db of scripts/bench)
#include "banco.h"
#include "ui/comune/piattaforma_sistema.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/piattaforma.h"
#include "core/rapporto_errore.h"
#include "ui/inventario/frm_inventario.h"
#include "support/servizi_prova.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

volatile size_t g_pozzo = 0;

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double Grezzo(sqlite3* db, const QString& sql, const QVariantList& parametri)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    for (int i = 0; i < parametri.size(); ++i) {
        const QByteArray v = parametri[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            n += size_t(sqlite3_column_bytes(st, c));
    sqlite3_finalize(st);
    g_pozzo = g_pozzo + n;
    return Ms(t);
}

/// The lookups of a scan that finds its product by barcode, as the window runs them.
double ScansioneGrezza(sqlite3* db, const QString& barcode, const QString& id)
{
    const Dialetto d(Dialetto::Tipo::Sqlite);
    const QString colonne = QStringLiteral("SELECT IDProdotto, CodInterno, Descrizione FROM Prodotti WHERE ");
    QVariantList p1, p2;
    const QString c1 = d.CondizioneLike(QStringLiteral("CodInterno"), barcode + QLatin1Char('%'), p1);
    const QString c2 = d.CondizioneLike(QStringLiteral("Barcode"), barcode, p2);
    return Grezzo(db, colonne + c1, p1) + Grezzo(db, colonne + c2, p2)
        + Grezzo(db, QStringLiteral("SELECT * FROM Prodotti WHERE IDProdotto = ?"), {id})
        + Grezzo(db, QStringLiteral("SELECT * FROM InventarioReale WHERE IDProdottoTarvino = ?"), {id});
}

/// The keys of a scan, each press and release, through the window as the
/// window system hands them over (to the focused field).
void Digita(QWindow* w, const QString& testo)
{
    for (const QChar c : testo) {
        const int tasto = c == QLatin1Char('\r') ? int(Qt::Key_Return) : Qt::Key_0 + c.digitValue();
        for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(tipo, tasto, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &e);
        }
    }
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double P95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

}   // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Uso: bench_digitazione FILE.db\n");
        return 1;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;

    PiattaformaSistema piattaforma(file.absolutePath());
    ServiziProva servizi(piattaforma, [](const RapportoErrore& r) {
        std::fprintf(stderr, "errore: %s\n", qPrintable(r.descrizione));
    });
    servizi.principale.connessione().Apri(QStringLiteral("Provider=SQLite;Data Source=") + file.fileName(),
                                          file.absolutePath());
    FrmInventario finestra(servizi.servizi());
    finestra.show();
    finestra.activateWindow();
    finestra.ricerca().AzzeraRicerca();
    QApplication::processEvents();
    auto* TxtCopieReali = Controllo<QLineEdit>(&finestra, "TxtCopieReali");
    auto* TxtIdProdotto = Controllo<QLineEdit>(&finestra, "TxtIdProdotto");
    auto* txtCodice = Controllo<QLineEdit>(&finestra, "txtCodice");
    QWindow* w = finestra.windowHandle();

    // barcodes of numbers only spread over the table (what a scanner sends)
    QStringList barcode;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT Barcode FROM Prodotti WHERE length(Barcode) = 13 AND IDProdotto % 9973 = 1 "
                           "ORDER BY IDProdotto LIMIT 101",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            barcode << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    if (barcode.size() < 20) {
        std::fprintf(stderr, "troppo pochi barcode nel database\n");
        return 1;
    }

    std::vector<double> diretta, accodata, grezza;
    for (int i = 0; i < barcode.size(); ++i) {
        const QString& b = barcode[i];
        // into an idle window: the Enter's release runs the search at once
        finestra.ricerca().AzzeraRicerca();
        txtCodice->setFocus();
        QElapsedTimer t;
        Digita(w, b);
        t.start();
        Digita(w, QStringLiteral("\r"));
        const double d = Ms(t);
        const QString id = TxtIdProdotto->text();

        // the same keys while the window is at work; the work ends, they go
        finestra.ricerca().AzzeraRicerca();
        txtCodice->setFocus();
        {
            FrmInventario::Lavoro lavoro(finestra);
            Digita(w, b + QLatin1Char('\r'));
            t.start();
        }
        while (TxtIdProdotto->text().isEmpty() || finestra.TastiInAttesa() > 0
               || finestra.focusWidget() != TxtCopieReali)
            QApplication::processEvents();
        const double a = Ms(t);
        if (TxtIdProdotto->text() != id) {
            std::fprintf(stderr, "prodotto diverso per %s\n", qPrintable(b));
            return 1;
        }
        if (i == 0)
            continue;   // the first round warms the caches
        diretta.push_back(d);
        accodata.push_back(a);
        grezza.push_back(ScansioneGrezza(db, b, id));
    }
    const double g = Mediana(grezza);
    std::printf("%zu scansioni di un barcode su %s\n", diretta.size(), qPrintable(file.fileName()));
    std::printf("%-40s mediana %7.2f ms  p95 %7.2f ms   sqlite3 %6.2f ms   rapporto %6.2f\n",
                "finestra libera: Invio -> prodotto", Mediana(diretta), P95(diretta), g,
                g > 0 ? Mediana(diretta) / g : 0.0);
    std::printf("%-40s mediana %7.2f ms  p95 %7.2f ms   sqlite3 %6.2f ms   rapporto %6.2f\n",
                "tasti in attesa: fine lavoro -> prodotto", Mediana(accodata), P95(accodata), g,
                g > 0 ? Mediana(accodata) / g : 0.0);
    std::printf("  costo dell'attesa dei tasti (mediana): %.2f ms\n", Mediana(accodata) - Mediana(diretta));
    sqlite3_close(db);
    return 0;
}
