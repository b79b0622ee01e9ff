// The search panel driven with key clicks on the real window.
#include "core/tabelle.h"
#include "support/finestra_prova.h"
#include "support/piattaforma_prova.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QGroupBox>

namespace {

// Each product serves some search: ABC1 to ABC3 share a prefix, O'REILLY brings an apostrophe into
// code, description and barcode, LMNOPQRSTUVWXYZ123 is longer than the 15 characters a row shows,
// and S50 has a percent sign in its description. Product 9 has no internal code, so an empty code
// search lists the other eight. A row added here changes the expected ids, rows and heights below.
QList<ProdottoProva> Prodotti()
{
    return {
        Articolo(1, QStringLiteral("ABC1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011")),
        Articolo(2, QStringLiteral("ABC2"), QStringLiteral("Acqua frizzante"), QStringLiteral("8000000000028")),
        Articolo(3, QStringLiteral("ABC3"), QStringLiteral("Aceto di vino"), QStringLiteral("8000000000035")),
        Articolo(4, QStringLiteral("XY1"), QStringLiteral("Biscotti al cacao"), QStringLiteral("8001234567890")),
        Articolo(5, QStringLiteral("XY2"), QStringLiteral("  Burro  "), QStringLiteral("8009999999999")),
        Articolo(6, QStringLiteral("O'REILLY"), QStringLiteral("Libro dell'anno"), QStringLiteral("QU'1")),
        Articolo(7, QStringLiteral("LMNOPQRSTUVWXYZ123"), QStringLiteral("Codice lungo"), QStringLiteral("LUNGO")),
        Articolo(8, QStringLiteral("S50"), QStringLiteral("Sconto 50% pacco"), QStringLiteral("50_A")),
        ProdottoProva{9, {}, QStringLiteral("Senza codice"), QStringLiteral("NOCOD"), 1, 1, 1},
    };
}

// The ids start at 100, clear of those of Prodotti, so an id alone tells which table a row came
// from. ABC9 shares its prefix with three current products and must stay out of a prefix search,
// while Acqua vecchia must join the current ones in a description search.
QList<ProdottoProva> Eliminati()
{
    return {
        Articolo(100, QStringLiteral("ELI1"), QStringLiteral("Vecchio prodotto"), QStringLiteral("8005555555555")),
        Articolo(101, QStringLiteral("ELI2"), QStringLiteral("Vecchio articolo"), QStringLiteral("7000")),
        Articolo(102, QStringLiteral("ABC9"), QStringLiteral("Acqua vecchia"), QStringLiteral("7001")),
    };
}

}   // namespace

// Each slot that needs the window builds its own FinestraProva, from the two lists above or from
// rows made on the spot, so no slot relies on the window of another; modello works on the bare
// model. QtTest calls a slot's _data function first and then runs the slot once for each row it
// added. Code searches go through Scansiona and are checked right after it, except for the rest of
// a long list; description searches answer later and need AttendiRicerca or a turn of the event
// loop.
class TestRicerca : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scansioneSelezionaEPassaAllaQuantita_data();
    void scansioneSelezionaEPassaAllaQuantita();
    void passaggiDelCodice_data();
    void passaggiDelCodice();
    void codiceDiProdottoEliminatoInFormaSemplice_data();
    void codiceDiProdottoEliminatoInFormaSemplice();
    void quarantaRigheAlLimite();
    void descrizione_data();
    void descrizione();
    void limiteDescrizione_data();
    void limiteDescrizione();
    void frecce_data();
    void frecce();
    void ricercaNonBloccaEPerdeIlPasso();
    void elencoLungoArrivaPerParti();
    void connessioneChiusa();
    void ignoraRilascioDopoModifica();
    void caselloSvuotaDettaglio();
    void modello();
};

void TestRicerca::scansioneSelezionaEPassaAllaQuantita_data() { MotoriProva(); }
void TestRicerca::scansioneSelezionaEPassaAllaQuantita()
{
    FinestraProva p(Prodotti(), Eliminati(), {}, Avvio::Connessa);
    // Starts from the other table, so that the check for Tabella::Prodotti further down can pass
    // only if the search itself switched it.
    p.f().sessione().ScegliTabella(Tabella::ProdottiC);
    // No internal code begins with these digits, so the prefix pass finds nothing and the barcode
    // pass delivers product 4 as the only row. A single row is selected by the search, fills the
    // detail and sends the focus on to the quantity.
    p.Scansiona(QStringLiteral("8001234567890"));
    QCOMPARE(p.Righe(), QStringList{RigaSemplice(QStringLiteral("XY1"), QStringLiteral("Biscotti al cacao"), 4)});
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), 0);
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Biscotti al cacao"));
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("4"));
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::Prodotti);
    // The focus may move only when the event loop runs, so the check is repeated until it holds or
    // times out.
    QTRY_COMPARE(QApplication::focusWidget(), p.Widget<QLineEdit>("TxtCopieReali"));
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    QVERIFY(p.f().isEnabled());
    QCOMPARE(p.AltezzaPannello(), 1695);
    QCOMPARE(p.AltezzaLista(), 390);
    QVERIFY(p.errori.isEmpty());
}

// The heights follow from the number of rows. None or one keeps the base of 1695 twips for the
// panel and 390 for the list; from two rows on, each row adds 200 and 155 to the base. Three rows
// give 1695 + 3 * 200 = 2295 and 390 + 3 * 155 = 855.
void TestRicerca::passaggiDelCodice_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<int>("pannello");
    QTest::addColumn<int>("lista");

    // each case on every database
    for (Motore m : MotoriDisponibili()) {
        // The database is named in the row's title because no column holds it: the titles stay
        // distinct and a failure tells where it happened.
        const auto Riga = [m](const char* nome) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromUtf8(nome) + QLatin1Char(' ') + NomeMotore(m)));
        };
        // pass 1: prefix of the internal code, no single match selected
        Riga("prefisso, tre righe") << "ABC " << QList<qint64>{1, 2, 3} << 2295 << 855;
        Riga("due righe") << "XY" << QList<qint64>{4, 5} << 2095 << 700;
        // The underscore stands for any one character, as in a LIKE pattern, so A_C accepts the B
        // of ABC1 to ABC3.
        Riga("underscore resta jolly") << "A_C" << QList<qint64>{1, 2, 3} << 2295 << 855;
        // The apostrophe must reach the database as part of the text and not end it. The prefix
        // leaves a single row here.
        Riga("apice nel codice") << "O'R" << QList<qint64>{6} << 1695 << 390;
        // An empty text begins any code, yet product 9 without a code is not listed: eight rows,
        // which add 8 * 200 = 1600 and 8 * 155 = 1240.
        Riga("vuoto: ogni codice") << "" << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8} << 1695 + 1600 << 390 + 1240;
        // pass 2: exact barcode of Prodotti, pattern characters keep their meaning
        Riga("barcode") << "8000000000028" << QList<qint64>{2} << 1695 << 390;
        // No code begins with QU'1, so product 6 is found by its barcode and not by its code
        // O'REILLY.
        Riga("barcode con apice") << "QU'1" << QList<qint64>{6} << 1695 << 390;
        // The percent sign stands for the last digit of 8000000000035; the other barcodes already
        // differ before it.
        Riga("barcode jolly") << "800000000003%" << QList<qint64>{3} << 1695 << 390;
        // pass 3 and 4: ProdottiC barcode, then exact code (no prefix there)
        Riga("barcode eliminato") << "8005555555555" << QList<qint64>{100} << 1695 << 390;
        // Found as ELI2 although typed in small letters: the comparison ignores case.
        Riga("codice eliminato esatto") << "eli2" << QList<qint64>{101} << 1695 << 390;
        // ELI begins two codes of the eliminated products but equals none of them, so nothing is
        // listed and the heights stay at the base.
        Riga("prefisso eliminato no") << "ELI" << QList<qint64>{} << 1695 << 390;
    }
}

void TestRicerca::passaggiDelCodice()
{
    QFETCH(QString, testo);
    QFETCH(QList<qint64>, ids);
    QFETCH(int, pannello);
    QFETCH(int, lista);
    FinestraProva p(Prodotti(), Eliminati(), {}, Avvio::Connessa);
    // The text goes in as the operator types it: "ABC " keeps its trailing blank and still has to
    // match ABC1 to ABC3.
    p.Scansiona(testo);
    QList<qint64> visti;
    for (int i = 0; i < p.f().risultati()->rowCount(); ++i)
        visti << p.f().risultati()->Id(i);
    // The order of the rows is not part of this test, and the expected ids are written in
    // ascending order. A product listed twice still fails, as its id stays in the list twice.
    std::sort(visti.begin(), visti.end());
    QCOMPARE(visti, ids);
    QCOMPARE(p.AltezzaPannello(), pannello);
    QCOMPARE(p.AltezzaLista(), lista);
    // A single row is selected whichever pass found it, the prefix pass included, as O'R shows.
    // With none or several nothing is selected and the choice is the operator's.
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), ids.size() == 1 ? 0 : -1);
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    QVERIFY(p.errori.isEmpty());
}

void TestRicerca::codiceDiProdottoEliminatoInFormaSemplice_data() { MotoriProva(); }
void TestRicerca::codiceDiProdottoEliminatoInFormaSemplice()
{
    // A single hit in ProdottiC is shown by the code search in the plain form, without the star
    // and the Eli. mark that a description search gives such rows. Its id goes into
    // txtProdeliminto while TxtIdProdotto gets 0, so the two fields tell which kind of product is
    // loaded.
    FinestraProva p(Prodotti(), Eliminati(), {}, Avvio::Connessa);
    p.Scansiona(QStringLiteral("8005555555555"));
    QCOMPARE(p.Righe(), QStringList{RigaSemplice(QStringLiteral("ELI1"), QStringLiteral("Vecchio prodotto"), 100)});
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::ProdottiC);
    QCOMPARE(p.Widget<QLineEdit>("txtProdeliminto")->text(), QStringLiteral("100"));
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("0"));

    // a search that finds nothing keeps the table of the last one
    p.Scansiona(QStringLiteral("NESSUNO"));
    QCOMPARE(p.f().risultati()->rowCount(), 0);
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::ProdottiC);
}

void TestRicerca::quarantaRigheAlLimite()
{
    // All forty rows are listed, but the heights stop growing at thirty: 1695 + 30 * 200 = 7695
    // for the panel and 390 + 30 * 155 = 5040 for the list.
    QList<ProdottoProva> molti;
    for (int i = 1; i <= 40; ++i)
        molti << Articolo(i, QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Articolo %1").arg(i));
    FinestraProva p(molti, {}, {}, Avvio::Connessa);
    p.Scansiona(QStringLiteral("K"));
    QCOMPARE(p.f().risultati()->rowCount(), 40);
    QCOMPARE(p.AltezzaPannello(), 7695);
    QCOMPARE(p.AltezzaLista(), 5040);
    // One pixel counts as 15 twips, so 7695 / 15 = 513.
    QCOMPARE(p.Widget<QGroupBox>("Frame3")->height(), 513);   // 7695 twips
    QCOMPARE(p.Widget<QGroupBox>("Frame3")->y(), 24);         // positions never change
}

void TestRicerca::descrizione_data()
{
    QTest::addColumn<bool>("contiene");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QStringList>("righe");
    QTest::addColumn<int>("pannello");
    QTest::addColumn<int>("lista");

    // The tail of a marked row between its description and its id. Such a row reads: star, code
    // right-aligned to 15 characters, dash, description, this tail, id, Eli. The four characters
    // of ABC9 therefore have 11 blanks before them.
    const QString eli = QStringLiteral("     Eli.") + QString(100, QLatin1Char(' '));
    // each case on every database
    for (Motore m : MotoriDisponibili()) {
        const auto Riga = [m](const char* nome) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromUtf8(nome) + QLatin1Char(' ') + NomeMotore(m)));
        };
        // Two products of Prodotti and one eliminated product begin with Acqua, found from small
        // letters too. The marked row counts like the others: three rows, 2295 and 855.
        Riga("inizia con, due righe") << false << "acqua"
                                      << QStringList{RigaSemplice(QStringLiteral("ABC1"), QStringLiteral("Acqua naturale"), 1),
                                                     RigaSemplice(QStringLiteral("ABC2"), QStringLiteral("Acqua frizzante"), 2),
                                                     QLatin1Char('*') + QStringLiteral("           ABC9 - Acqua vecchia") + eli + QStringLiteral("102Eli.")}
                                      << 2295 << 855;
        // Both rows are eliminated products. A description search with two rows gets 100 twips
        // more than a code search with two, in the panel (2195 against 2095) and in the list (800
        // against 700).
        Riga("due righe") << false << "Vecchio"
                          << QStringList{QStringLiteral("*           ELI1 - Vecchio prodotto") + eli + QStringLiteral("100Eli."),
                                         QStringLiteral("*           ELI2 - Vecchio articolo") + eli + QStringLiteral("101Eli.")}
                          << 2195 << 800;
        // Biscotti al cacao holds the word but does not begin with it; the next case finds it with
        // the box checked.
        Riga("inizia con: niente a meta'") << false << "cacao" << QStringList{} << 1695 << 390;
        Riga("contiene") << true << "cacao"
                         << QStringList{RigaSemplice(QStringLiteral("XY1"), QStringLiteral("Biscotti al cacao"), 4)} << 1695 << 390;
        Riga("apice letterale") << false << "Libro dell'"
                                << QStringList{RigaSemplice(QStringLiteral("O'REILLY"), QStringLiteral("Libro dell'anno"), 6)} << 1695 << 390;
        // The typed percent sign matches any run of characters, here the percent sign and the
        // blank that stand before pacco.
        Riga("percento resta jolly") << true << "50%pacco"
                                     << QStringList{RigaSemplice(QStringLiteral("S50"), QStringLiteral("Sconto 50% pacco"), 8)} << 1695 << 390;
        // Stored with two blanks on either side, found inside them and shown without them.
        Riga("descrizione ripulita") << true << "Burro"
                                     << QStringList{RigaSemplice(QStringLiteral("XY2"), QStringLiteral("Burro"), 5)} << 1695 << 390;
        // Of the 18 characters of the code only the last 15 are shown, so LMN drops off at the
        // front.
        Riga("codice lungo: ultimi 15") << false << "Codice lungo"
                                        << QStringList{QStringLiteral("OPQRSTUVWXYZ123 - Codice lungo") + QString(100, QLatin1Char(' ')) + QStringLiteral("7")}
                                        << 1695 << 390;
        // Blanks alone must not shrink to an empty text, which every description would begin with.
        Riga("solo spazi") << false << "   " << QStringList{} << 1695 << 390;
    }
}

void TestRicerca::descrizione()
{
    QFETCH(bool, contiene);
    QFETCH(QString, testo);
    QFETCH(QStringList, righe);
    QFETCH(int, pannello);
    QFETCH(int, lista);
    FinestraProva p(Prodotti(), Eliminati(), {}, Avvio::Connessa);
    // The mode is set before the text, because switching the box empties the result.
    p.Widget<QCheckBox>("CheckTipoRicerca")->setChecked(contiene);
    // A leftover in the code field, to see that typing a description clears it.
    p.Widget<QLineEdit>("txtCodice")->setText(QStringLiteral("resto"));
    p.Widget<QLineEdit>("txtNome")->setFocus();
    QTest::keyClicks(p.Widget<QLineEdit>("txtNome"), testo);
    // The keys only start searches that answer later; without this wait the rows of the complete
    // text might not be in yet.
    p.f().AttendiRicerca();
    QStringList viste = p.Righe();
    viste.sort();
    righe.sort();
    QCOMPARE(viste, righe);
    QCOMPARE(p.Widget<QLineEdit>("txtCodice")->text(), QString());
    QCOMPARE(p.AltezzaPannello(), pannello);
    QCOMPARE(p.AltezzaLista(), lista);
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), -1);   // never selects by itself
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    QVERIFY(p.errori.isEmpty());
}

// The limit of 50 covers both tables. Prodotti counts first, the eliminated products take what is
// left, and one of them is still listed when nothing is left. So 30 and 30 give 30 + 20 = 50,
// while 60 and 5 give 50 + 1 = 51.
void TestRicerca::limiteDescrizione_data()
{
    QTest::addColumn<int>("prodotti");
    QTest::addColumn<int>("eliminati");
    QTest::addColumn<int>("righe");
    QTest::newRow("60 prodotti") << 60 << 0 << 50;
    QTest::newRow("60 prodotti e eliminati") << 60 << 5 << 51;
    QTest::newRow("30 e 30") << 30 << 30 << 50;
    QTest::newRow("10 e 2") << 10 << 2 << 12;
}

void TestRicerca::limiteDescrizione()
{
    QFETCH(int, prodotti);
    QFETCH(int, eliminati);
    QFETCH(int, righe);
    QList<ProdottoProva> a, b;
    for (int i = 1; i <= prodotti; ++i)
        a << Articolo(i, QStringLiteral("P%1").arg(i), QStringLiteral("Pasta %1").arg(i));
    for (int i = 1; i <= eliminati; ++i)
        b << Articolo(1000 + i, QStringLiteral("E%1").arg(i), QStringLiteral("Pasta vecchia %1").arg(i));
    FinestraProva p(a, b, {}, Avvio::Connessa);
    for (bool contiene : {false, true}) {
        p.Widget<QCheckBox>("CheckTipoRicerca")->setChecked(contiene);
        // The word asta is inside Pasta but not at its start, so the second round finds its rows
        // only in the contains mode.
        p.Widget<QLineEdit>("txtNome")->setText(contiene ? QStringLiteral("asta") : QStringLiteral("pasta"));
        p.f().AttendiRicerca();
        QCOMPARE(p.f().risultati()->rowCount(), righe);
        int marcate = 0;
        for (const QString& r : p.Righe())
            marcate += r.startsWith(QLatin1Char('*'));
        // The rows beyond those of Prodotti must be the marked ones: 51 - 50 = 1 for 60 and 5, and
        // 50 - 30 = 20 for 30 and 30.
        QCOMPARE(marcate, qMax(0, righe - qMin(prodotti, 50)));
        // The growth stops at 30 rows: 12 rows give 4095 twips, 50 and 51 rows both give 7695.
        QCOMPARE(p.AltezzaPannello(), 1695 + 200 * qMin(righe, 30));
        // Emptied so that the next round switches the box without this round's text in the field.
        p.Widget<QLineEdit>("txtNome")->clear();
    }
}

void TestRicerca::frecce_data() { MotoriProva(); }
void TestRicerca::frecce()
{
    FinestraProva p(Prodotti(), Eliminati(), {}, Avvio::Connessa);
    p.Widget<QLineEdit>("txtNome")->setFocus();
    // Ac begins three descriptions of Prodotti and Acqua vecchia: four rows, indexes 0 to 3, the
    // eliminated product last.
    QTest::keyClicks(p.Widget<QLineEdit>("txtNome"), QStringLiteral("Ac"));
    p.f().AttendiRicerca();
    QCOMPARE(p.f().risultati()->rowCount(), 4);
    // A posted key press brings the caret to the end, so the events have to run before the
    // position can be checked. Position 2 is the end of Ac.
    auto caretInFondo = [&] {
        QCoreApplication::processEvents();   // the posted Right press
        auto* nome = p.Widget<QLineEdit>("txtNome");
        return nome->cursorPosition() == 2 && !nome->hasSelectedText();
    };
    // Put at the start, so that the caret is at the end afterwards only if something moved it
    // there.
    p.Widget<QLineEdit>("txtNome")->setCursorPosition(0);
    QTest::keyClick(p.Widget<QLineEdit>("txtNome"), Qt::Key_Up);   // nothing selected: nothing changes
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), -1);
    QVERIFY(caretInFondo());
    QTest::keyClick(p.Widget<QLineEdit>("txtNome"), Qt::Key_Down);   // from none to the first row
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), 0);
    // Only checked for being filled, since the order among the products of Prodotti is left open.
    const QString primo = p.Widget<QLineEdit>("txtDescrizione1")->text();
    QVERIFY(!primo.isEmpty());
    QVERIFY(caretInFondo());
    QTest::keyClick(p.Widget<QLineEdit>("txtNome"), Qt::Key_Up);   // first row: stays
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), 0);
    // From row 0 the first three presses reach rows 1, 2 and 3; the other two find no further row
    // and must not wrap round.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(p.Widget<QLineEdit>("txtNome"), Qt::Key_Down);
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), 3);   // last row: stays
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Acqua vecchia"));
    QVERIFY(caretInFondo());
    QCOMPARE(QApplication::focusWidget(), p.Widget<QLineEdit>("txtNome"));
    QCOMPARE(p.Widget<QLineEdit>("txtNome")->text(), QStringLiteral("Ac"));

    // the code field behaves alike
    p.Scansiona(QStringLiteral("XY"));
    p.Widget<QLineEdit>("txtCodice")->setCursorPosition(0);
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_Down);
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Biscotti al cacao"));
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_Down);
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Burro"));
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_Up);
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Biscotti al cacao"));
    QCoreApplication::processEvents();
    QCOMPARE(p.Widget<QLineEdit>("txtCodice")->cursorPosition(), 2);
}

// The description search runs off the window's thread: a keystroke returns
// before its rows are in, a later search or a code search overtakes it, and an
// arrow typed ahead waits for the rows of the text it follows.
void TestRicerca::ricercaNonBloccaEPerdeIlPasso()
{
    FinestraProva p(Prodotti(), Eliminati(), {}, Avvio::Connessa);
    p.Widget<QLineEdit>("txtNome")->setFocus();
    QTest::keyClicks(p.Widget<QLineEdit>("txtNome"), QStringLiteral("Acqua"));
    // This has to follow the keys directly: a wait in between would let the rows arrive and end
    // the search.
    QVERIFY(p.f().pannelloRicerca().RicercaInCorso());
    // never shown with the rows of an older text
    QVERIFY(!p.Widget<QListView>("ListProdotti")->isVisible());
    // The rows waited for are two current products and an eliminated one, of which the first is
    // then selected.
    QTest::keyClick(p.Widget<QLineEdit>("txtNome"), Qt::Key_Down);
    QVERIFY(!p.f().pannelloRicerca().RicercaInCorso());
    QCOMPARE(p.f().risultati()->rowCount(), 3);
    QCOMPARE(p.f().pannelloRicerca().RigaSelezionata(), 0);
    QVERIFY(p.Widget<QLineEdit>("txtDescrizione1")->text().startsWith(QStringLiteral("Acqua")));
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());

    // a code search overtakes a description search that has not answered yet
    p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("Aceto"));
    // Aceto is not waited for, so the code search meets it still open and ends it; the two rows
    // are XY1 and XY2.
    p.Scansiona(QStringLiteral("XY"));
    QVERIFY(!p.f().pannelloRicerca().RicercaInCorso());
    QCOMPARE(p.f().risultati()->rowCount(), 2);
    p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("Biscotti"));
    p.f().AttendiRicerca();
    QCOMPARE(p.Righe(), QStringList{RigaSemplice(QStringLiteral("XY1"), QStringLiteral("Biscotti al cacao"), 4)});
    QTest::qWait(50);   // a late answer of "Aceto" would land now
    QCOMPARE(p.Righe(), QStringList{RigaSemplice(QStringLiteral("XY1"), QStringLiteral("Biscotti al cacao"), 4)});

    // the result comes by itself through the event loop too
    p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("Vecchio"));
    // No AttendiRicerca here: the check only turns the event loop until the answer has been
    // delivered.
    QTRY_VERIFY(!p.f().pannelloRicerca().RicercaInCorso());
    QCOMPARE(p.f().risultati()->rowCount(), 2);
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    QCOMPARE(p.AltezzaPannello(), 2195);
    QVERIFY(p.errori.isEmpty());
}

// Enter on an empty code field lists every product: the first screenful at
// once, the rest read on the worker's connection, all in the database's order.
void TestRicerca::elencoLungoArrivaPerParti()
{
    QList<ProdottoProva> tanti;
    // The codes are padded to five digits, K00001 to K02500, so that the prefix used at the end
    // fits exactly ten of them.
    for (int i = 1; i <= 2500; ++i)
        tanti << Articolo(i, QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Articolo %1").arg(i));
    FinestraProva p(tanti, {}, {}, Avvio::Connessa);
    p.Scansiona(QString());
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    QVERIFY(p.f().isEnabled());
    // Thirty rows are enough for the greatest height, so 7695 is right before the rest has come.
    // There is no upper bound because more rows may already be in.
    QVERIFY(p.f().risultati()->rowCount() >= 30);
    QCOMPARE(p.AltezzaPannello(), 7695);
    p.f().AttendiRicerca();
    QCOMPARE(p.f().risultati()->rowCount(), 2500);
    const QStringList righe = p.Righe();
    // The same table read directly, without ORDER BY. The rows are compared one by one, so a part
    // appended twice or out of place fails.
    const QList<QStringList> attese = InterrogaSqlite(p.piattaforma.Percorso(QStringLiteral("prova.db")),
                                                      QStringLiteral("SELECT CodInterno, Descrizione, IDProdotto FROM Prodotti"));
    QCOMPARE(righe.size(), attese.size());
    for (qsizetype i = 0; i < righe.size(); ++i)
        QCOMPARE(righe[i], RigaSemplice(attese[i][0], attese[i][1], attese[i][2].toLongLong()));

    // a search started while the rest is coming overtakes it
    p.Scansiona(QString());
    p.Scansiona(QStringLiteral("K0001"));
    p.f().AttendiRicerca();
    // Rows of the overtaken list that arrived during this wait would push the count over ten.
    QTest::qWait(50);
    QCOMPARE(p.f().risultati()->rowCount(), 10);   // K00010 .. K00019
    QVERIFY(p.errori.isEmpty());
}

void TestRicerca::connessioneChiusa()
{
    FinestraProva p(Prodotti(), {}, {}, Avvio::Nessuno);
    // Gives the panel the size for three rows, 1695 + 3 * 200, so that a refused search can be
    // seen to leave it alone.
    p.f().pannelloRicerca().DimensionaLista(3, false);
    {
        // Each block has a RispondiModali of its own, so the boxes seen are counted from zero.
        RispondiModali modali;
        QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_Return);
        QCOMPARE(modali.visti.size(), 1);
        QCOMPARE(modali.visti[0].titolo, QStringLiteral("Attenzione!!"));
        QCOMPARE(modali.visti[0].testo, QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
        QCOMPARE(modali.visti[0].icona, QMessageBox::Critical);
    }
    QCOMPARE(p.f().risultati()->rowCount(), 0);
    QCOMPARE(p.AltezzaPannello(), 2295);   // keeps its size
    QVERIFY(p.f().isEnabled());
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    {
        RispondiModali modali;
        // A description search meets the missing connection as well and shows one box;
        // AzzeraRicerca then shows a second.
        p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("A"));
        p.f().AttendiRicerca();
        QCOMPARE(modali.visti.size(), 1);
        p.f().ricerca().AzzeraRicerca();
        QCOMPARE(modali.visti.size(), 2);
    }
    // Disabled by hand, to see that a refused code search enables the window again and does not
    // leave the operator locked out.
    p.f().setEnabled(false);
    {
        RispondiModali modali;
        p.f().ricerca().RicercaCodice();
    }
    QVERIFY(p.f().isEnabled());
    QVERIFY(p.errori.isEmpty());
}

void TestRicerca::ignoraRilascioDopoModifica()
{
    FinestraProva p(Prodotti(), {}, {}, Avvio::Connessa);
    p.Widget<QLineEdit>("txtCodice")->setText(QStringLiteral("ABC"));
    // The hidden list is a marker: the closing steps of the key handling show it again, so it
    // stays hidden only if they did not run.
    p.Widget<QListView>("ListProdotti")->hide();
    // The flag swallows one key release and is reset by it. The first Enter therefore searches
    // nothing and the second finds ABC1 to ABC3.
    p.f().ricerca().ImpostaIgnoraKeyUpCodice(true);
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_Return);
    QVERIFY(!p.f().ricerca().IgnoraKeyUpCodice());
    QCOMPARE(p.f().risultati()->rowCount(), 0);
    QVERIFY(!p.Widget<QListView>("ListProdotti")->isVisible());   // not even the closing steps
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_Return);
    QCOMPARE(p.f().risultati()->rowCount(), 3);

    // a disabled code field does nothing either
    p.Widget<QListView>("ListProdotti")->hide();
    p.Widget<QLineEdit>("txtCodice")->setEnabled(false);
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_A);
    QVERIFY(!p.Widget<QListView>("ListProdotti")->isVisible());
    p.Widget<QLineEdit>("txtCodice")->setEnabled(true);
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_A);   // another key: closing steps only
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    QCOMPARE(p.f().risultati()->rowCount(), 3);
}

void TestRicerca::caselloSvuotaDettaglio()
{
    FinestraProva p(Prodotti(), Eliminati(), {}, Avvio::Connessa);
    // The scan fills the detail first; otherwise the empty fields below would prove nothing.
    p.Scansiona(QStringLiteral("8000000000011"));
    QCOMPARE(p.Widget<QLineEdit>("TxtBarcode")->text(), QStringLiteral("8000000000011"));
    p.Widget<QCheckBox>("CheckTipoRicerca")->click();
    QCOMPARE(p.f().risultati()->rowCount(), 0);
    for (QLineEdit* c : p.Campi({"TxtBarcode", "txtDescrizione1", "TxtDetCodiceLoro", "txtPrVe1", "txtQta",
                                 "txtQtaReale", "TxtIdProdotto", "txtProdeliminto", "txtPrezAcquisto"}))
        QVERIFY2(c->text().isEmpty(), qPrintable(c->objectName()));
    QCOMPARE(p.AltezzaPannello(), 1695);

    // with a description the search runs again in the new mode
    QVERIFY(p.Widget<QCheckBox>("CheckTipoRicerca")->isChecked());
    // The word stands inside Acqua naturale and not at its start, so the one row shows the
    // contains mode at work.
    p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("naturale"));
    p.f().AttendiRicerca();
    QCOMPARE(p.f().risultati()->rowCount(), 1);
    p.Widget<QCheckBox>("CheckTipoRicerca")->setChecked(false);
    QCOMPARE(p.f().risultati()->rowCount(), 0);
    // The n after the blank leaves Acqua naturale as the only description with this beginning.
    p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("acqua n"));
    p.f().AttendiRicerca();
    QCOMPARE(p.f().risultati()->rowCount(), 1);
}

void TestRicerca::modello()
{
    ModelloRisultati m;
    // Attached before the first row, so that it watches the signals and indexes of each change
    // that follows.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.Accoda(QStringLiteral("C1"), QStringLiteral("Uno"), 1, Tabella::Prodotti);
    QCOMPARE(m.rowCount(), 0);   // queued rows wait for Pubblica
    m.Accoda(QStringLiteral("è"), QStringLiteral("Caffè"), 2, Tabella::ProdottiC, true);
    m.Pubblica();
    QCOMPARE(m.rowCount(), 2);
    // The code è is one character and gets 14 blanks to reach 15. Counted by its two UTF-8 bytes
    // it would get 13, and the column would shift.
    QCOMPARE(m.TestoRiga(1), QLatin1Char('*') + QString(14, QLatin1Char(' ')) + QStringLiteral("è - Caffè     Eli.") + QString(100, QLatin1Char(' ')) + QStringLiteral("2Eli."));
    // The table can be read back from the row through a role: 1 is the value of
    // Tabella::ProdottiC.
    QCOMPARE(m.data(m.index(1, 0), ModelloRisultati::RuoloTabella).toInt(), 1);
    m.Svuota();
    QCOMPARE(m.rowCount(), 0);
}

QTEST_MAIN(TestRicerca)
#include "tst_ricerca.moc"
