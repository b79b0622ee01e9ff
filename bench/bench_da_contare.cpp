// bench_da_contare: the "Da contare" window on a large database (what is left
// to count), against the same queries run with the sqlite3 C API in the same run.
//
//   bench_da_contare FILE.db   (e.g. contamerce-database crea FILE.db --prodotti 1000000 --contati 100000)
//
// Prints, for each case, the window's time, the raw reading's time and their ratio.
#include "core/connessione.h"
#include "banco.h"
#include "ui/comune/piattaforma_sistema.h"
#include "core/dialetto.h"
#include "core/piattaforma.h"
#include "core/rapporto_errore.h"
#include "core/tabelle.h"
#include "dati/da_contare.h"
#include "ui/inventario/frm_da_contare.h"
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/riga_avanzamento.h"
#include "support/segnalatore_prova.h"
#include "support/servizi_prova.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The byte total of each raw reading is added here. Because it is volatile the write must be made,
// so the compiler cannot drop the loop that worked it out.
volatile size_t g_pozzo = 0;

/// Reads every row of a query with the C API, touching each value.
double Grezzo(sqlite3* db, const QString& sql, const QVariantList& parametri = {})
{
    // The clock runs from before the prepare to after the finalize, so parsing and planning the
    // query count as part of the raw time.
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    // SQLite numbers its parameters from 1, the list from 0. Each value is bound as text, and
    // SQLITE_TRANSIENT makes SQLite keep a copy, since v is gone at the end of each turn while the
    // statement is stepped later.
    for (int i = 0; i < parametri.size(); ++i) {
        const QByteArray v = parametri[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    size_t n = 0;
    // Asking for the size in bytes makes SQLite produce the value, turning a number into text
    // first, so no column is skipped.
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            n += size_t(sqlite3_column_bytes(st, c));
    sqlite3_finalize(st);
    g_pozzo = g_pozzo + n;
    return double(t.nsecsElapsed()) / 1e6;
}

// Reads the clock without stopping it: a later call on the same timer gives the time since the
// same start.
double Ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void Riga(const char* caso, double finestra, double grezzo)
{
    std::printf("%-34s finestra %9.2f ms   sqlite3 %9.2f ms   rapporto %6.2f\n", caso, finestra, grezzo,
                grezzo > 0 ? finestra / grezzo : 0.0);
}

}   // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication, which picks its platform plugin while it is built; with
    // "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Uso: bench_da_contare FILE.db\n");
        return 1;
    }
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    sqlite3* db = nullptr;
    // The raw queries have a read-only connection of their own, apart from the one the windows
    // use.
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;

    // The connection is opened before the main window is built on the services. Locals are
    // destroyed in reverse order, so the platform and the services outlive the windows that use
    // them.
    PiattaformaSistema piattaforma(file.absolutePath());
    ServiziProva servizi(piattaforma, [](const RapportoErrore& r) { std::fprintf(stderr, "errore: %s\n", qPrintable(r.descrizione)); });
    servizi.principale.connessione().Apri(QStringLiteral("Provider=SQLite;Data Source=") + file.fileName(), file.absolutePath());
    FrmInventario principale(servizi.servizi());
    auto* lblAvanzamento = Controllo<QLabel>(&principale, "lblAvanzamento");

    using T = Tabella;
    const Dialetto sqlite(Dialetto::Tipo::Sqlite);
    // The raw page is as long as the model's own page, so both sides read the same number of rows.
    const int pagina = ModelloDaContare::RighePagina;
    // The raw counterpart of one refresh. With no filter it is three queries: totals over the
    // table, the counted products and the first page. With a filter it is two, and the pattern is
    // bound twice in each, after the leading 0 in the page query.
    auto grezzoApertura = [&](T t, const QString& filtro) {
        if (filtro.isEmpty())
            return Grezzo(db, QStringLiteral("SELECT COUNT(*), SUM(CAST(COALESCE(p.Giacenza, 0) AS float) * "
                                             "CAST(COALESCE(p.PrezzoAcquisto, 0) AS float)) FROM ")
                              + (t == T::Prodotti ? QStringLiteral("Prodotti") : QStringLiteral("ProdottiC")) + QStringLiteral(" p"))
                + Grezzo(db, DaContare::SqlContati(t)) + Grezzo(db, DaContare::SqlPagina(sqlite, t, false, pagina), {0});
        const QString m = DaContare::ModelloContiene(filtro);
        return Grezzo(db, DaContare::SqlRimasti(t, true), {m, m})
            + Grezzo(db, DaContare::SqlPagina(sqlite, t, true, pagina), {0, m, m});
    };

    QElapsedTimer t;
    for (int giro = 0; giro < 2; ++giro) {   // the first round warms the caches
        // The time covers building, showing and painting. repaint draws at once instead of leaving
        // it to the event loop, so the drawing is inside the measure. The window dies at the end
        // of the round, so the next round opens a new one.
        t.start();
        FrmDaContare finestra(servizi.principale.connessione(), servizi.segnalatore, false, &principale);
        auto* lvwDaContare = Controllo<QTableView>(&finestra, "lvwDaContare");
        finestra.show();
        lvwDaContare->repaint();
        const double apertura = Ms(t);
        auto* chkEliminati = Controllo<QCheckBox>(&finestra, "chkEliminati");
        auto* lblRiepilogo = Controllo<QLabel>(&finestra, "lblRiepilogo");
        auto* txtFiltro = Controllo<QLineEdit>(&finestra, "txtFiltro");
        const double aperturaGrezza = grezzoApertura(T::Prodotti, {});
        if (giro) {
            Riga("apertura (Prodotti)", apertura, aperturaGrezza);
            std::printf("  %s, %d righe lette\n", qPrintable(lblRiepilogo->text()),
                        finestra.modello()->rowCount());
        }

        // to the end of ten pages, one at a time as the scroll bar reaches the bottom
        t.start();
        // The events handled between two scrolls let the view lay out the rows just added; without
        // them the next scroll would aim at the old bottom.
        for (int i = 0; i < 10; ++i) {
            lvwDaContare->scrollToBottom();
            QApplication::processEvents();
        }
        lvwDaContare->repaint();
        const double scorri = Ms(t);
        if (giro)
            std::printf("  dieci pagine in fondo: %.2f ms, %d righe\n", scorri, finestra.modello()->rowCount());

        for (const QString& filtro : {QStringLiteral("pasta"), QStringLiteral("zzzz")}) {
            // With its signals blocked the field changes without telling the window, so the one
            // refresh timed is the explicit Aggiorna below.
            txtFiltro->blockSignals(true);
            txtFiltro->setText(filtro);
            txtFiltro->blockSignals(false);
            t.start();
            finestra.Aggiorna();
            lvwDaContare->repaint();
            const double filtrato = Ms(t);
            if (giro) {
                Riga(qPrintable(QStringLiteral("filtro \"%1\"").arg(filtro)), filtrato,
                     grezzoApertura(T::Prodotti, filtro));
                std::printf("  %s\n", qPrintable(lblRiepilogo->text()));
            }
        }
        // The filter is emptied silently before the clock starts, to match the empty filter of the
        // raw reading. The check box keeps its signals, because its change is what sets off the
        // refresh being timed.
        txtFiltro->blockSignals(true);
        txtFiltro->clear();
        txtFiltro->blockSignals(false);
        t.start();
        chkEliminati->setChecked(true);
        lvwDaContare->repaint();
        const double eliminati = Ms(t);
        if (giro)
            Riga("casella ProdottiC", eliminati, grezzoApertura(T::ProdottiC, {}));

        // the progress line of the main window
        t.start();
        principale.avanzamento().Aggiorna();
        // read on a thread of its own: the figure is until the line shows it
        while (lblAvanzamento->text() == QStringLiteral("Contati ..."))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const double avanzamento = Ms(t);
        if (giro) {
            // The progress line lists no products, so its raw side is the totals and the counted
            // products, without a page query.
            Riga("riga di avanzamento", avanzamento,
                 Grezzo(db, QStringLiteral("SELECT COUNT(*), SUM(CAST(COALESCE(p.Giacenza, 0) AS float) * "
                                           "CAST(COALESCE(p.PrezzoAcquisto, 0) AS float)) FROM Prodotti p"))
                     + Grezzo(db, DaContare::SqlContati(T::Prodotti)));
            std::printf("  %s\n", qPrintable(lblAvanzamento->text()));
        }
    }
    sqlite3_close(db);
    return 0;
}
