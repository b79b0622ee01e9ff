// The detail load of a result row, and the two clear procedures.
#include "core/connessione.h"
#include "core/tabelle.h"
#include "support/finestra_prova.h"
#include "support/piattaforma_prova.h"
#include "ui/inventario/pannello_dettaglio.h"

#include <QCheckBox>

namespace {

// Drives the inventory window on a test database and checks which product its detail fields hold
// after a scan, a pick in the result list, a failed load or a clear. Each test builds its own
// window from three lists: current products, eliminated ones and counted rows. The tests then read
// the widgets by object name, and the session's pick to see which table the product came from. The
// same id can exist in both product tables, so the test data pairs colliding ids with different
// quantities, and a mix-up shows as a wrong number.
struct Atteso {
    QString codice, descrizione, barcode, prVe, prAcq, qta, idProdotto, idEliminato, qtaReale;
};

// A failed QCOMPARE returns from this helper only, so the calling test still runs its next checks.
void Confronta(FrmInventario& f, const Atteso& a)
{
    QCOMPARE(Widget<QLineEdit>(&f, "TxtDetCodiceLoro")->text(), a.codice);
    QCOMPARE(Widget<QLineEdit>(&f, "txtDescrizione1")->text(), a.descrizione);
    QCOMPARE(Widget<QLineEdit>(&f, "TxtBarcode")->text(), a.barcode);
    QCOMPARE(Widget<QLineEdit>(&f, "txtPrVe1")->text(), a.prVe);
    QCOMPARE(Widget<QLineEdit>(&f, "txtPrezAcquisto")->text(), a.prAcq);
    QCOMPARE(Widget<QLineEdit>(&f, "txtQta")->text(), a.qta);
    QCOMPARE(Widget<QLineEdit>(&f, "TxtIdProdotto")->text(), a.idProdotto);
    QCOMPARE(Widget<QLineEdit>(&f, "txtProdeliminto")->text(), a.idEliminato);
    QCOMPARE(Widget<QLineEdit>(&f, "txtQtaReale")->text(), a.qtaReale);
    // Expected empty after both kinds of load, so it is fixed here and has no member in Atteso.
    QCOMPARE(Widget<QLineEdit>(&f, "TxtIdInvReale")->text(), QString());
}

// Callers pass 0 for one of the two ids, so a counted row belongs either to a current product or
// to an eliminated one.
ContatoProva Contato(qint64 idTarvino, qint64 idEliminato, const QVariant& giacenzaReale)
{
    ContatoProva c;
    c.descrizione = QStringLiteral("contato");
    c.giacenzaReale = giacenzaReale;
    c.giacenzaStatistica = 1;
    c.idTarvino = idTarvino;
    c.idEliminato = idEliminato;
    return c;
}

}   // namespace

// Qt Test runs the private slots in the order declared and calls a slot ending in _data before its
// namesake, to get the rows it runs on.
class TestDettaglio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void prodottoConDecimaliENull_data();
    void prodottoConDecimaliENull();
    void prodottoEliminato_data();
    void prodottoEliminato();
    void stessoIdNelleDueTabelle_data();
    void stessoIdNelleDueTabelle();
    void connessioneChiusaEdErrore();
    void pulizie();
};

// MotoriProva supplies the rows for the three tests that have a _data slot; the last two tests
// have none and run once.
void TestDettaglio::prodottoConDecimaliENull_data() { MotoriProva(); }
void TestDettaglio::prodottoConDecimaliENull()
{
    // The first product carries padding: its code and description must come out trimmed, while the
    // barcode keeps its spaces. The price 0.125 lies exactly halfway and is expected as 0,12, not
    // 0,13. The second product has no barcode, prices or quantity, which must read as an empty
    // text and zeros.
    FinestraProva p(
        {ProdottoProva{4, QStringLiteral("C4  "), QStringLiteral(" Biscotti "), QStringLiteral(" 8001 "),
                       1234.5, 0.125, 12.5},
         ProdottoProva{5, QStringLiteral("C5"), QStringLiteral("Senza dati"), {}, {}, {}, {}}},
        {}, {Contato(4, 0, 3.5), Contato(0, 5, 99)}, Avvio::Connessa);
    p.Scansiona(QStringLiteral("C4"));
    // the book and counted quantities keep their decimals
    Confronta(p.f(), {QStringLiteral("C4"), QStringLiteral("Biscotti"), QStringLiteral(" 8001 "), QStringLiteral("1.234,50 €"), QStringLiteral("0,12 €"), QStringLiteral("12,5"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("3,5")});
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::Prodotti);
    QCOMPARE(p.f().sessione().Scelta().idTarvino, 4.0);
    QCOMPARE(p.f().sessione().Scelta().idEliminato, 0.0);

    // the counted row of an eliminated product with the same id is not this one's
    p.Scansiona(QStringLiteral("C5"));
    // Nothing is cleared between the two scans, so a value left over from C4, such as 12,5 or 3,5,
    // would fail here. The real quantity must be 0: the 99 belongs to eliminated product 5.
    Confronta(p.f(), {QStringLiteral("C5"), QStringLiteral("Senza dati"), QString(), QStringLiteral("0,00 €"), QStringLiteral("0,00 €"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0")});
    QVERIFY(p.errori.isEmpty());
    QVERIFY(p.f().isEnabled());
}

void TestDettaglio::prodottoEliminato_data() { MotoriProva(); }
void TestDettaglio::prodottoEliminato()
{
    // Id 100 is counted twice: 55 under the current products' id and 2.25 under the eliminated
    // ones'. Only 2,25 may appear.
    FinestraProva p({Articolo(1, QStringLiteral("A1"), QStringLiteral("Altro"))},
                    {ProdottoProva{100, QStringLiteral("E100"), QStringLiteral("Eliminato"), QStringLiteral("900"),
                                   3, 2, 7}},
                    {Contato(100, 0, 55), Contato(0, 100, 2.25)}, Avvio::Connessa);
    ProdottoCaricato prima;   // the pick of a product before
    prima.id = 9;
    // Leaves an earlier pick in the session, so the check for idTarvino 0 below proves that
    // loading an eliminated product replaces it.
    p.f().sessione().Imposta(prima);
    p.Scansiona(QStringLiteral("900"));   // pass 3
    Confronta(p.f(), {QStringLiteral("E100"), QStringLiteral("Eliminato"), QStringLiteral("900"), QStringLiteral("3,00 €"), QStringLiteral("2,00 €"), QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("2,25")});
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::ProdottiC);
    QCOMPARE(p.f().sessione().Scelta().idTarvino, 0.0);
    QCOMPARE(p.f().sessione().Scelta().idEliminato, 100.0);
}

void TestDettaglio::stessoIdNelleDueTabelle_data() { MotoriProva(); }
void TestDettaglio::stessoIdNelleDueTabelle()
{
    // Both products have id 7 but differ in barcode, description, quantity (4 and 9) and counted
    // quantity (1 and 6), so each value tells which table it was read from.
    FinestraProva p({Articolo(7, QStringLiteral("P7"), QStringLiteral("Pane fresco"), QStringLiteral("111"), 4)},
                    {Articolo(7, QStringLiteral("V7"), QStringLiteral("Pane vecchio"), QStringLiteral("222"), 9)},
                    {Contato(7, 0, 1), Contato(0, 7, 6)}, Avvio::Connessa);

    // scanning the eliminated product's barcode loads that product
    p.Scansiona(QStringLiteral("222"));
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Pane vecchio"));
    QCOMPARE(p.Widget<QLineEdit>("txtProdeliminto")->text(), QStringLiteral("7"));
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("0"));
    QCOMPARE(p.Widget<QLineEdit>("txtQtaReale")->text(), QStringLiteral("6"));
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::ProdottiC);

    // both rows of a description search, each picked with the mouse
    p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("Pane"));
    // The rows can be read only once the search started by the new text has finished.
    p.f().AttendiRicerca();
    QCOMPARE(p.f().risultati()->rowCount(), 2);
    // The order of the two rows is not assumed: the eliminated one is known by its leading
    // asterisk, and 1 - marcata is the other.
    const int marcata = p.f().risultati()->TestoRiga(0).startsWith(QLatin1Char('*')) ? 0 : 1;
    QVERIFY(p.f().risultati()->TestoRiga(marcata).endsWith(QStringLiteral("7Eli.")));
    auto clic = [&](int riga) {
        const QRect r = p.Widget<QListView>("ListProdotti")->visualRect(p.f().risultati()->index(riga, 0));
        const QPoint punto(10, r.center().y());
        // A row scrolled out of view would put the point outside the viewport and the click would
        // miss it. A failure here leaves only the lambda, before the click.
        QVERIFY(p.Widget<QListView>("ListProdotti")->viewport()->rect().contains(punto));
        QTest::mouseClick(p.Widget<QListView>("ListProdotti")->viewport(), Qt::LeftButton, {}, punto);
    };
    clic(marcata);
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Pane vecchio"));
    QCOMPARE(p.Widget<QLineEdit>("txtQta")->text(), QStringLiteral("9"));
    QCOMPARE(p.Widget<QLineEdit>("txtQtaReale")->text(), QStringLiteral("6"));
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::ProdottiC);
    clic(1 - marcata);
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Pane fresco"));
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("7"));
    QCOMPARE(p.Widget<QLineEdit>("txtProdeliminto")->text(), QStringLiteral("0"));
    QCOMPARE(p.Widget<QLineEdit>("txtQtaReale")->text(), QStringLiteral("1"));
    QVERIFY(p.f().sessione().Scelta().tabella == Tabella::Prodotti);
    // Going back to the first row covers the switch between the tables in both directions.
    clic(marcata);
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Pane vecchio"));
}

void TestDettaglio::connessioneChiusaEdErrore()
{
    FinestraProva p({Articolo(1, QStringLiteral("A1"), QStringLiteral("Uno")),
                     Articolo(2, QStringLiteral("A2"), QStringLiteral("Due"))},
                    {}, {}, Avvio::Connessa);
    p.Scansiona(QStringLiteral("A"));
    p.Widget<QLineEdit>("txtNome")->setFocus();
    // Closed only after the scan has listed its rows, so that it is the load of a row that meets
    // the closed connection.
    p.principale.connessione().Chiudi();
    {
        // Must exist before the key is sent, since the message box opens while the key is being
        // handled.
        RispondiModali modali;
        QTest::keyClick(p.Widget<QLineEdit>("txtNome"), Qt::Key_Down);
        QCOMPARE(modali.visti.size(), 1);
        QCOMPARE(modali.visti[0].testo, QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
    }
    QCOMPARE(p.Widget<QLineEdit>("txtDescrizione1")->text(), QString());
    // A refused load leaves 0 here, unlike the clear procedures, which leave the field empty.
    QCOMPARE(p.Widget<QLineEdit>("txtQtaReale")->text(), QStringLiteral("0"));
    QVERIFY(p.f().isEnabled());

    // a failing lookup is reported without a label and the window stays usable
    p.principale.connessione().Apri(QStringLiteral("Provider=SQLite;Data Source=prova.db"),
                                    p.piattaforma.CartellaProgramma());
    // The connection is open again, so the load gets past that check and fails on the missing
    // table instead.
    EseguiSqlite(p.piattaforma.Percorso(QStringLiteral("prova.db")), QStringLiteral("DROP TABLE Prodotti"));
    // Disabled by hand, so the last check proves that the failed load enables the window again.
    p.f().setEnabled(false);
    p.f().pannelloRicerca().SelezionaRiga(1);
    QCOMPARE(p.errori.size(), 1);
    QCOMPARE(p.errori[0].linea, short(4));
    QVERIFY(p.errori[0].descrizione.contains(QStringLiteral("Prodotti")));
    QVERIFY(p.f().isEnabled());
}

void TestDettaglio::pulizie()
{
    FinestraProva p({Articolo(1, QStringLiteral("A1"), QStringLiteral("Uno"), QStringLiteral("B1")),
                     Articolo(2, QStringLiteral("A2"), QStringLiteral("Uno bis"), QStringLiteral("B2"))},
                    {}, {}, Avvio::Connessa);
    // The fields that both procedures empty. TxtBarcode is not among them because the first call
    // keeps it and the second empties it.
    const QList<QLineEdit*> dettaglio = p.Campi({"TxtIdProdotto", "txtDescrizione1", "txtPrVe1", "txtQta",
                                                 "txtQtaReale", "TxtDetCodiceLoro", "txtProdeliminto",
                                                 "TxtIdInvReale", "txtPrezAcquisto"});
    auto carica = [&] {
        p.Widget<QLineEdit>("txtNome")->setText(QStringLiteral("Uno"));
        p.f().AttendiRicerca();
        p.f().pannelloRicerca().SelezionaRiga(0);
        // A load leaves this field empty, so without a value set by hand the check that it was
        // cleared would prove nothing.
        p.Widget<QLineEdit>("TxtIdInvReale")->setText(QStringLiteral("33"));
        // Neither procedure may touch this field; the 4 is checked after the last clear.
        p.Widget<QLineEdit>("TxtCopieReali")->setText(QStringLiteral("4"));
        QCOMPARE(p.AltezzaPannello(), 2195);
    };

    carica();
    p.f().dettaglio().Svuota(true);   // keeps the barcode and the search
    for (QLineEdit* c : dettaglio)
        QVERIFY2(c->text().isEmpty(), qPrintable(c->objectName()));
    QVERIFY(!p.Widget<QLineEdit>("TxtBarcode")->text().isEmpty());
    QCOMPARE(p.Widget<QLineEdit>("txtNome")->text(), QStringLiteral("Uno"));
    QCOMPARE(p.f().risultati()->rowCount(), 2);

    carica();
    p.f().sessione().Svuota();   // the detail empties with it; the search as well below
    p.Widget<QLineEdit>("txtNome")->clear();
    for (QLineEdit* c : dettaglio)
        QVERIFY2(c->text().isEmpty(), qPrintable(c->objectName()));
    QCOMPARE(p.Widget<QLineEdit>("TxtBarcode")->text(), QString());
    QCOMPARE(p.Widget<QLineEdit>("txtNome")->text(), QString());
    // There is no AttendiRicerca before this: clearing the search text must drop the rows at once
    // and bring the panel down from 2195 to 1695.
    QCOMPARE(p.f().risultati()->rowCount(), 0);
    QCOMPARE(p.AltezzaPannello(), 1695);
    QCOMPARE(p.AltezzaLista(), 390);
    QCOMPARE(p.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("4"));
    QCOMPARE(p.f().sessione().Scelta().idTarvino, 1.0);   // the state of the last load stays
    QVERIFY(p.errori.isEmpty());
}

// The class is declared in a .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestDettaglio)
#include "tst_dettaglio.moc"
