// The "Strumenti" menu through the real window: what is left to count, the
// blind count, the undo of the last count under two stations, the
// spreadsheet file, the tones.
#include "support/finestra_prova.h"
#include "support/piattaforma_prova.h"
#include "core/dialetto.h"
#include "core/tabelle.h"

#include "lavori/aggiornamento_lista.h"
#include "dati/da_contare.h"
#include "ui/inventario/frm_da_contare.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

namespace {

// The last three arguments are the book stock, the public price and the purchase price. The
// amounts the tests expect are stock times purchase price: 10 × 1,25 = 12,50 for A1, 4 × 2 = 8,00
// for B2, 2,5 × 4 = 10,00 for C3, 0 × 3 = 0,00 for D4 and 20 × 0,5 = 10,00 for E5, together 40,50.
// A change to a stock or a price here moves the totals written out in several tests.
QList<ProdottoProva> Prodotti()
{
    return {
        Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011"), 10, 2.5, 1.25),
        Articolo(2, QStringLiteral("B2"), QStringLiteral("Biscotti al cacao"), QStringLiteral("8000000000028"), 4, 2.5, 2),
        Articolo(3, QStringLiteral("C3"), QStringLiteral("Caffè d'orzo"), QStringLiteral("8000000000035"), 2.5, 2.5, 4),
        Articolo(4, QStringLiteral("D4"), QStringLiteral("Dado 100% vegetale"), QStringLiteral("8000000000042"), 0, 2.5, 3),
        Articolo(5, QStringLiteral("E5"), QStringLiteral("Pasta di semola"), QStringLiteral("8000000000059"), 20, 2.5, 0.5),
    };
}

// The ids start at 100, so they cannot be mistaken for those of Prodotti. X1 is worth 3 × 1 = 3,00
// and X2 1 × 2 = 2,00; neither amount enters the progress line, whose total is the 40,50 of
// Prodotti.
QList<ProdottoProva> Eliminati()
{
    return {
        Articolo(100, QStringLiteral("X1"), QStringLiteral("Vecchia pasta"), QStringLiteral("8005555555555"), 3, 2.5, 1),
        Articolo(101, QStringLiteral("X2"), QStringLiteral("Tè vecchio"), QStringLiteral("8005555555562"), 1, 2.5, 2),
    };
}

// Builds a row of InventarioReale as if it had been counted before the test began. The callers
// give one of idTarvino and idEliminato and leave the other at 0, which says which product list
// the row belongs to. The date keeps the default of ContatoProva unless the test sets it
// afterwards, as listaOrdinataEFiltrata does.
ContatoProva Contato(const QString& descrizione, const QString& barcode, double prezzoAcquisto, double reale,
                     double statistica, qint64 idTarvino, qint64 idEliminato, const QString& codice)
{
    ContatoProva c;
    c.descrizione = descrizione;
    c.barcode = barcode;
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = prezzoAcquisto;
    c.giacenzaReale = reale;
    c.giacenzaStatistica = statistica;
    c.idTarvino = idTarvino;
    c.idEliminato = idEliminato;
    c.codice = codice;
    return c;
}

/// Biscotti (Prodotti) and Vecchia pasta (ProdottiC) are counted already.
QList<ContatoProva> GiaContati()
{
    // One row from each product list, so that the tests can tell the two apart: B2 must be missing
    // from the list of Prodotti and X1 from that of the eliminated products, while the progress
    // line counts B2 alone.
    return {Contato(QStringLiteral("Biscotti al cacao"), QStringLiteral("8000000000028"), 2, 4, 4, 2, 0,
                    QStringLiteral("B2")),
            Contato(QStringLiteral("Vecchia pasta"), QStringLiteral("8005555555555"), 1, 3, 3, 0, 100,
                    QStringLiteral("X1"))};
}

// Reads the rows the model has loaded so far. With a list longer than a page the rest must be
// fetched first, as daContarePagine does, or the codes stop at the end of the first page.
QStringList Codici(FrmDaContare* d)
{
    QStringList c;
    for (int i = 0; i < d->modello()->rowCount(); ++i)
        c << d->modello()->ProdottoRiga(i).codice;
    return c;
}

/// Types into the filter and waits for the list that follows it.
void Filtra(FrmDaContare* d, const QString& testo)
{
    // The old text is selected first so that the new one replaces it; otherwise "d4" typed after
    // "PASTA" would filter by "PASTAd4". An empty text types nothing, hence the Delete key for
    // that case.
    Widget<QLineEdit>(d, "txtFiltro")->setFocus();
    Widget<QLineEdit>(d, "txtFiltro")->selectAll();
    if (testo.isEmpty())
        QTest::keyClick(Widget<QLineEdit>(d, "txtFiltro"), Qt::Key_Delete);
    else
        QTest::keyClicks(Widget<QLineEdit>(d, "txtFiltro"), testo);
    // the filter runs once typing pauses; a loaded machine may take longer
    QTest::qWait(300);
    // An inactive timer means the filter has been applied, so the caller can read the model at
    // once. The fixed wait before it covers the usual case, and this one a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!Widget<QTimer>(d, "ritardoFiltro")->isActive(), 10000);
}

void DoppioClic(FrmDaContare* d, int riga)
{
    // The checks in this helper leave the helper when they fail, not the test that called it. The
    // callers therefore look at the effect as well: the window closed, the product loaded or the
    // message shown.
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const QModelIndex i = d->modello()->index(riga, ModelloDaContare::Descrizione);
    // The row may lie outside the visible part, as row 0 does after daContarePagine has scrolled
    // to the bottom. Scrolling to it first puts the rectangle that follows inside the viewport,
    // where a click can reach it.
    Widget<QTableView>(d, "lvwDaContare")->scrollTo(i);
    const QRect r = Widget<QTableView>(d, "lvwDaContare")->visualRect(i);
    QVERIFY(r.isValid());
    // A plain click precedes the double click, as with a real mouse, so the view has already seen
    // a press on this item when the second event arrives. Both go to the viewport, whose
    // coordinates visualRect uses.
    QTest::mouseClick(Widget<QTableView>(d, "lvwDaContare")->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(Widget<QTableView>(d, "lvwDaContare")->viewport(), Qt::LeftButton, {}, r.center());
}

/// Runs `agisci` on the "Da contare" window that F3 opens; the window must be
/// closed by it.
void ConDaContare(FinestraProva& p, const std::function<void(FrmDaContare*)>& agisci)
{
    // Set inside the callback and checked after the key press. It turns a window that did not
    // open, or one of another type, into a failure; without it the checks in agisci would be
    // skipped and the test would pass.
    bool visto = false;
    RispondiModali risposte;
    risposte.suDialogo = [&](QWidget* w) {
        auto* d = qobject_cast<FrmDaContare*>(w);
        QVERIFY(d);
        visto = true;
        agisci(d);
        // Closes the window when agisci has left it open, as conteggioCieco does, or when a failed
        // check made agisci return early. Without this the modal window would stay up and the key
        // press would not return.
        if (d->isVisible())
            d->reject();
    };
    p.Tasto(Qt::Key_F3);
    QVERIFY(visto);
}

/// Answers each message box with Enter, noting its text and default button.
struct InvioSulleDomande {
    // The texts and default buttons are kept in the order the boxes appeared, so a test can check
    // a question and the message after it. An instance answers for as long as it lives, which is
    // why the tests give it a block of its own around the F4 presses.
    QStringList testi;
    QList<QMessageBox::StandardButton> predefiniti;
    QList<QMessageBox::StandardButton> risposte;   // a button to click instead of Enter, in order
    QTimer timer;
    InvioSulleDomande()
    {
        // A message box blocks the code that opened it in a nested event loop, so the answer has
        // to come from a timer that keeps running there. The callback holds the address of this
        // object; the timer is a member, so the calls stop when the object is destroyed.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no message box on screen yet, the tick does nothing and the next one looks
            // again.
            if (!box || !box->isVisible())
                return;
            // Text and default button are read before the answer, since the answer closes the box.
            // A box without a default button is noted as NoButton, so the two lists keep the same
            // length.
            testi << box->text();
            predefiniti << (box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton);
            // The prepared answers are used up first, one for each box; after that Enter is
            // pressed, which also proves that the default button does what the operator expects. A
            // prepared button must exist in the box, because the result of button() is used
            // directly.
            if (!risposte.isEmpty())
                box->button(risposte.takeFirst())->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
        });
        timer.start();
    }
};

}   // namespace

// Qt Test runs the slots in the order declared, and a slot with a _data companion once for each
// row that MotoriProva adds. The slots without one use SQLite. No state is shared: a test creates
// its own folder and database, and the windows are declared after these so that they are destroyed
// before them.
class TestStrumenti : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void daContare_data() { MotoriProva(); }
    void daContare();
    void daContareSparito_data() { MotoriProva(); }
    void daContareSparito();
    void daContarePagine();
    void pianoDaContare();
    void conteggioCieco_data() { MotoriProva(); }
    void conteggioCieco();
    void annullaDuePostazioni_data() { MotoriProva(); }
    void annullaDuePostazioni();
    void annullaSoloUnaVolta();
    void avanzamentoDaAltrePostazioni_data() { MotoriProva(); }
    void avanzamentoDaAltrePostazioni();
    void foglioDiCalcolo_data() { MotoriProva(); }
    void foglioDiCalcolo();
    void foglioNonScrivibile();
    void suoni();
    void listaOrdinataEFiltrata();
};

// Follows a product from the list to its saved count, twice: an eliminated one chosen by double
// click and one of Prodotti chosen with Enter. A third opening ends without a choice. The steps
// build on each other, since a count saved in one changes the list and the progress expected in
// the next.
void TestStrumenti::daContare()
{
    PiattaformaProva cartella;
    DatabaseProva db(MotoreCorrente(), cartella.CartellaProgramma());
    db.Riempi(Prodotti(), Eliminati(), GiaContati());
    FinestraProva p(db.Stringa());
    // B2 is the one counted product of the five: 4 × 2 = 8,00 out of 40,50. Vecchia pasta is
    // counted too, but belongs to the eliminated products and is left out of both figures. The
    // check retries because the line may be filled in after the window opens.
    QTRY_COMPARE(p.Widget<QLabel>("lblAvanzamento")->text(),
                 QStringLiteral("Contati 1 di 5 prodotti (8,00 € di 40,50 €)"));
    QVERIFY(p.f().statusBar()->isVisible());

    ConDaContare(p, [&](FrmDaContare* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("Da contare"));
        QCOMPARE(Codici(d), (QStringList{"A1", "C3", "D4", "E5"}));
        // What is left is the whole less the counted part: 40,50 − 8,00 = 32,50. D4 has no stock
        // and adds no value, yet it is still a product to count.
        QCOMPARE(Widget<QLabel>(d, "lblRiepilogo")->text(),
                 QStringLiteral("Da contare: 4 prodotti, valore 32,50 €"));
        const QModelIndex c3 = d->modello()->index(1, 0);
        QCOMPARE(d->modello()->data(c3.siblingAtColumn(ModelloDaContare::Barcode)).toString(),
                 QStringLiteral("8000000000035"));
        QCOMPARE(d->modello()->data(c3.siblingAtColumn(ModelloDaContare::Descrizione)).toString(),
                 QStringLiteral("Caffè d'orzo"));
        QCOMPARE(d->modello()->data(c3.siblingAtColumn(ModelloDaContare::Giacenza)).toString(), QStringLiteral("2,5"));
        // 2,5 × 4, the stock times the purchase price; the public price of 2,50 would give 6,25.
        QCOMPARE(d->modello()->data(c3.siblingAtColumn(ModelloDaContare::Valore)).toString(),
                 QStringLiteral("10,00 €"));

        Filtra(d, QStringLiteral("PASTA"));   // by description, any letter case
        QCOMPARE(Codici(d), QStringList{"E5"});
        QCOMPARE(Widget<QLabel>(d, "lblRiepilogo")->text(),
                 QStringLiteral("Da contare: 1 prodotto, valore 10,00 €"));
        Filtra(d, QStringLiteral("d4"));   // by code
        QCOMPARE(Codici(d), QStringList{"D4"});
        // Taken as a wildcard, the underscore would stand for one character and the filter would
        // find C3 ("or"), D4 ("o ") and E5 ("ol"). An empty list proves it was escaped.
        Filtra(d, QStringLiteral("o_"));   // a wildcard is a plain character here
        QCOMPARE(Codici(d), QStringList{});
        QCOMPARE(Widget<QLabel>(d, "lblRiepilogo")->text(),
                 QStringLiteral("Da contare: 0 prodotti, valore 0,00 €"));
        if (db.motore() != Motore::OdbcSqlite) {   // SQLite's own LIKE there, without [x]
            Filtra(d, QStringLiteral("100%"));
            QCOMPARE(Codici(d), QStringList{"D4"});
        }
        // The filter must be emptied before the tick box is used, or its last text would still
        // apply to the eliminated products and hide X2.
        Filtra(d, QString());

        // Switches the list to the eliminated products. X1 is already counted, so X2 alone is
        // left. The new list is read without a wait, because the filter's delay concerns typing.
        Widget<QCheckBox>(d, "chkEliminati")->click();
        QCOMPARE(Codici(d), QStringList{"X2"});
        QCOMPARE(Widget<QLabel>(d, "lblRiepilogo")->text(),
                 QStringLiteral("Da contare: 1 prodotto, valore 2,00 €"));
        DoppioClic(d, 0);
        QVERIFY(!d->isVisible());
    });
    // the eliminated product is loaded, ready for its quantity
    QCOMPARE(p.Widget<QLineEdit>("txtProdeliminto")->text(), QStringLiteral("101"));
    // The two id fields exclude each other: an eliminated product fills its own and leaves 0 here.
    // The save that follows relies on it to store the row under IDProdottoEliminato.
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("0"));
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Tè vecchio"));
    QCOMPARE(p.f().focusWidget(), p.Widget<QLineEdit>("TxtCopieReali"));
    p.Quantita(QStringLiteral("2"));
    QCOMPARE(db.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoEliminato = 101")),
             QStringLiteral("2"));

    // The window opens on Prodotti again, not on the list chosen last time. The four codes are
    // unchanged because the count just saved was of an eliminated product.
    ConDaContare(p, [&](FrmDaContare* d) {
        QCOMPARE(Codici(d), (QStringList{"A1", "C3", "D4", "E5"}));
        Widget<QTableView>(d, "lvwDaContare")->setFocus();
        // Enter acts on the current row, so one has to be set; row 0 is A1, the product with id 1.
        Widget<QTableView>(d, "lvwDaContare")->setCurrentIndex(d->modello()->index(0, 0));
        // Enter chooses as a double click does
        QTest::keyClick(Widget<QTableView>(d, "lvwDaContare"), Qt::Key_Return);
        QVERIFY(!d->isVisible());
    });
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
    p.Quantita(QStringLiteral("3"));
    // Progress is measured on the book stock, not on the quantity found. A1 adds 10 × 1,25 = 12,50
    // to the 8,00 of before, although 3 pieces were counted, which would be worth 3,75.
    QTRY_COMPARE(p.Widget<QLabel>("lblAvanzamento")->text(),
                 QStringLiteral("Contati 2 di 5 prodotti (20,50 € di 40,50 €)"));

    // closing without a choice loads nothing
    ConDaContare(p, [&](FrmDaContare* d) {
        QCOMPARE(Codici(d), (QStringList{"C3", "D4", "E5"}));
        Widget<QPushButton>(d, "cmdChiudi")->click();
    });
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QString());
    QVERIFY(p.errori.isEmpty());
}

// Uses its own RispondiModali instead of ConDaContare, because it needs the record of the windows
// after the key press: the message about the missing product comes once the list has been
// answered.
void TestStrumenti::daContareSparito()
{
    // a product deleted by another station after the list was read
    PiattaformaProva cartella;
    DatabaseProva db(MotoreCorrente(), cartella.CartellaProgramma());
    db.Riempi(Prodotti(), Eliminati(), GiaContati());
    FinestraProva p(db.Stringa());
    RispondiModali risposte;
    risposte.suDialogo = [&](QWidget* w) {
        auto* d = qobject_cast<FrmDaContare*>(w);
        QVERIFY(d);
        QCOMPARE(Codici(d), (QStringList{"A1", "C3", "D4", "E5"}));
        // Deleted directly in the database while the list is open, so row 1 of the model still
        // shows C3. The double click then chooses a product that can no longer be read.
        db.Esegui(QStringLiteral("DELETE FROM Prodotti WHERE IDProdotto = 3"));
        DoppioClic(d, 1);
    };
    p.Tasto(Qt::Key_F3);
    // The first entry is the list itself, the second the message that follows the failed choice.
    QCOMPARE(risposte.visti.size(), 2);
    QCOMPARE(risposte.visti[1].testo, QStringLiteral("Il prodotto \"Caffè d'orzo\" non si può caricare dall'elenco: "
                                                     "cercalo per barcode o per codice."));
    // nothing a quantity could go to, the code field ready for a scan
    QVERIFY(!p.f().sessione().Prodotto());
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QString());
    QCOMPARE(p.f().risultati()->rowCount(), 0);
    QCOMPARE(p.f().focusWidget(), p.Widget<QLineEdit>("txtCodice"));
    QVERIFY(p.errori.isEmpty());
}

void TestStrumenti::daContarePagine()
{
    // More products than a page: the rest come as the list scrolls.
    QList<ProdottoProva> molti;
    // Codes are padded to four digits so that their text order is the numeric one, and barcodes to
    // thirteen characters in all. Stock and purchase price are both 1, so the total value equals
    // the number of products.
    for (int i = 1; i <= 450; ++i)
        molti << Articolo(i, QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Prodotto %1").arg(i),
                          QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0')), 1, 2.5, 1);
    PiattaformaProva cartella;
    DatabaseProva db(Motore::Sqlite, cartella.CartellaProgramma());
    // The counted row has no barcode, so product 7 has to be recognised by its id. That leaves 450
    // − 1 = 449 products.
    db.Riempi(molti, {}, {Contato(QStringLiteral("Prodotto 7"), QString(), 1, 1, 1, 7, 0, QStringLiteral("P0007"))});
    FinestraProva p(db.Stringa());
    ConDaContare(p, [&](FrmDaContare* d) {
        QCOMPARE(Widget<QLabel>(d, "lblRiepilogo")->text(),
                 QStringLiteral("Da contare: 449 prodotti, valore 449,00 €"));
        // The summary above already speaks of 449 products while the model holds a single page:
        // the totals cannot come from the loaded rows.
        QCOMPARE(d->modello()->rowCount(), ModelloDaContare::RighePagina);
        QVERIFY(d->modello()->canFetchMore({}));
        // Scrolling to the end makes the view ask the model for the next page. The limit of ten
        // rounds ends the loop if the model kept announcing more rows, and the row count after it
        // then fails.
        for (int i = 0; i < 10 && d->modello()->canFetchMore({}); ++i) {
            Widget<QTableView>(d, "lvwDaContare")->scrollToBottom();
            QTest::qWait(50);
        }
        QCOMPARE(d->modello()->rowCount(), 449);
        QVERIFY(!d->modello()->canFetchMore({}));
        QStringList codici = Codici(d);
        QVERIFY(!codici.contains(QStringLiteral("P0007")));
        QCOMPARE(codici.last(), QStringLiteral("P0450"));
        // removeDuplicates returns how many entries it removed. Zero means that no product appears
        // at the end of one page and again at the start of the next.
        QCOMPARE(codici.removeDuplicates(), 0);
        DoppioClic(d, 0);
    });
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
}

// Checks how SQLite would run the queries of the list, not what they return. A query that reads
// all the counted rows for each product gives the same result on five products, and shows its cost
// only on a large table.
void TestStrumenti::pianoDaContare()
{
    PiattaformaProva cartella;
    const QString file = cartella.Percorso(QStringLiteral("piano.db"));
    CreaDatabaseProva(file, Prodotti(), Eliminati(), GiaContati());
    const Dialetto sqlite(Dialetto::Tipo::Sqlite);
    using T = Tabella;
    struct Caso {
        QString sql;
        QString indice;
    };
    for (T t : {T::Prodotti, T::ProdottiC}) {
        // The counted rows point to Prodotti and to ProdottiC through different columns, each with
        // its own index; the query for one table must not use the index of the other.
        const QString indice = t == T::Prodotti ? QStringLiteral("IX_InventarioReale_Tarvino")
                                                : QStringLiteral("IX_InventarioReale_Eliminato");
        for (const QString& sql : {DaContare::SqlPagina(sqlite, t, false, 200), DaContare::SqlPagina(sqlite, t, true, 200),
                                   DaContare::SqlRimasti(t, true), DaContare::SqlContati(t)}) {
            QStringList piano;
            // The last column of EXPLAIN QUERY PLAN is the readable description of the step, such
            // as SEARCH or SCAN with the index used.
            for (const QStringList& r : InterrogaSqlite(file, QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
                piano << r.last();
            const QString testo = piano.join(QLatin1Char('\n'));
            // per product: a seek in the counted rows' index; a list read once at most
            QVERIFY2(testo.contains(indice), qPrintable(sql + QLatin1Char('\n') + testo));
            // A step on the counted rows must be a SEARCH, that is a seek by key. A SCAN is
            // accepted where the query uses IN (SELECT …), because there the list is read once and
            // then looked up.
            for (const QString& passo : piano)
                if (passo.contains(QLatin1String("InventarioReale")) || passo.startsWith(QLatin1String("SCAN i")))
                    QVERIFY2(passo.startsWith(QLatin1String("SEARCH")) || sql.contains(QLatin1String(" IN (SELECT")),
                             qPrintable(sql + QLatin1Char('\n') + testo));
            // LIST SUBQUERY is the form SQLite evaluates once. A CORRELATED one would run again
            // for each product and lose the advantage that excuses the scan.
            if (sql.contains(QLatin1String(" IN (SELECT")))
                QVERIFY2(testo.contains(QLatin1String("LIST SUBQUERY")) && !testo.contains(QLatin1String("CORRELATED")),
                         qPrintable(testo));
            // A following page starts after the last key already shown. With a seek on the primary
            // key its cost does not grow with the number of pages read before it.
            if (sql.contains(QLatin1String("p.IDProdotto > ?")))
                QVERIFY2(testo.contains(QLatin1String("SEARCH p USING INTEGER PRIMARY KEY")), qPrintable(testo));
        }
    }
}

void TestStrumenti::conteggioCieco()
{
    PiattaformaProva cartella;
    DatabaseProva db(MotoreCorrente(), cartella.CartellaProgramma());
    db.Riempi(Prodotti(), Eliminati(), GiaContati());
    // The last argument holds the window back until Avvia, because the parameter has to be in
    // place before the program starts.
    FinestraProva p(db.Stringa(), {}, false);
    // set as an administrator sets it
    const QString strumento = ProgrammaProgetto(QStringLiteral("contamerce-parametri"));
    // Runs the separate parameters program on the folder of this window, so the test also covers
    // what that program writes and how the main one reads it. An exit code other than 0 stops the
    // test here.
    QCOMPARE(QProcess::execute(strumento, {QStringLiteral("--cartella"), p.piattaforma.CartellaProgramma(), QStringLiteral("scrivi"), QStringLiteral("ConteggioCieco"), QStringLiteral("1")}),
             0);
    p.Avvia();

    FrmInventario& f = p.f();
    QVERIFY(f.ConteggioCieco());
    // The labels are checked along with their fields: a caption left alone would still hint at the
    // hidden figure. The quantity actually counted stays visible.
    for (const char* nome : {"Label34", "txtQta", "Label1", "TxtTotStatistico", "Label3", "TxtDiff"})
        QVERIFY2(!Widget<QWidget>(&f, nome)->isVisible(), nome);
    QVERIFY(Widget<QLabel>(&f, "lblConteggioCieco")->isVisible());
    QCOMPARE(Widget<QLabel>(&f, "lblConteggioCieco")->text(), QStringLiteral("Conteggio cieco"));
    // The notice takes the place of the hidden Label1, so the two must share the same corner. The
    // sizes may differ and are not compared.
    QCOMPARE(Twips::Geometria(Widget<QLabel>(&f, "lblConteggioCieco")).topLeft(),
             Twips::Geometria(Widget<QLabel>(&f, "Label1")).topLeft());
    QVERIFY(Widget<QLineEdit>(&f, "TxtTotReale")->isVisible());
    QVERIFY(Widget<VistaConteggi>(&f, "lvwProdotti")->isColumnHidden(ModelloInventario::QtaTarvino));
    QVERIFY(!Widget<VistaConteggi>(&f, "lvwProdotti")->isColumnHidden(ModelloInventario::QtaReale));
    // The same line as in daContare, without the amounts: they derive from the book stock and
    // would give it away.
    QTRY_COMPARE(Widget<QLabel>(&f, "lblAvanzamento")->text(), QStringLiteral("Contati 1 di 5 prodotti"));

    // the save still stores the book stock it does not show
    p.Conta(QStringLiteral("8000000000035"), QStringLiteral("3"));
    // Hiding concerns the window alone: the row still carries the 2,5 of book stock next to the 3
    // counted. The value comes straight from the database, hence the decimal point instead of the
    // comma.
    QCOMPARE(db.Interroga(QStringLiteral("SELECT GiacenzaReale, GiacenzaStatistica FROM InventarioReale "
                                         "WHERE IDProdottoTarvino = 3")),
             (QList<QStringList>{{"3", "2.5"}}));
    QTRY_COMPARE(Widget<QLabel>(&f, "lblAvanzamento")->text(), QStringLiteral("Contati 2 di 5 prodotti"));

    ConDaContare(p, [&](FrmDaContare* d) {
        QVERIFY(Widget<QTableView>(d, "lvwDaContare")->isColumnHidden(ModelloDaContare::Giacenza));
        QVERIFY(Widget<QTableView>(d, "lvwDaContare")->isColumnHidden(ModelloDaContare::Valore));
        // After B2 and C3 the products left are A1, D4 and E5. Their value is omitted for the same
        // reason as in the progress line.
        QCOMPARE(Widget<QLabel>(d, "lblRiepilogo")->text(), QStringLiteral("Da contare: 3 prodotti"));
    });
    QVERIFY(p.errori.isEmpty());
}

// Two windows on one database stand for two stations. Undo subtracts a station's own last quantity
// from the current total instead of restoring an earlier one, so the other station's additions
// survive. The row is removed only if that count created it and nobody has added to it since.
void TestStrumenti::annullaDuePostazioni()
{
    PiattaformaProva cartella;
    DatabaseProva db(MotoreCorrente(), cartella.CartellaProgramma());
    db.Riempi(Prodotti(), Eliminati());
    FinestraProva a(db.Stringa());
    FinestraProva b(db.Stringa());
    // Returns the rows as a list, so a missing row (an empty list) can be told from a row whose
    // total is 0.
    auto totale = [&](int id) {
        return db.Interroga(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = %1")
                                .arg(id));
    };

    // a new row that another station added to in between: only a's count goes
    a.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("2"));
    {
        InvioSulleDomande domande;
        a.Tasto(Qt::Key_F4);
        QCOMPARE(domande.testi, QStringList{QStringLiteral("Annullare l'ultimo conteggio?\n\nAcqua naturale: 3")});
        QCOMPARE(domande.predefiniti, QList<QMessageBox::StandardButton>{QMessageBox::Yes});
    }
    // The total had reached 3 + 2 = 5, and taking back the 3 of a leaves 2. Restoring what a had
    // seen before its count would have deleted the row and lost the 2 of b.
    QCOMPARE(totale(1), (QList<QStringList>{{"2"}}));
    // The last two fields are the total after the undo, 2, and the quantity taken back with its
    // sign, -3.
    QCOMPARE(a.RigheLog().last(),
             RigaLog("Annulla", "1", "Acqua naturale", "1", "0", "8000000000011", "A1", "2", "-3"));
    QCOMPARE(a.lista().rowCount(), 1);
    QCOMPARE(a.lista().Testo(0, ModelloInventario::QtaReale), QStringLiteral("2"));

    // b's own addition taken back: the row stays, with nothing counted
    {
        InvioSulleDomande domande;
        b.Tasto(Qt::Key_F4);
    }
    // 2 − 2 = 0, but the row was created by a: b had added to it, so its undo may not remove it.
    QCOMPARE(totale(1), (QList<QStringList>{{"0"}}));

    // a new row nobody touched since: removed
    a.Conta(QStringLiteral("8000000000035"), QStringLiteral("2,5"));
    b.Conta(QStringLiteral("8000000000059"), QStringLiteral("1"));   // another product meanwhile
    {
        InvioSulleDomande domande;
        a.Tasto(Qt::Key_F4);
    }
    QCOMPARE(totale(3), QList<QStringList>{});
    QCOMPARE(totale(5), (QList<QStringList>{{"1"}}));
    QCOMPARE(a.RigheLog().last(),
             RigaLog("Annulla", "2", "Caffè d''orzo", "3", "0", "8000000000035", "C3", "0", "-2,5"));
    QCOMPARE(a.lista().rowCount(), 2);   // reloaded: b's row is there
    // The row of product 1 still exists with a total of 0 and counts as counted, so the value is
    // 12,50 for A1 plus 10,00 for E5.
    QTRY_COMPARE(a.Widget<QLabel>("lblAvanzamento")->text(),
                 QStringLiteral("Contati 2 di 5 prodotti (22,50 € di 40,50 €)"));

    // a row another station deleted meanwhile: nothing to take back
    b.Conta(QStringLiteral("8000000000042"), QStringLiteral("4"));
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDProdottoTarvino = 4"));
    // Taken before the undo, because one that finds no row must leave the log as it was.
    const qsizetype righeLog = b.RigheLog().size();
    {
        InvioSulleDomande domande;
        b.Tasto(Qt::Key_F4);
        // The question still comes first, since the missing row is discovered when the undo is
        // carried out; the second box reports it.
        QCOMPARE(domande.testi.size(), 2);
        QCOMPARE(domande.testi.last(), QStringLiteral("La riga dell'ultimo conteggio non c'è più: nulla da annullare."));
    }
    QCOMPARE(totale(4), QList<QStringList>{});
    QCOMPARE(b.RigheLog().size(), righeLog);
    QVERIFY(a.errori.isEmpty());
    QVERIFY(b.errori.isEmpty());
}

// The progress line follows the rows the comparison of the list brings from
// other stations: a product counted there is one more here, one whose row
// went is one less.
void TestStrumenti::avanzamentoDaAltrePostazioni()
{
    PiattaformaProva cartella;
    DatabaseProva db(MotoreCorrente(), cartella.CartellaProgramma());
    db.Riempi(Prodotti(), Eliminati(), GiaContati());
    FinestraProva a(db.Stringa());
    FinestraProva b(db.Stringa());
    auto* riga = a.Widget<QLabel>("lblAvanzamento");
    QTRY_COMPARE(riga->text(), QStringLiteral("Contati 1 di 5 prodotti (8,00 € di 40,50 €)"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));   // the same product again: no more
    a.f().controlloLista().RichiediAggiornamento();
    QTRY_COMPARE(a.lista().rowCount(), 3);
    // The product adds its 12,50 once, whatever the number of counts: 8,00 + 12,50 = 20,50. Adding
    // it for both saves of b would give 33,00 and three products.
    QTRY_COMPARE(riga->text(), QStringLiteral("Contati 2 di 5 prodotti (20,50 € di 40,50 €)"));
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDProdottoTarvino = 1"));
    // a deletion shows at the next comparison of the whole table: asked for now
    a.f().controlloLista().aggiornamento()->CompletaSubito();
    a.f().controlloLista().RichiediAggiornamento();
    QTRY_COMPARE(a.lista().rowCount(), 2);
    QTRY_COMPARE(riga->text(), QStringLiteral("Contati 1 di 5 prodotti (8,00 € di 40,50 €)"));
    QVERIFY(a.errori.isEmpty());
    QVERIFY(b.errori.isEmpty());
}

void TestStrumenti::annullaSoloUnaVolta()
{
    PiattaformaProva cartella;
    DatabaseProva db(Motore::Sqlite, cartella.CartellaProgramma());
    db.Riempi(Prodotti(), Eliminati(), GiaContati());
    FinestraProva p(db.Stringa());
    // The whole table in key order, so that comparing it with the copy taken at the start also
    // reveals a change to a row the undo had no business with.
    auto tabella = [&] {
        return db.Interroga(QStringLiteral("SELECT IDProdottoTarvino, IDProdottoEliminato, GiacenzaReale "
                                           "FROM InventarioReale ORDER BY IDInventarioReale"));
    };
    const QList<QStringList> prima = tabella();

    {
        InvioSulleDomande domande;   // nothing saved yet
        p.Tasto(Qt::Key_F4);
        QCOMPARE(domande.testi, QStringList{QStringLiteral("Nessun conteggio da annullare.")});
    }
    p.Conta(QStringLiteral("8000000000028"), QStringLiteral("5"));   // onto a row counted before
    {
        InvioSulleDomande domande;
        // Enter would confirm, since Yes is the default; a click on No is needed to show that a
        // refusal leaves the count in place.
        domande.risposte = {QMessageBox::No};
        p.Tasto(Qt::Key_F4);
        QCOMPARE(domande.testi.size(), 1);
    }
    // 4 counted before plus 5 now. The refused undo is still available to the next F4, which
    // brings the row back to 4.
    QCOMPARE(tabella().first(), (QStringList{"2", "0", "9"}));
    {
        InvioSulleDomande domande;
        p.Tasto(Qt::Key_F4);
        p.Tasto(Qt::Key_F4);   // only once
        QCOMPARE(domande.testi.last(), QStringLiteral("Nessun conteggio da annullare."));
    }
    QCOMPARE(tabella(), prima);

    // after a restart nothing is undone
    p.Conta(QStringLiteral("8005555555562"), QStringLiteral("1"));
    // A second start on the same database. The last count is not carried over, so the row just
    // saved stays and the table has three.
    p.Avvia();
    {
        InvioSulleDomande domande;
        p.Tasto(Qt::Key_F4);
        QCOMPARE(domande.testi, QStringList{QStringLiteral("Nessun conteggio da annullare.")});
    }
    QCOMPARE(tabella().size(), 3);
    // the menu entry does the same as F4
    QCOMPARE(p.Widget<QAction>("mnuAnnullaConteggio")->shortcut(), QKeySequence(Qt::Key_F4));
    QVERIFY(p.errori.isEmpty());
}

void TestStrumenti::foglioDiCalcolo()
{
    PiattaformaProva cartella;
    DatabaseProva db(MotoreCorrente(), cartella.CartellaProgramma());
    // The rows are chosen for what a spreadsheet file can get wrong: a separator and quotes inside
    // a text, a description and a code starting with = and -, an empty barcode, decimal
    // quantities, and a difference (101 − 100,76) that must come out rounded.
    db.Riempi(Prodotti(), Eliminati(),
              {Contato(QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011"), 1.25, 8, 10, 1, 0,
                       QStringLiteral("A1")),
               // a difference of these two is -0,23999999999999488 in binary
               Contato(QStringLiteral("Caffè d'orzo; \"speciale\""), QStringLiteral("8000000000035"), 4, 101, 100.76, 3, 0,
                       QStringLiteral("C3")),
               Contato(QStringLiteral("=1+1 formula"), QString(), 0.5, 20.5, 20, 0, 100, QStringLiteral("-X1"))});
    FinestraProva p(db.Stringa());
    RispondiModali risposte;
    p.Tasto(Qt::Key_E, Qt::ControlModifier);

    const QString nome = QStringLiteral("Inventario_17122024_090503.csv");
    // by the tests' source folder: a ccache with a base folder compiles this file by a relative path
    QFile atteso(QFINDTESTDATA("inventory/dati/foglio_atteso.csv"));
    QVERIFY(atteso.open(QIODevice::ReadOnly));
    // Compared as bytes, so the encoding and line endings of the expected file matter as much as
    // its figures. An editor that converts them breaks this test.
    QCOMPARE(p.piattaforma.Leggi(nome), atteso.readAll());
    QCOMPARE(risposte.visti.size(), 1);
    QCOMPARE(risposte.visti.first().testo, QStringLiteral("OK File per foglio di calcolo Completato"));
    QCOMPARE(risposte.visti.first().informativo,
             QStringLiteral("Il file è in:\n") + QDir::toNativeSeparators(p.piattaforma.Percorso(nome)));
    QCOMPARE(p.piattaforma.documentiAperti, QStringList{p.piattaforma.Percorso(nome)});
    // beside the listing, nothing else left in the folder
    QCOMPARE(QDir(p.piattaforma.CartellaProgramma()).entryList({QStringLiteral("Inventario_*")}, QDir::Files),
             QStringList{nome});
    QVERIFY(p.errori.isEmpty());
}

void TestStrumenti::foglioNonScrivibile()
{
    PiattaformaProva cartella;
    DatabaseProva db(Motore::Sqlite, cartella.CartellaProgramma());
    // Only the first counted row is used, because the second belongs to an eliminated product and
    // none is loaded here.
    db.Riempi(Prodotti(), {}, GiaContati().mid(0, 1));
    FinestraProva p(db.Stringa());
    // a folder where the file should go: the rename into place fails
    const QString nome = QStringLiteral("Inventario_17122024_090503.csv");
    QVERIFY(QDir(p.piattaforma.CartellaProgramma()).mkdir(nome));
    RispondiModali risposte;
    p.Widget<QAction>("mnuEsportaFoglio")->trigger();
    QCOMPARE(p.errori.size(), 1);
    QVERIFY2(p.errori.first().descrizione.endsWith(QLatin1String(" (Foglio di calcolo) ")),
             qPrintable(p.errori.first().descrizione));
    QVERIFY(risposte.visti.isEmpty());   // no completion message
    QVERIFY(p.piattaforma.documentiAperti.isEmpty());
    // Looks at files only, so the folder created above does not count, while a temporary file left
    // by the failed export would.
    QCOMPARE(QDir(p.piattaforma.CartellaProgramma()).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(QStringLiteral("Inventario")),
             QStringList{});
}

void TestStrumenti::suoni()
{
    using S = Suoni::Suono;
    PiattaformaProva cartella;
    DatabaseProva db(Motore::Sqlite, cartella.CartellaProgramma());
    db.Riempi(Prodotti(), Eliminati());
    {
        FinestraProva p(db.Stringa());
        RispondiModali risposte;
        p.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
        p.Scansiona(QStringLiteral("9999999999999"));
        p.Conta(QStringLiteral("8000000000011"), QStringLiteral("8000000000028"));   // a code in the quantity field
        p.Conta(QStringLiteral("8000000000011"), QStringLiteral("tre"));
        // A finished count gives two tones, found and saved, and the unknown code one. The last
        // two counts find the product and are then refused for their quantity, hence the two pairs
        // at the end.
        QCOMPARE(p.suoni, (QList<S>{S::Trovato, S::Salvato, S::NonTrovato, S::Trovato, S::Rifiutato, S::Trovato, S::Rifiutato}));
        QVERIFY(p.errori.isEmpty());
    }
    {
        FinestraProva p(db.Stringa(), {{QStringLiteral("Suoni"), QStringLiteral("0")}});
        p.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
        p.Scansiona(QStringLiteral("9999999999999"));
        QCOMPARE(p.suoni, QList<S>{});
    }
    // four tones a scanner operator tells apart, short enough not to hold up the next scan
    QSet<QByteArray> diversi;
    for (S s : {S::Trovato, S::Salvato, S::NonTrovato, S::Rifiutato}) {
        const QByteArray pcm = Suoni::Campioni(s);
        QVERIFY(!pcm.isEmpty());
        // The samples take two bytes each, so half the size is their number; it must stay below
        // four tenths of what Campionamento gives for one second.
        QVERIFY(pcm.size() / 2 < Suoni::Campionamento * 4 / 10);
        diversi.insert(pcm);
    }
    // Equal tones would merge in the set, so a size of 4 means that no two are the same.
    QCOMPARE(diversi.size(), 4);
}

namespace {

/// A column of lvwProdotti as the view shows it, top to bottom.
QStringList Vista(FrmInventario& f, int colonna)
{
    QStringList t;
    // The model of the view, with its order and filter applied. The rows of lista() used below are
    // numbered differently, so an index from one must not be used with the other.
    const QAbstractItemModel* m = Widget<VistaConteggi>(&f, "lvwProdotti")->model();
    for (int r = 0; r < m->rowCount(); ++r)
        t << m->index(r, colonna).data().toString();
    return t;
}

void ClicIntestazione(FrmInventario& f, int colonna)
{
    // The position is relative to the viewport, so it takes horizontal scrolling into account. The
    // middle of the section is clicked because its edges are for resizing.
    QHeaderView* h = Widget<VistaConteggi>(&f, "lvwProdotti")->header();
    const QPoint punto(h->sectionViewportPosition(colonna) + h->sectionSize(colonna) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, punto);
}

}   // namespace

// Clicks on a heading go round in three steps: ascending, descending, and back to the order of the
// table. The expected results depend on how many clicks came before, so one added or removed
// shifts those that follow.
void TestStrumenti::listaOrdinataEFiltrata()
{
    using C = ModelloInventario::Colonna;
    PiattaformaProva cartella;
    DatabaseProva db(Motore::Sqlite, cartella.CartellaProgramma());
    // The values are picked so that a wrong comparison shows: as texts, 10 would come before 8 and
    // 9, and a case-sensitive order would put "biscotti" after "Caffè".
    QList<ContatoProva> contati{
        Contato(QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011"), 1.25, 8, 10, 1, 0, QStringLiteral("A1")),
        Contato(QStringLiteral("biscotti al cacao"), QStringLiteral("8000000000028"), 2, 10, 4, 2, 0, QStringLiteral("B2")),
        Contato(QStringLiteral("Caffè d'orzo"), QStringLiteral("8000000000035"), 4, 9, 2.5, 3, 0, QStringLiteral("C3"))};
    // As texts, 05/01/2024 would come first and 31/12/2023 last; by date it is the other way round
    // for these two. The first row keeps its default, shown as 17/12/2024.
    contati[1].data = QStringLiteral("2024-01-05");
    contati[2].data = QStringLiteral("2023-12-31");
    db.Riempi(Prodotti(), {}, contati);
    FinestraProva p(db.Stringa());
    FrmInventario& f = p.f();
    const QStringList tabella{"Acqua naturale", "biscotti al cacao", "Caffè d'orzo"};
    QCOMPARE(Vista(f, C::Descrizione), tabella);

    // numbers as numbers, dates as dates, texts without regard to letter case
    ClicIntestazione(f, C::QtaReale);
    QCOMPARE(Vista(f, C::QtaReale), (QStringList{"8", "9", "10"}));
    ClicIntestazione(f, C::QtaReale);
    QCOMPARE(Vista(f, C::QtaReale), (QStringList{"10", "9", "8"}));
    ClicIntestazione(f, C::QtaReale);   // back to the table's order
    QCOMPARE(Vista(f, C::Descrizione), tabella);
    ClicIntestazione(f, C::DataInv);
    QCOMPARE(Vista(f, C::DataInv), (QStringList{"31/12/2023", "05/01/2024", "17/12/2024"}));
    ClicIntestazione(f, C::Descrizione);
    QCOMPARE(Vista(f, C::Descrizione), tabella);
    ClicIntestazione(f, C::Descrizione);
    QCOMPARE(Vista(f, C::Descrizione), (QStringList{"Caffè d'orzo", "biscotti al cacao", "Acqua naturale"}));

    // a pick in the sorted list loads the line clicked
    VistaConteggi* vista = Widget<VistaConteggi>(&f, "lvwProdotti");
    // The first line of the view is now Caffè d'orzo, the third row of the table. A click that
    // used the view's row number on the table would load Acqua naturale.
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {},
                      vista->visualRect(vista->model()->index(0, C::ID)).center());
    QCOMPARE(Widget<QLineEdit>(&f, "txtDescrizione1")->text(), QStringLiteral("Caffè d'orzo"));
    QCOMPARE(Widget<QLineEdit>(&f, "TxtDetCodiceLoro")->text(), QStringLiteral("C3"));

    // a save while sorted by quantity: the row moves and keeps its highlight
    ClicIntestazione(f, C::Descrizione);   // back to the table's order
    ClicIntestazione(f, C::QtaReale);
    p.Conta(QStringLiteral("8000000000011"), QStringLiteral("5"));
    // 8 + 5 = 13 moves Acqua naturale from the first line to the last without another click on the
    // heading.
    QTRY_COMPARE(Vista(f, C::QtaReale), (QStringList{"9", "10", "13"}));
    // This is the row in the table's own order; the current index checked below is the line in the
    // sorted view, where the same product is at 2.
    const int evidenziata = p.lista().Evidenziata();
    QVERIFY(evidenziata >= 0);
    QCOMPARE(p.lista().Testo(evidenziata, C::Descrizione), QStringLiteral("Acqua naturale"));
    QCOMPARE(vista->currentIndex().row(), 2);
    QCOMPARE(vista->currentIndex().siblingAtColumn(C::Descrizione).data().toString(),
             QStringLiteral("Acqua naturale"));
    QCOMPARE(vista->model()->index(2, C::Descrizione).data(Qt::ForegroundRole).value<QColor>(),
             QColor(0, 0, 255));
    // a new row goes into its place in the order too
    p.Conta(QStringLiteral("8000000000059"), QStringLiteral("9,5"));
    QTRY_COMPARE(Vista(f, C::QtaReale), (QStringList{"9", "9,5", "10", "13"}));
    QCOMPARE(vista->currentIndex().siblingAtColumn(C::Descrizione).data().toString(),
             QStringLiteral("Pasta di semola"));

    // the filter narrows the lines by description, code or barcode; the totals stay the count's
    const QString totali = Widget<QLineEdit>(&f, "TxtTotReale")->text();
    // Unlike the filter of the "Da contare" window, this one takes effect as the keys arrive, so
    // the lines are read without a wait. The field has to be cleared between one text and the
    // next, since the keys add to what is there.
    QTest::keyClicks(Widget<QLineEdit>(&f, "txtFiltroLista"), QStringLiteral("CAF"));
    QCOMPARE(Vista(f, C::Descrizione), QStringList{"Caffè d'orzo"});
    Widget<QLineEdit>(&f, "txtFiltroLista")->clear();
    QTest::keyClicks(Widget<QLineEdit>(&f, "txtFiltroLista"), QStringLiteral("b2"));
    QCOMPARE(Vista(f, C::Descrizione), QStringList{"biscotti al cacao"});
    Widget<QLineEdit>(&f, "txtFiltroLista")->clear();
    QTest::keyClicks(Widget<QLineEdit>(&f, "txtFiltroLista"), QStringLiteral("8000000000059"));
    QCOMPARE(Vista(f, C::Descrizione), QStringList{"Pasta di semola"});
    QCOMPARE(Widget<QLineEdit>(&f, "TxtTotReale")->text(), totali);
    Widget<QLineEdit>(&f, "txtFiltroLista")->clear();
    QCOMPARE(Vista(f, C::QtaReale).size(), 4);
    QVERIFY(p.errori.isEmpty());
}

QTEST_MAIN(TestStrumenti)
#include "tst_strumenti.moc"
