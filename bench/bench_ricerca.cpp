// bench_ricerca: the start of the window, the product search and the list of
// every product, measured in the real window with its painting, against the
// same database work done straight through the database's C API in the same
// run (sqlite3 with the program's LIKE; the ODBC API on the TDS server).
// Each figure is a median and a 95th percentile of many samples.
//
//   bench_ricerca FILE.db [samples, default 40] [scenarios: avvio,codice,descrizione,sorpasso,elenco]
//        (FILE.db from contamerce-database crea FILE.db --prodotti 1000000 ...)
//   The same scenarios on the TDS server when CONTAMERCE_TDS names one, on a
//   smaller database made there (the server loads rows slowly).
#include "banco.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/piattaforma.h"
#include "core/rapporto_errore.h"
#include "core/recordset.h"
#include "core/sqlite_like.h"
#include "ui/inventario/frm_inventario.h"
#include "lavori/lettura_avanzamento.h"
#include "ui/inventario/risultati_modello.h"
#include "staffetta.h"
#include "support/database_prova.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <malloc.h>
#include "core/odbc.h"
#include "support/servizi_prova.h"
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

volatile size_t g_pozzo = 0;   // keeps the raw reads from being optimised away

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Both figures are in milliseconds. They stay 0 when there were no samples, and Riga then prints a
// ratio of 0 instead of dividing.
struct Statistica {
    double mediana = 0, p95 = 0;
};

// Takes the samples by value because it sorts them, so the caller's vector keeps its order. The
// median is the element at size/2, the upper of the two middle ones when the count is even: with
// 40 samples it is index 20.
Statistica Calcola(std::vector<double> t)
{
    // Must come before the index arithmetic: size() - 1 is unsigned and would wrap round on an
    // empty vector.
    if (t.empty())
        return {};
    std::sort(t.begin(), t.end());
    // Nearest rank, turned into an index from 0. With 40 samples ceil(38) - 1 is 37, so two
    // samples lie above it. With 10 samples ceil(9.5) - 1 is 9, the largest sample, so a short
    // series reports its worst case here.
    const size_t i95 = std::min(t.size() - 1, size_t(std::ceil(0.95 * double(t.size()))) - 1);
    return {t[t.size() / 2], t[i95]};
}

// Resident memory of the whole process in kB, as the kernel reports it, not only the list's share.
// Callers must therefore take the difference of two readings. Without a VmRSS line, or without
// /proc, the answer is 0.
long RssKb()
{
    std::ifstream f("/proc/self/status");
    std::string riga;
    // substr(6) drops "VmRSS:"; std::stol then skips the blanks before the number and stops at the
    // unit after it.
    while (std::getline(f, riga))
        if (riga.rfind("VmRSS:", 0) == 0)
            return std::stol(riga.substr(6));
    return 0;
}

/// Bytes the heap has handed out and not had back: the main arena, the
/// threads' arenas and the blocks mapped on their own.
size_t HeapUsato()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

/// The same statements the window runs, read row by row through the
/// database's own C API: the floor of each figure.
class Grezzo {
public:
    // Virtual because the start scenario holds its reader as a std::unique_ptr<Grezzo>: without
    // it, deleting through the base would not close the derived class's connection.
    virtual ~Grezzo() = default;
    /// Reads every row, touching each value; returns the rows and adds the
    /// bytes of the values (an id as 8) to `byte`.
    virtual long Leggi(const QString& sql, const QVariantList& parametri, size_t* byte = nullptr) = 0;
};

// One read-only connection of its own, opened in the constructor and closed in the destructor. The
// start scenario relies on this: making a new object is how it measures the opening of the
// database.
class GrezzoSqlite : public Grezzo {
public:
    explicit GrezzoSqlite(const QString& file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        RegistraLikeSqlite(m_db);   // the program's LIKE: the same comparisons
    }
    ~GrezzoSqlite() override { sqlite3_close(m_db); }
    // Prepares, binds, steps and finalises at each call, so the cost of preparing the statement
    // belongs to the raw figure. Every parameter is bound as text, an id too; in a comparison
    // SQLite converts it when the column is declared numeric.
    long Leggi(const QString& sql, const QVariantList& parametri, size_t* byte) override
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        for (int i = 0; i < parametri.size(); ++i) {
            const QByteArray v = parametri[i].toString().toUtf8();
            // SQLite counts parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy the
            // bytes, which is needed because v is destroyed at the end of each turn, before the
            // first step reads them.
            sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        long n = 0;
        size_t lunghezza = 0;
        // each column read in the type of its first row's value, as a program
        // that knows its columns does: no type asked for at every value
        std::vector<bool> interi;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Filled once, on the first row, since the column types are those of values and not
            // known before a row has been read. A column whose first value is NULL is read as text
            // from then on.
            if (interi.empty())
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    interi.push_back(sqlite3_column_type(st, c) == SQLITE_INTEGER);
            for (int c = 0; c < int(interi.size()); ++c) {
                if (interi[size_t(c)]) {
                    lunghezza += 8;
                    g_pozzo = g_pozzo + size_t(sqlite3_column_int64(st, c));
                } else {
                    // Asked for before the byte count, so that sqlite3_column_bytes gives the
                    // length of the UTF-8 text just made. A NULL yields no text and a length of 0.
                    sqlite3_column_text(st, c);
                    lunghezza += size_t(sqlite3_column_bytes(st, c));
                }
            }
            ++n;
        }
        sqlite3_finalize(st);
        g_pozzo = g_pozzo + lunghezza;
        if (byte)
            *byte += lunghezza;
        return n;
    }

private:
    sqlite3* m_db = nullptr;
};

class GrezzoOdbc : public Grezzo {
public:
    explicit GrezzoOdbc(const QString& stringa)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        QByteArray s = stringa.toUtf8();
        SQLDriverConnectA(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(s.data()), SQL_NTS, nullptr, 0,
                          nullptr, SQL_DRIVER_NOPROMPT);
    }
    ~GrezzoOdbc() override
    {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    long Leggi(const QString& sql, const QVariantList& parametri, size_t* byte) override
    {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st);
        std::vector<QByteArray> valori;
        std::vector<SQLLEN> lunghezze(size_t(parametri.size()));
        for (const QVariant& p : parametri)
            valori.push_back(p.toString().toUtf8());
        for (size_t i = 0; i < valori.size(); ++i) {
            lunghezze[i] = SQLLEN(valori[i].size());
            SQLBindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                             SQLULEN(std::max<qsizetype>(1, valori[i].size())), 0, valori[i].data(),
                             SQLLEN(valori[i].size()), &lunghezze[i]);
        }
        QByteArray testo = sql.toUtf8();
        long n = 0;
        size_t lunghezza = 0;
        if (SQL_SUCCEEDED(SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(testo.data()), SQL_NTS))) {
            SQLSMALLINT colonne = 0;
            SQLNumResultCols(st, &colonne);
            char buffer[4096];
            while (SQL_SUCCEEDED(SQLFetch(st))) {
                for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(colonne); ++c) {
                    SQLLEN l = 0;
                    SQLGetData(st, c, SQL_C_CHAR, buffer, sizeof buffer, &l);
                    if (l > 0)
                        lunghezza += size_t(l);
                }
                ++n;
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        g_pozzo = g_pozzo + lunghezza;
        if (byte)
            *byte += lunghezza;
        return n;
    }

private:
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
};

/// Lets the window's thread run until `fatto`, then paints the window.
void Attendi(FrmInventario& f, const std::function<bool()>& fatto)
{
    // The condition is tested before any event is handled, so one that already holds ends the wait
    // at once. There is no time limit: `fatto` has to become true through events handled on this
    // thread.
    while (!fatto())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    // One more turn handles what was still queued when the condition became true. repaint() then
    // paints before it returns, so a clock read after Attendi includes the painting.
    QCoreApplication::processEvents();
    f.repaint();
}

/// Lets the window's own background work of its start (the progress line
/// reads every product) end, so that it lands in no sample.
void Assesta(FrmInventario& f)
{
    auto* lettura = f.findChild<LetturaAvanzamento*>();
    QElapsedTimer t;
    t.start();
    while (lettura && lettura->Occupata() && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    QCoreApplication::processEvents();
}

// Sends the press and the release straight to the widget. sendEvent returns only after the
// handlers have run, so work done inside the key's handler falls within the caller's clock. With
// key 0 the line edit goes by `testo`, which is how a letter is typed here.
void Tasto(QWidget* campo, int tasto, const QString& testo = {})
{
    for (QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(tipo, tasto, Qt::NoModifier, testo);
        QApplication::sendEvent(campo, &e);
    }
}

// Prints median and 95th percentile of both sides and the ratio of the medians: 12 ms in the
// window against 8 ms raw gives 1.50. The ratio is 0 when the raw median is 0.
void Riga(const char* caso, const Statistica& finestra, const Statistica& grezzo, const char* nota = "")
{
    std::printf("  %-40s finestra %8.2f / %8.2f ms   grezzo %8.2f / %8.2f ms   rapporto %5.2f  %s\n",
                caso, finestra.mediana, finestra.p95, grezzo.mediana, grezzo.p95,
                grezzo.mediana > 0 ? finestra.mediana / grezzo.mediana : 0.0, nota);
}

/// The warming samples left out of a figure, shown as they were.
void Scartati(const std::vector<double>& t)
{
    std::printf("      primi campioni, non contati:");
    for (double v : t)
        std::printf(" %.1f", v);
    std::printf(" ms\n");
}

// The times of one measure in milliseconds, window and raw side by side. The two vectors are
// reduced separately, so one may stay empty, as it does for the key's own time in the description
// scenario.
struct Campione {
    std::vector<double> finestra, grezzo;
};

/// Every scenario on one database, opened through term.ini as a station does.
void Scenari(const QString& stringa, const QString& cartella, Grezzo& grezzo, int campioni,
             const Dialetto& dialetto, const std::function<std::unique_ptr<Grezzo>()>& nuovoGrezzo,
             const QStringList& scelti)
{
    auto scelto = [&](const char* nome) { return scelti.isEmpty() || scelti.contains(QLatin1String(nome)); };
    PiattaformaBanco piattaforma(cartella);
    const QString colonne = QStringLiteral("SELECT IDProdotto, CodInterno, Descrizione FROM ");
    auto likeSu = [&](Grezzo& g, const QString& tabella, const QString& colonna, const QString& modello,
                      int limite = 0) {
        QVariantList p;
        const QString cond = dialetto.CondizioneLike(colonna, modello, p);
        const QString sql = (limite ? dialetto.SelectLimitato(limite) + QStringLiteral(" IDProdotto, CodInterno, Descrizione FROM ")
                                    : colonne)
            + tabella + QStringLiteral(" WHERE ") + cond + (limite ? dialetto.CodaLimite(limite) : QString());
        return g.Leggi(sql, p);
    };
    auto like = [&](const QString& tabella, const QString& colonna, const QString& modello, int limite = 0) {
        return likeSu(grezzo, tabella, colonna, modello, limite);
    };
    // a scan's statements: pass 1 finds nothing, pass 2 the barcode, then the
    // product with its counted total in one statement, as the detail reads them
    auto scansione = [&](Grezzo& g, const QString& barcode, const QString& id) {
        likeSu(g, QStringLiteral("Prodotti"), QStringLiteral("CodInterno"), barcode + QLatin1Char('%'));
        likeSu(g, QStringLiteral("Prodotti"), QStringLiteral("Barcode"), barcode);
        g.Leggi(QStringLiteral("SELECT p.*, c.IDInventarioReale, c.GiacenzaReale FROM Prodotti p "
                               "LEFT JOIN InventarioReale c ON c.IDProdottoTarvino = p.IDProdotto "
                               "AND COALESCE(c.IDProdottoEliminato, 0) = 0 WHERE p.IDProdotto = ?"),
                {id});
    };

    // --- start: window shown, list loaded, search ready -------------------------
    {
        ServiziProva scrittore(piattaforma, {});
        scrittore.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa);
    }
    if (scelto("avvio")) {
        // a barcode for each start's first scan, read before any of them
        QStringList barcode;
        {
            Connessione conn;
            conn.Apri(stringa, cartella);
            LeggiRighe(conn,
                       dialetto.SelectLimitato(campioni) + QStringLiteral(" Barcode FROM Prodotti WHERE Barcode IS NOT NULL")
                           + dialetto.CodaLimite(campioni),
                       {}, [&](const RigaLetta& r) { barcode << r.Testo(0); });
        }
        Campione c, scan;
        std::vector<double> stretto;
        const int giri = std::max(5, campioni / 4);
        for (int i = 0; i < giri + 1; ++i) {   // the first one warms the caches, not counted
            const QString b = barcode.value(i % std::max<qsizetype>(1, barcode.size()));
            QString id;
            QElapsedTimer t;
            t.start();
            {
                ServiziProva m(piattaforma, [](const RapportoErrore& r) {
                    std::fprintf(stderr, "errore all'avvio: %s\n", qPrintable(r.descrizione));
                });
                FrmInventario f(m.servizi());
                f.show();
                f.Form_Load();
                QCoreApplication::processEvents();
                f.repaint();
                if (i)
                    c.finestra.push_back(Ms(t));
                // the operator's first scan, half a second after the window is up
                auto* txtCodice = Controllo<QLineEdit>(&f, "txtCodice");
                auto* TxtCopieReali = Controllo<QLineEdit>(&f, "TxtCopieReali");
                QElapsedTimer pausa;
                pausa.start();
                while (pausa.elapsed() < 500)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
                Assesta(f);
                txtCodice->setFocus();
                txtCodice->setText(b);
                QCoreApplication::processEvents();
                t.start();
                Tasto(txtCodice, Qt::Key_Return, QStringLiteral("\r"));
                Attendi(f, [&] { return QApplication::focusWidget() == TxtCopieReali; });
                if (i)
                    scan.finestra.push_back(Ms(t));
                id = Controllo<QLineEdit>(&f, "TxtIdProdotto")->text();
            }
            // the same visible result: the counted rows in the list's order and
            // the reset's product 0, whose result list the window shows
            t.start();
            {
                std::unique_ptr<Grezzo> g = nuovoGrezzo();
                g->Leggi(QStringLiteral("SELECT * FROM InventarioReale ORDER BY IDInventarioReale"), {});
                if (i)
                    stretto.push_back(Ms(t));
                g->Leggi(colonne + QStringLiteral("Prodotti WHERE IDProdotto = 0"), {});
                if (i)
                    c.grezzo.push_back(Ms(t));
                t.start();
                scansione(*g, b, id);
                if (i)
                    scan.grezzo.push_back(Ms(t));
            }
        }
        const Statistica s = Calcola(c.finestra), g = Calcola(c.grezzo);
        Riga("avvio (finestra pronta)", s, g,
             s.mediana <= 1.5 * g.mediana
                 ? "(obiettivo <= 1,5x: sì; grezzo: apertura, righe contate, prodotto 0 dell'azzeramento)"
                 : "(obiettivo <= 1,5x: NO; grezzo: apertura, righe contate, prodotto 0 dell'azzeramento)");
        Riga("    grezzo senza il prodotto 0", s, Calcola(stretto));
        Riga("    prima scansione dopo l'avvio", Calcola(scan.finestra), Calcola(scan.grezzo),
             "(grezzo: la stessa sulla connessione appena aperta)");
    }

    ServiziProva servizi(piattaforma, [](const RapportoErrore& r) {
        std::fprintf(stderr, "errore: %s\n", qPrintable(r.descrizione));
    });
    FrmInventario f(servizi.servizi());
    f.show();
    f.Form_Load();
    QCoreApplication::processEvents();
    auto* CheckTipoRicerca = Controllo<QCheckBox>(&f, "CheckTipoRicerca");
    auto* ListProdotti = Controllo<QListView>(&f, "ListProdotti");
    auto* TxtCopieReali = Controllo<QLineEdit>(&f, "TxtCopieReali");
    auto* TxtIdProdotto = Controllo<QLineEdit>(&f, "TxtIdProdotto");
    auto* txtCodice = Controllo<QLineEdit>(&f, "txtCodice");
    auto* txtNome = Controllo<QLineEdit>(&f, "txtNome");

    // the window's own background start (the progress line's reading) ends first
    Assesta(f);

    // products to scan and words to type, taken from the data; the first few
    // of each scenario warm the server's and the window's caches (on the TDS
    // server a connection's first statement of each kind costs tens of ms more:
    // the first scan after a start is measured with the start) and are not counted
    const int riscaldamento = 3;
    struct Prodotto {
        QString barcode, descrizione;
    };
    std::vector<Prodotto> prodotti;
    {
        QStringList b, d;
        LeggiRighe(servizi.principale.connessione(),
                   dialetto.SelectLimitato((campioni + riscaldamento) * 40)
                       + QStringLiteral(" Barcode, Descrizione FROM Prodotti WHERE Barcode IS NOT NULL")
                       + dialetto.CodaLimite((campioni + riscaldamento) * 40),
                   {}, [&](const RigaLetta& r) {
                       b << r.Testo(0);
                       d << r.Testo(1).trimmed();
                   });
        for (qsizetype i = 0; i < b.size(); i += 40)
            prodotti.push_back({b[i], d[i]});
    }

    // --- scan: Enter on a barcode to the product shown, cursor in the quantity
    if (scelto("codice")) {
        Campione c;
        std::vector<double> scartati;
        for (size_t i = 0; i < prodotti.size(); ++i) {
            const Prodotto& p = prodotti[i];
            txtCodice->setFocus();
            txtCodice->setText(p.barcode);
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            Tasto(txtCodice, Qt::Key_Return, QStringLiteral("\r"));
            Attendi(f, [&] { return QApplication::focusWidget() == TxtCopieReali; });
            const double finestra = Ms(t);
            const QString id = TxtIdProdotto->text();
            t.start();
            scansione(grezzo, p.barcode, id);
            if (i < size_t(riscaldamento)) {
                scartati.push_back(finestra);
                continue;
            }
            c.finestra.push_back(finestra);
            c.grezzo.push_back(Ms(t));
        }
        const Statistica s = Calcola(c.finestra);
        Riga("barcode: Invio -> quantità", s, Calcola(c.grezzo),
             s.p95 <= 16 ? "(obiettivo p95 <= 16 ms: sì)" : "(obiettivo p95 <= 16 ms: NO)");
        Scartati(scartati);
    }

    // --- description keystrokes: the key itself, and the rows painted ----------
    auto descrizione = [&](const char* caso, bool contiene, const std::vector<QString>& testi) {
        Campione tasto, righe;
        CheckTipoRicerca->setChecked(contiene);
        txtNome->setFocus();
        for (size_t i = 0; i < testi.size(); ++i) {
            const QString& testo = testi[i];
            txtNome->setText(testo.chopped(1));
            f.AttendiRicerca();
            QCoreApplication::processEvents();
            QElapsedTimer t;
            t.start();
            Tasto(txtNome, 0, testo.right(1));   // the last letter typed
            txtNome->repaint();
            const double tastoMs = Ms(t);
            Attendi(f, [&] { return !f.pannelloRicerca().RicercaInCorso(); });
            ListProdotti->repaint();
            const double righeMs = Ms(t);
            const QString m = contiene ? QLatin1Char('%') + testo.trimmed() + QLatin1Char('%')
                                       : testo.trimmed() + QLatin1Char('%');
            t.start();
            const long n = like(QStringLiteral("Prodotti"), QStringLiteral("Descrizione"), m, 50);
            like(QStringLiteral("ProdottiC"), QStringLiteral("Descrizione"), m, int(std::max(1L, 50 - n)));
            if (i < size_t(riscaldamento))
                continue;
            tasto.finestra.push_back(tastoMs);
            righe.finestra.push_back(righeMs);
            righe.grezzo.push_back(Ms(t));
        }
        const Statistica k = Calcola(tasto.finestra);
        std::printf("  %-40s tasto    %8.2f / %8.2f ms   %s\n", caso, k.mediana, k.p95,
                    k.p95 <= 16 ? "(il tasto non aspetta: sì)" : "(il tasto non aspetta: NO)");
        Riga("    righe mostrate", Calcola(righe.finestra), Calcola(righe.grezzo));
        txtNome->clear();
        CheckTipoRicerca->setChecked(false);
    };
    if (scelto("descrizione")) {
        std::vector<QString> inizio, accento, parola, rara;
        for (size_t i = 0; i < prodotti.size(); ++i) {
            const QString& d = prodotti[i].descrizione;
            inizio.push_back(d.left(3 + int(i % 4)));
            // a word from the middle: "contains" with a common word
            const QStringList parole = d.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            parola.push_back(parole.value(int(parole.size() / 2), QStringLiteral("oro")).left(6));
            // a piece that names almost one product: "contains" with few matches
            rara.push_back(d.right(9));
            accento.push_back(QStringLiteral("È già pronto: lasagne").left(3 + int(i % 12)));
        }
        descrizione("descrizione inizia con (3-6 lettere)", false, inizio);
        descrizione("descrizione inizia con \"È...\"", false, accento);
        descrizione("descrizione contiene una parola", true, parola);
        descrizione("descrizione contiene (meno di 50 righe)", true, rara);
    }

    // --- a keystroke that overtakes a slow search --------------------------------
    if (scelto("sorpasso")) {
        Campione c;
        CheckTipoRicerca->setChecked(true);
        for (size_t i = 0; i < prodotti.size() && i < 10; ++i) {
            const QString d = prodotti[i].descrizione.right(9);
            txtNome->setText(d.chopped(1));   // slow, runs
            QElapsedTimer t;
            t.start();
            Tasto(txtNome, 0, d.right(1));
            Attendi(f, [&] { return !f.pannelloRicerca().RicercaInCorso(); });
            c.finestra.push_back(Ms(t));
            t.start();
            like(QStringLiteral("Prodotti"), QStringLiteral("Descrizione"), QLatin1Char('%') + d + QLatin1Char('%'), 50);
            c.grezzo.push_back(Ms(t));
        }
        Riga("tasto su una ricerca in corso", Calcola(c.finestra), Calcola(c.grezzo),
             "(la ricerca superata si ferma)");
        txtNome->clear();
        CheckTipoRicerca->setChecked(false);
    }

    // --- Enter on an empty code field: every product ---------------------------
    if (scelto("elenco")) {
        Campione primo, tutto;
        std::vector<double> rss, heap, scartati;
        long righe = 0;
        size_t byte = 0;
        // the first listings warm the allocator's arenas and the caches: not counted
        const int giri = std::max(10, campioni / 2);
        for (int i = 0; i < riscaldamento + giri; ++i) {
            f.ricerca().AzzeraRicerca();
            txtCodice->setFocus();
            Assesta(f);
            malloc_trim(0);   // the last list's memory back to the system: each listing as the first one
            const long prima = RssKb();
            const size_t heapPrima = HeapUsato();
            QElapsedTimer t;
            t.start();
            Tasto(txtCodice, Qt::Key_Return, QStringLiteral("\r"));
            QCoreApplication::processEvents();
            ListProdotti->repaint();
            const double schermata = Ms(t);
            Attendi(f, [&] { return !f.pannelloRicerca().RicercaInCorso(); });
            const double lista = Ms(t);
            const long kb = RssKb() - prima;
            const double mbHeap = (double(HeapUsato()) - double(heapPrima)) / 1048576.0;
            righe = f.risultati()->rowCount();
            t.start();
            byte = 0;
            grezzo.Leggi(colonne + QStringLiteral("Prodotti WHERE CodInterno LIKE '%'"), {}, &byte);
            const double letturaGrezza = Ms(t);
            t.start();
            grezzo.Leggi(dialetto.SelectLimitato(30) + QStringLiteral(" IDProdotto, CodInterno, Descrizione FROM Prodotti")
                             + dialetto.CodaLimite(30),
                         {});
            const double schermataGrezza = Ms(t);
            if (i < riscaldamento) {
                scartati.push_back(lista);
                continue;
            }
            primo.finestra.push_back(schermata);
            tutto.finestra.push_back(lista);
            tutto.grezzo.push_back(letturaGrezza);
            primo.grezzo.push_back(schermataGrezza);
            rss.push_back(double(kb) / 1024.0);
            heap.push_back(mbHeap);
        }
        const Statistica p = Calcola(primo.finestra);
        Riga("codice vuoto: prima schermata", p, Calcola(primo.grezzo),
             p.mediana < 50 ? "(obiettivo < 50 ms: sì)" : "(obiettivo < 50 ms: NO)");
        const Statistica s = Calcola(tutto.finestra), g = Calcola(tutto.grezzo);
        Riga("codice vuoto: tutti i prodotti", s, g,
             s.mediana <= 1.5 * g.mediana ? "(obiettivo <= 1,5x: sì)" : "(obiettivo <= 1,5x: NO)");
        Scartati(scartati);
        // The memory the list holds, list in place: what the heap has in use
        // more (steady whatever pages the allocator reuses, which decide the
        // resident size's growth on a small list) and that growth; the larger
        // of their medians over the listings is the figure.
        const double mb = double(byte) / 1048576.0, h = Calcola(heap).mediana, r = Calcola(rss).mediana;
        const double m = std::max(h, r);
        std::printf("  %ld righe; memoria della lista %+.1f MB in uso, %+.1f MB residente; righe grezze %.1f MB,"
                    " rapporto %.2f %s\n",
                    righe, h, r, mb, mb > 0 ? m / mb : 0.0,
                    m <= 1.5 * mb ? "(obiettivo <= 1,5x: sì)" : "(obiettivo <= 1,5x: NO)");
        QElapsedTimer t;
        t.start();
        ListProdotti->scrollToBottom();
        ListProdotti->repaint();
        std::printf("  in fondo alla lista: %.2f ms\n", Ms(t));
        f.ricerca().AzzeraRicerca();
    }
}

/// What one start and a few scans send to the TDS server, counted by a relay
/// in front of it (not timed: the relay's own hops stay out of the figures).
void ContaRichieste(const QString& stringa, Staffetta& staffetta, const std::vector<QString>& barcode)
{
    QTemporaryDir cartella;
    PiattaformaBanco piattaforma(cartella.path());
    {
        ServiziProva scrittore(piattaforma, {});
        scrittore.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa);
    }
    ServiziProva m(piattaforma, [](const RapportoErrore& r) {
        std::fprintf(stderr, "errore: %s\n", qPrintable(r.descrizione));
    });
    const Staffetta::Conti inizio = staffetta.Adesso();
    FrmInventario f(m.servizi());
    f.show();
    f.Form_Load();
    const Staffetta::Conti caricata = staffetta.Adesso() - inizio;
    QCoreApplication::processEvents();
    f.repaint();
    const Staffetta::Conti pronta = staffetta.Adesso() - inizio;
    // what the background threads open and read after it
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const Staffetta::Conti tutto = staffetta.Adesso() - inizio;
    // the background threads start their logins once Form_Load is over
    std::printf("  avvio, Form_Load: %ld accessi, %ld richieste, %ld / %ld byte inviati / ricevuti;"
                " finestra pronta: %ld accessi, %ld richieste; dopo 1,5 s: %ld accessi, %ld richieste\n",
                caricata.accessi, caricata.richieste, caricata.byteInviati, caricata.byteRicevuti, pronta.accessi,
                pronta.richieste, tutto.accessi, tutto.richieste);
    auto* txtCodice = Controllo<QLineEdit>(&f, "txtCodice");
    auto* TxtCopieReali = Controllo<QLineEdit>(&f, "TxtCopieReali");
    Staffetta::Conti scansioni;
    long n = 0;
    for (const QString& b : barcode) {
        txtCodice->setFocus();
        txtCodice->setText(b);
        QCoreApplication::processEvents();
        const Staffetta::Conti prima = staffetta.Adesso();
        Tasto(txtCodice, Qt::Key_Return, QStringLiteral("\r"));
        Attendi(f, [&] { return QApplication::focusWidget() == TxtCopieReali; });
        const Staffetta::Conti d = staffetta.Adesso() - prima;
        scansioni.richieste += d.richieste;
        scansioni.byteInviati += d.byteInviati;
        scansioni.byteRicevuti += d.byteRicevuti;
        ++n;
    }
    if (n)
        std::printf("  scansione: %.1f richieste (andata e ritorno), %ld / %ld byte inviati / ricevuti\n",
                    double(scansioni.richieste) / double(n), scansioni.byteInviati / n,
                    scansioni.byteRicevuti / n);
}

// Works on its own copy and takes out the PWD entry with its semicolon, in upper or lower case, so
// that the string can be printed: "UID=u;PWD=x;Port=1433" becomes "UID=u;Port=1433".
QString SenzaPassword(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("PWD=[^;]*;?"), QRegularExpression::CaseInsensitiveOption));
}

}   // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // each figure as soon as it is measured
    if (argc < 2) {
        std::fprintf(stderr, "Uso: bench_ricerca FILE.db [campioni] [avvio,codice,descrizione,sorpasso,elenco]\n");
        return 1;
    }
    const int campioni = argc > 2 ? std::max(10, std::atoi(argv[2])) : 40;
    const QStringList scelti = argc > 3 ? QString::fromLocal8Bit(argv[3]).split(QLatin1Char(','), Qt::SkipEmptyParts)
                                        : QStringList();
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    std::printf("mediana / 95o percentile di %d campioni; pittura compresa\n", campioni);
    {
        std::printf("SQLite (%s)\n", qPrintable(file.fileName()));
        QTemporaryDir cartella;
        GrezzoSqlite grezzo(file.absoluteFilePath());
        Scenari(
            QStringLiteral("Provider=SQLite;Data Source=") + file.absoluteFilePath(), cartella.path(),
            grezzo, campioni, Dialetto(Dialetto::Tipo::Sqlite), [&] {
                return std::make_unique<GrezzoSqlite>(file.absoluteFilePath());
            },
            scelti);
    }
    if (!StringaTds().isEmpty()) {
        const int prodotti = 20000;
        QTemporaryDir cartella;
        DatabaseProva db(Motore::Tds, cartella.path());
        {
            // the same generator's rows, copied from the SQLite file
            sqlite3* s = nullptr;
            sqlite3_open_v2(argv[1], &s, SQLITE_OPEN_READONLY, nullptr);
            auto copia = [&](const char* sql, QList<ProdottoProva>& dove) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(s, sql, -1, &st, nullptr);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    auto t = [&](int c) {
                        return sqlite3_column_type(st, c) == SQLITE_NULL
                            ? QVariant()
                            : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
                    };
                    auto n = [&](int c) {
                        return sqlite3_column_type(st, c) == SQLITE_NULL ? QVariant()
                                                                         : QVariant(sqlite3_column_double(st, c));
                    };
                    dove << ProdottoProva{sqlite3_column_int64(st, 0), t(1), t(2), t(3), n(4), n(5), n(6)};
                }
                sqlite3_finalize(st);
            };
            QList<ProdottoProva> p, e;
            const QByteArray lp = QStringLiteral("SELECT IDProdotto, CodInterno, Descrizione, Barcode, PrezzoPubblico,"
                                                 " PrezzoAcquisto, Giacenza FROM Prodotti ORDER BY IDProdotto LIMIT %1")
                                      .arg(prodotti)
                                      .toUtf8();
            copia(lp.constData(), p);
            copia("SELECT IDProdotto, CodInterno, Descrizione, Barcode, PrezzoPubblico, PrezzoAcquisto, Giacenza"
                  " FROM ProdottiC ORDER BY IDProdotto LIMIT 5000",
                  e);
            sqlite3_close(s);
            QList<ContatoProva> k;
            for (qsizetype i = 0; i < p.size(); i += 10) {
                ContatoProva c;
                c.descrizione = p[i].descrizione;
                // a counted row always holds a barcode and a code, empty when the product has none
                c.barcode = p[i].barcode.isNull() ? QVariant(QString()) : p[i].barcode;
                c.prezzoPubblico = 1.5;
                c.prezzoAcquisto = 1;
                c.giacenzaReale = 2;
                c.giacenzaStatistica = 3;
                c.idTarvino = p[i].id;
                c.codice = p[i].codice.isNull() ? QVariant(QString()) : p[i].codice;
                k << c;
            }
            QElapsedTimer t;
            t.start();
            db.Riempi(p, e, k);
            std::printf("TDS server (%s): %lld prodotti, %lld eliminati, %lld contati, caricati in %.0f s\n",
                        qPrintable(SenzaPassword(db.StringaOdbc())), qint64(p.size()), qint64(e.size()),
                        qint64(k.size()), Ms(t) / 1000.0);
        }
        GrezzoOdbc grezzo(db.StringaOdbc());
        Scenari(
            db.Stringa(), cartella.path(), grezzo, campioni, Dialetto(Dialetto::Tipo::SqlServer),
            [&] { return std::make_unique<GrezzoOdbc>(db.StringaOdbc()); }, scelti);
        const QRegularExpression porta(QStringLiteral("Port=(\\d+)"),
                                       QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = porta.match(db.StringaOdbc());
        Staffetta staffetta(m.hasMatch() ? m.captured(1).toInt() : 1433);
        if (m.hasMatch() && staffetta.Porta()
            && (scelti.isEmpty() || scelti.contains(QLatin1String("avvio")) || scelti.contains(QLatin1String("codice")))) {
            std::vector<QString> barcode;
            for (const QStringList& r :
                 db.Interroga(QStringLiteral("SELECT TOP 10 Barcode FROM Prodotti WHERE Barcode IS NOT NULL "
                                             "AND IDProdotto % 97 = 5")))
                barcode.push_back(r.value(0));
            QString s = db.StringaOdbc();
            s.replace(m.capturedStart(1), m.capturedLength(1), QString::number(staffetta.Porta()));
            ContaRichieste(s, staffetta, barcode);
        }
    } else {
        std::printf("TDS server: CONTAMERCE_TDS non impostata, saltato\n");
    }
    return 0;
}
