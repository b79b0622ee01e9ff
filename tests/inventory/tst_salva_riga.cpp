// Saving a count through the real window: the quantity checks, the insert and
// the addition, the reset of the window and the lines of LOGSalvaRiga.Dat.
#include "core/connessione.h"
#include "core/recordset.h"
#include "dati/conteggio.h"
#include "support/finestra_prova.h"
#include "support/piattaforma_prova.h"
#include "ui/inventario/pannello_salvataggio.h"

#include <QFont>

namespace {

// The first two products take stock and prices from the defaults of Articolo: 10 in stock, 2.5 for
// the public, 1.25 to buy. The second has an apostrophe in its description, which the log doubles.
// The third has stock 7 and the prices 1234.5 and 1000, large enough for a thousands point in the
// detail.
QList<ProdottoProva> Prodotti()
{
    return {
        Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011")),
        Articolo(2, QStringLiteral("B2"), QStringLiteral("L'albero"), QStringLiteral("8000000000028")),
        Articolo(3, QStringLiteral("C3"), QStringLiteral("Prezzo alto"), QStringLiteral("8000000000035"), 7,
                 1234.5, 1000),
    };
}

// Its id 100 lies outside the ids of Prodotti, so a save that confused the two id columns would
// show.
QList<ProdottoProva> Eliminati()
{
    return {Articolo(100, QStringLiteral("E1"), QStringLiteral("Vecchio prodotto"), QStringLiteral("8005555555555"), 3)};
}

// A row of InventarioReale counted before the test starts. Its public price 12.5, its barcode 800
// and its code, K and the id, differ from those of Prodotti, so a test can see whether a save took
// its data from the counted row or from the product. An invalid QVariant as stock is stored as
// Null.
ContatoProva Contato(qint64 idTarvino, const QVariant& giacenzaReale, const QString& descrizione,
                     const QVariant& giacenzaStatistica = 10)
{
    ContatoProva c;
    c.descrizione = descrizione;
    c.barcode = QStringLiteral("800");
    c.prezzoPubblico = 12.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaReale = giacenzaReale;
    c.giacenzaStatistica = giacenzaStatistica;
    c.idTarvino = idTarvino;
    c.codice = QStringLiteral("K") + QString::number(idTarvino);
    return c;
}

// The first line of the log, compared as a whole, so a change to a title, a width or the order of
// the columns shows up in primoConteggioPoiSomma.
const QString Intestazione = Campo(QStringLiteral("Log"), 14) + Campo(QStringLiteral("Data"), 14)
    + Campo(QStringLiteral("Ora"), 12) + Campo(QStringLiteral("IdInventario"), 12)
    + Campo(QStringLiteral("Descrizione"), 200) + Campo(QStringLiteral("IdProdTarvino"), 20)
    + Campo(QStringLiteral("IdProdC"), 20) + Campo(QStringLiteral("Barcode"), 40)
    + Campo(QStringLiteral("CodProd"), 40) + Campo(QStringLiteral("QtàReale"), 20)
    + Campo(QStringLiteral("QtàSparata"), 20);

// The numbers of the stored rows, to the last bit, through the program's own
// connection (the fixture's reading keeps 15 digits).
QList<QStringList> NumeriSalvati(FinestraProva& b)
{
    QList<QStringList> righe;
    // Ordered by key, so the rows come in the order of their insertion and can be compared by
    // position.
    RecordSet rs(b.principale.connessione(),
                 QStringLiteral("SELECT IDProdottoTarvino, IDProdottoEliminato, PrezzoPubblico, PrezzoAcquisto, "
                                "GiacenzaStatistica, GiacenzaReale FROM InventarioReale ORDER BY IDInventarioReale"));
    for (const RecordSet::Riga& riga : rs) {
        QStringList r;
        // Seventeen significant digits give different doubles different texts, so equal strings
        // mean equal values.
        for (int i = 0; i < rs.Colonne(); ++i)
            r << QString::number(riga.Valore(i).toDouble(), 'g', 17);
        righe << r;
    }
    return righe;
}

// Writes the expected values in the same format as NumeriSalvati, so the two sides are compared as
// text and need no tolerance.
QStringList Numeri(std::initializer_list<double> valori)
{
    QStringList r;
    for (double v : valori)
        r << QString::number(v, 'g', 17);
    return r;
}

// The window after a confirmed or refused quantity.
void VerificaPronta(FinestraProva& b, const QString& codice)
{
    // A saved or refused quantity leaves 1 in the field for the next product. A failed QCOMPARE in
    // here returns only from this helper: the test is marked as failed, but the lines after the
    // call still run.
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("1"));
    QCOMPARE(b.Widget<QLineEdit>("txtCodice")->text(), codice);
    // The focus can arrive later than the confirmation itself, hence the repeated check.
    QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("txtCodice"));
}

}   // namespace

// The window tests share one path: a product gets into the detail by a scan, a description or a
// counted row, a quantity is confirmed, and the test then compares the rows of InventarioReale,
// the lines of the log and the state of the window. testiPiuLarghiDelleColonne goes round the
// window and calls RegistraConteggio itself. Where a _data slot only calls MotoriProva, its test
// fetches no columns.
class TestSalvaRiga : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void primoConteggioPoiSomma_data();
    void primoConteggioPoiSomma();
    void quantita_data();
    void quantita();
    void codiceRifiutatoAttendeDopoInvio();
    void invioSenzaProdotto();
    void prodottoEliminatoContatoDueVolte_data();
    void prodottoEliminatoContatoDueVolte();
    void apostrofoEPrezzoConEuro_data();
    void apostrofoEPrezzoConEuro();
    void salvaDopoLaScelta_data();
    void salvaDopoLaScelta();
    void evidenziaPerChiave_data();
    void evidenziaPerChiave();
    void evidenziaVisibile();
    void giacenzaNullNonRiceveConteggi_data();
    void giacenzaNullNonRiceveConteggi();
    void logScrittoAncheSeIlRicaricamentoFallisce();
    void connessioneChiusa();
    void clicNellaQuantita_data();
    void clicNellaQuantita();
    void virgolaDelTastierino_data();
    void virgolaDelTastierino();
    void descrizioneVuota();
    void codiceSconosciuto_data();
    void codiceSconosciuto();
    void testiPiuLarghiDelleColonne();
    void secondaConfermaDuranteIlSalvataggio();
    void numeriComeLiMostraIlDettaglio_data();
    void numeriComeLiMostraIlDettaglio();
    void rigaSceltaSparitaPrimaDelSalvataggio_data();
    void rigaSceltaSparitaPrimaDelSalvataggio();
    void ricercaDopoIlCaricamento_data();
    void ricercaDopoIlCaricamento();
};

void TestSalvaRiga::primoConteggioPoiSomma_data() { MotoriProva(); }
void TestSalvaRiga::primoConteggioPoiSomma()
{
    FinestraProva b(Prodotti(), Eliminati());
    // the steps in their order: the count told stored before its log line,
    // the list shown after it
    QStringList passi;
    // The two slots note how many lines the log holds when each signal arrives: none at Salvato,
    // two at Registrato, namely the header of the new file and the line of this count.
    QObject::connect(&b.f().salvataggio(), &PannelloSalvataggio::Salvato, &b.f(),
                     [&] { passi << QStringLiteral("salvato, righe del registro %1").arg(b.RigheLog().size()); });
    QObject::connect(&b.f().salvataggio(), &PannelloSalvataggio::Registrato, &b.f(),
                     [&] { passi << QStringLiteral("in elenco, righe del registro %1").arg(b.RigheLog().size()); });
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    QCOMPARE(passi, (QStringList{"salvato, righe del registro 0", "in elenco, righe del registro 2"}));

    const QString tutte = QStringLiteral(
        "IDInventarioReale, DescProdotto, Barcode, PrezzoPubblico, PrezzoAcquisto, IVA, IDCategoria, "
        "Categoria, UM, Modifica, Modificato, GiacenzaReale, GiacenzaStatistica, DataModifica, "
        "IDProdottoTarvino, IDProdottoEliminato, CodInterno");
    // Description, barcode, code, prices and book stock are copied from the product, and the typed
    // 3 goes into GiacenzaReale. The product's id stands in IDProdottoTarvino, while the column
    // for eliminated products gets 0.
    QCOMPARE(b.Tabella(tutte),
             (QList<QStringList>{{"1", "Acqua naturale", "8000000000011", "2.5", "1.25", "0", "1000",
                                  "Generico", QStringLiteral("N°"), "0", "0", "3", "10", "2024-12-17", "1",
                                  "0", "A1"}}));
    // On a first count the log line has neither a row id nor a single quantity: the field after
    // Salva and the last one are empty, and the 3 is the total.
    QCOMPARE(b.RigheLog(),
             (QStringList{Intestazione,
                          RigaLog("Salva", "", "Acqua naturale", "1", "0", "8000000000011", "A1", "3", "")}));
    QCOMPARE(b.RigheLog().at(1).size(), 403);
    // the header holds "à" as one byte of Windows-1252
    QVERIFY(b.piattaforma.Leggi(QStringLiteral("LOGSalvaRiga.Dat")).contains("Qt\xe0Reale"));

    // the window is idle again, the new line highlighted
    VerificaPronta(b, QString());
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QString());
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QString());
    QCOMPARE(b.f().risultati()->rowCount(), 0);
    QCOMPARE(b.lista().rowCount(), 1);
    QCOMPARE(b.lista().Evidenziata(), 0);
    const QModelIndex desc = b.lista().index(0, ModelloInventario::Descrizione);
    const QModelIndex qta = b.lista().index(0, ModelloInventario::QtaReale);
    // The line just saved is told from the others by its colours: blue text, with the counted
    // quantity in bold red.
    QCOMPARE(desc.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
    QCOMPARE(qta.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    QVERIFY(qta.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(b.Widget<VistaConteggi>("lvwProdotti")->currentIndex().row(), 0);
    // Values at the purchase price: the book stock is 10 * 1.25 = 12,5, the count 3 * 1.25 = 3,75,
    // and the difference 8,75.
    QCOMPARE(b.Totali(), QStringLiteral("12,5|3,75|8,75"));

    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("2,5"));
    // The second count finds the row of the same product and adds to it: 3 + 2.5 = 5.5, still one
    // row.
    QCOMPARE(b.Tabella(), (QList<QStringList>{{"1", "Acqua naturale", "5.5", "1", "0"}}));
    QCOMPARE(b.RigheLog().size(), 3);
    // An addition logs the row id 1, the new total 5,5 and, in the last field, the 2,5 just typed.
    QCOMPARE(b.RigheLog().at(2),
             RigaLog("Salva", "1", "Acqua naturale", "1", "0", "8000000000011", "A1", "5,5", "2,5"));
    QCOMPARE(b.lista().Evidenziata(), 0);
    // The count is now worth 5.5 * 1.25 = 6,875. The difference 5,625 is shown to the cent as
    // 5,62, the half going to the even digit.
    QCOMPARE(b.Totali(), QStringLiteral("12,5|6,875|5,62"));
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::quantita_data()
{
    QTest::addColumn<QVariant>("esistente");   // GiacenzaReale already counted; invalid: none
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("totale");      // as stored; empty: nothing saved
    QTest::addColumn<QString>("messaggio");   // the box shown, "" for none

    const QString oltre = QStringLiteral("La quantità è superiore a 1000!!");
    QTest::newRow("2,5 + 2,5") << QVariant(2.5) << "2,5"
                               << "5"
                               << "";
    // The limit is inclusive: 1000 is saved, and the next case, a cent more, is refused.
    QTest::newRow("1000 saved") << QVariant() << "1000"
                                << "1000"
                                << "";
    QTest::newRow("1000,01 refused") << QVariant() << "1000,01"
                                     << "" << oltre;
    // A point followed by three digits separates thousands, so this is 1000 and still within the
    // limit.
    QTest::newRow("1.000 is one thousand") << QVariant() << "1.000"
                                           << "1000"
                                           << "";
    // Point and comma together read as 1000.5, a valid number over the limit.
    QTest::newRow("1.000,5 refused") << QVariant() << "1.000,5"
                                     << "" << oltre;
    // Zero is a count like any other and creates a row, which sets the product apart from one
    // never counted.
    QTest::newRow("0 inserts 0") << QVariant() << "0"
                                 << "0"
                                 << "";
    // Adding nothing leaves the total at 4, yet the body expects a log line for it as for any
    // other save.
    QTest::newRow("0 leaves the total") << QVariant(4) << "0"
                                        << "4"
                                        << "";
    // A minus sign in front is accepted and corrects an earlier count: 10 - 3 = 7.
    QTest::newRow("-3 lowers") << QVariant(10) << "-3"
                               << "7"
                               << "";
    const QString punto = QStringLiteral(" non è valida: il punto va solo tra le migliaia (1.000), i decimali dopo la "
                                         "virgola (2,5).");
    // One digit after the point makes no group of thousands. The text is refused with an
    // explanation and read neither as 1,5 nor as 15.
    QTest::newRow("1.5 is no number") << QVariant() << "1.5"
                                      << ""
                                      << "La quantità \"1.5\"" + punto;
    // Three digits do follow the point, but thousands cannot begin with a lone 0, so this is not
    // taken for 750. The 2 already counted stays.
    QTest::newRow("0.750 is no number") << QVariant(2) << "0.750"
                                        << ""
                                        << "La quantità \"0.750\"" + punto;
    QTest::newRow("2.50 is no number") << QVariant() << "2.50"
                                       << ""
                                       << "La quantità \"2.50\"" + punto;
    // A general number parser would read 1000 here, which the limit would let through, so the
    // exponent has to be refused by itself.
    QTest::newRow("1e3") << QVariant() << "1e3"
                         << ""
                         << "La quantità \"1e3\" non è valida: l'esponente (e) non si usa, scrivere il numero per intero.";
    QTest::newRow("2,5,5") << QVariant() << "2,5,5"
                           << ""
                           << "La quantità \"2,5,5\" non è valida: ha più di una virgola.";
    QTest::newRow("full-width digits") << QVariant() << QString::fromUtf16(u"\uff11\uff12") << ""
                                       << QString::fromUtf16(u"La quantità \"\uff11\uff12\" non è valida: ha cifre che "
                                                             u"non sono quelle della tastiera (0-9).");
    // The point is in a valid place and the number is 12345, so the message is the one on the
    // limit and not the one on the point.
    QTest::newRow("12.345 refused as too large") << QVariant() << "12.345"
                                                 << "" << oltre;
    // A barcode scanned into the wrong field is a valid number far above the limit, so it cannot
    // be added to the 2 already counted.
    QTest::newRow("barcode in the quantity") << QVariant(2) << "8001234567890"
                                             << "" << oltre;
    // Text that looks like a code is refused without a box and simply moves to the code field.
    QTest::newRow("letters: a code, no word") << QVariant() << "12a"
                                              << ""
                                              << "";
    // The minus sign counts only in front of the digits; between them it makes the text a code.
    QTest::newRow("a code with a dash, no word") << QVariant() << "12-34"
                                                 << ""
                                                 << "";
    QTest::newRow("empty") << QVariant() << ""
                           << ""
                           << "";
}

void TestSalvaRiga::quantita()
{
    QFETCH(QVariant, esistente);
    QFETCH(QString, testo);
    QFETCH(QString, totale);
    QFETCH(QString, messaggio);

    QList<ContatoProva> contati;
    if (esistente.isValid())
        contati << Contato(1, esistente, QStringLiteral("Acqua naturale"));
    FinestraProva b(Prodotti(), {}, contati);
    // The state before the attempt: a refusal has to leave exactly these rows, an earlier count
    // included.
    const auto prima = b.Tabella();
    b.Scansiona(QStringLiteral("8000000000011"));
    // In place before Enter is pressed, since a message box would otherwise wait for an answer and
    // hold up the test.
    RispondiModali r;
    // The two encodings give the same bytes only for plain ASCII. The full-width digits differ, so
    // they are set as text and only Enter is typed.
    if (testo.toLatin1() == testo.toUtf8()) {
        b.Quantita(testo);
    } else {   // what the keys of QTest cannot type
        b.Widget<QLineEdit>("TxtCopieReali")->setText(testo);
        QTest::keyClick(b.Widget<QLineEdit>("TxtCopieReali"), Qt::Key_Return);
    }

    if (messaggio.isEmpty()) {
        QCOMPARE(r.visti.size(), 0);
    } else {
        QCOMPARE(r.visti.size(), 1);
        // The message on the limit has its own title and the information icon; those on the form
        // of the number are warnings.
        const bool oltre = messaggio == QStringLiteral("La quantità è superiore a 1000!!");
        QCOMPARE(r.visti[0].titolo, oltre ? QStringLiteral("Contamerce") : QStringLiteral("Attenzione!!"));
        QCOMPARE(r.visti[0].testo, messaggio);
        QCOMPARE(r.visti[0].icona, oltre ? QMessageBox::Information : QMessageBox::Warning);
        QCOMPARE(r.visti[0].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    if (totale.isEmpty()) {
        // refused: nothing written, the text waits in the code field, the detail stays
        QCOMPARE(b.Tabella(), prima);
        QVERIFY(b.RigheLog().isEmpty());
        VerificaPronta(b, testo);
        QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Acqua naturale"));
    } else {
        // One row in either case: inserted if nothing was counted before, added to if there was.
        // Column 2 of the default reading is GiacenzaReale.
        QCOMPARE(b.Tabella().size(), 1);
        QCOMPARE(b.Tabella().at(0).at(2), totale);
        QCOMPARE(b.RigheLog().size(), 2);
        VerificaPronta(b, QString());
    }
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::codiceRifiutatoAttendeDopoInvio()
{
    // Another product's barcode scanned into the quantity field; the operator
    // closes the message with Enter, whose release lands in the code field.
    FinestraProva b(Prodotti());
    b.Scansiona(QStringLiteral("8000000000011"));
    InvioSuiMessaggi invio(&b.f());
    b.Quantita(QStringLiteral("8000000000028"));
    // Leaves time for the release of Enter to reach the code field. If it started a search there,
    // the barcode would load L'albero and the description checked below would change.
    QTest::qWait(200);
    QCOMPARE(invio.testi, QStringList{QStringLiteral("La quantità è superiore a 1000!!")});
    VerificaPronta(b, QStringLiteral("8000000000028"));
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Acqua naturale"));
    QVERIFY(b.Tabella().isEmpty());
}

void TestSalvaRiga::invioSenzaProdotto()
{
    FinestraProva b(Prodotti());
    // Without a product in the detail Enter neither saves nor resets: the 5 stays as typed. The
    // button below does reset the window.
    b.Quantita(QStringLiteral("5"));
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("5"));   // Enter does nothing there

    // the button without a product writes nothing and resets the window
    b.Widget<QLineEdit>("txtCodice")->setText(QStringLiteral("resto"));
    QTest::mouseClick(b.Widget<QPushButton>("cmdSalva"), Qt::LeftButton);
    VerificaPronta(b, QString());
    QVERIFY(b.Tabella().isEmpty());
    QVERIFY(b.RigheLog().isEmpty());
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::prodottoEliminatoContatoDueVolte_data() { MotoriProva(); }
void TestSalvaRiga::prodottoEliminatoContatoDueVolte()
{
    FinestraProva b(Prodotti(), Eliminati());
    // An eliminated product is stored with its id in IDProdottoEliminato and 0 in the other id
    // column. The second count has to find that row again: 2 + 3 = 5 in one row, and only the
    // second log line carries the row id 1.
    b.Conta(QStringLiteral("8005555555555"), QStringLiteral("2"));
    b.Conta(QStringLiteral("8005555555555"), QStringLiteral("3"));
    QCOMPARE(b.Tabella(), (QList<QStringList>{{"1", "Vecchio prodotto", "5", "0", "100"}}));
    QCOMPARE(b.RigheLog().mid(1),
             (QStringList{RigaLog("Salva", "", "Vecchio prodotto", "0", "100", "8005555555555", "E1", "2", ""),
                          RigaLog("Salva", "1", "Vecchio prodotto", "0", "100", "8005555555555", "E1", "5", "3")}));
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::apostrofoEPrezzoConEuro_data() { MotoriProva(); }
void TestSalvaRiga::apostrofoEPrezzoConEuro()
{
    FinestraProva b(Prodotti());
    b.Scansiona(QStringLiteral("8000000000035"));
    // The detail shows the price as text with a thousands point, a decimal comma and the euro
    // sign; the save has to turn it back into the number 1234.5.
    QCOMPARE(b.Widget<QLineEdit>("txtPrVe1")->text(), QStringLiteral("1.234,50 €"));
    b.Quantita(QStringLiteral("1"));
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("1"));

    QCOMPARE(b.Tabella(QStringLiteral("DescProdotto, PrezzoPubblico, PrezzoAcquisto")),
             (QList<QStringList>{{"Prezzo alto", "1234.5", "1000"}, {"L'albero", "2.5", "1.25"}}));
    // stored single, logged doubled
    QCOMPARE(b.RigheLog().at(2),
             RigaLog("Salva", "", "L''albero", "2", "0", "8000000000028", "B2", "1", ""));
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::salvaDopoLaScelta_data() { MotoriProva(); }
void TestSalvaRiga::salvaDopoLaScelta()
{
    FinestraProva b(Prodotti(), {}, {Contato(1, 4, QStringLiteral("Acqua naturale"))});
    b.ScegliRiga(0);
    // The price comes from the counted row; Prodotti has 2.5 for the same product.
    QCOMPARE(b.Widget<QLineEdit>("txtPrVe1")->text(), QStringLiteral("12,5"));
    QCOMPARE(b.Widget<QLineEdit>("txtPrezAcquisto")->text(), QStringLiteral("1,25"));
    b.Quantita(QStringLiteral("2"));
    QCOMPARE(b.Tabella(QStringLiteral("GiacenzaReale, PrezzoPubblico, IDProdottoTarvino")),
             (QList<QStringList>{{"6", "12.5", "1"}}));
    // Barcode 800 and code K1 are those of the counted row as well, and the total is 4 + 2 = 6.
    QCOMPARE(b.RigheLog().at(1), RigaLog("Salva", "1", "Acqua naturale", "1", "0", "800", "K1", "6", "2"));
    // The key of the picked row is cleared with the rest of the detail, so it cannot outlive the
    // product it belongs to.
    QCOMPARE(b.Widget<QLineEdit>("TxtIdInvReale")->text(), QString());
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::evidenziaPerChiave_data() { MotoriProva(); }
void TestSalvaRiga::evidenziaPerChiave()
{
    FinestraProva b(Prodotti(), {},
                    {Contato(2, 1, QStringLiteral("L'albero")), Contato(3, 1, QStringLiteral("Prezzo alto"))});
    // the server lists the rows in another order than their keys (SQL Server
    // moves a row it updated to the end): the list keeps them in key order
    if (!b.dati->SqlServer())
        b.principale.connessione().Esegui(QStringLiteral("PRAGMA reverse_unordered_selects = ON"));
    // The rows present at the start have the keys 1 and 2, so the new one gets 3 and belongs at
    // index 2, even where SQLite hands the rows over in reverse.
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    QCOMPARE(b.lista().Testo(2, ModelloInventario::ID), QStringLiteral("3"));
    QCOMPARE(b.lista().Evidenziata(), 2);

    b.Conta(QStringLiteral("8000000000035"), QStringLiteral("1"));
    // Product 3 has the key 2, in the middle of the list. A highlight put on the last row, or left
    // where the previous save had it, would miss it.
    QCOMPARE(b.lista().Testo(b.lista().Evidenziata(), ModelloInventario::ID), QStringLiteral("2"));
    QCOMPARE(b.lista().Evidenziata(), 1);
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::evidenziaVisibile()
{
    // The saved row is also the selected one; with the focus back in the code
    // field its own colours show, not the selection's.
    FinestraProva b(Prodotti(), {}, {Contato(2, 1, QStringLiteral("L'albero"))});
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("1"));
    const int riga = b.lista().Evidenziata();
    QCOMPARE(riga, 0);
    QVERIFY(b.Widget<VistaConteggi>("lvwProdotti")->selectionModel()->isRowSelected(riga, {}));
    // The picture has to wait for the focus, since a selected row is drawn differently while the
    // list has it.
    QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("txtCodice"));
    const QImage schermo = b.Widget<VistaConteggi>("lvwProdotti")->viewport()->grab().toImage();
    // Counts the pixels in one cell of the saved row that the given condition accepts. visualRect
    // gives viewport coordinates, and the picture is of the viewport, so the two fit without a
    // shift.
    auto pixel = [&](int colonna, auto vicino) {
        const QRect r = b.Widget<VistaConteggi>("lvwProdotti")->visualRect(b.f().pannelloLista().IndiceLista(riga, colonna));
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += vicino(QColor(schermo.pixel(x, y))) ? 1 : 0;
        return n;
    };
    // Ranges and not exact colours, because smoothed text mixes its colour with the background at
    // the edges.
    const auto blu = [](const QColor& c) { return c.red() < 80 && c.green() < 80 && c.blue() > 180; };
    const auto rosso = [](const QColor& c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; };
    QVERIFY(pixel(ModelloInventario::ID, blu) > 0);
    QVERIFY(pixel(ModelloInventario::QtaReale, rosso) > 0);
    // The quantity is drawn in red alone: neither the blue of the other columns nor a blue
    // selection may show in its cell.
    QCOMPARE(pixel(ModelloInventario::QtaReale, blu), 0);
}

void TestSalvaRiga::giacenzaNullNonRiceveConteggi_data() { MotoriProva(); }
void TestSalvaRiga::giacenzaNullNonRiceveConteggi()
{
    // The row exists, but its counted quantity is Null. In SQL Null + 2 is Null again and the
    // count would vanish, so the save refuses and names the row by its ID.
    FinestraProva b(Prodotti(), {}, {Contato(1, QVariant(), QStringLiteral("Acqua naturale"))});
    b.Scansiona(QStringLiteral("8000000000011"));
    RispondiModali r;
    b.Quantita(QStringLiteral("2"));

    // said, not the irreversible error: the station goes on
    QVERIFY(b.errori.isEmpty());
    QCOMPARE(r.visti.size(), 1);
    QVERIFY2(r.visti[0].testo.startsWith(QStringLiteral("Il prodotto ha già una riga contata (ID 1)")),
             qPrintable(r.visti[0].testo));
    // The fixture writes Null as <NULL>, which tells an untouched Null from 0 and from an empty
    // text.
    QCOMPARE(b.Tabella(), (QList<QStringList>{{"1", "Acqua naturale", "<NULL>", "1", "0"}}));
    QVERIFY(b.RigheLog().isEmpty());
}

void TestSalvaRiga::logScrittoAncheSeIlRicaricamentoFallisce()
{
    // another row the list cannot read: listed marked, the save and its log go on
    FinestraProva b(Prodotti(), {}, {Contato(2, 1, QStringLiteral("L'albero"), QVariant())});
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));

    QCOMPARE(b.Tabella().size(), 2);
    QCOMPARE(b.RigheLog().at(1), RigaLog("Salva", "", "Acqua naturale", "1", "0", "8000000000011", "A1", "3", ""));
    // The row with the Null book stock is listed along with the new one. The list may fill after
    // the save, so the count is checked repeatedly.
    QTRY_COMPARE(b.f().inventario()->rowCount(), 2);
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::connessioneChiusa()
{
    FinestraProva b(Prodotti());
    b.Scansiona(QStringLiteral("8000000000011"));
    // Closed only after the scan, so the detail is filled and the save is the first to meet the
    // closed connection. Tabella still reads the table below, so it does not depend on this
    // connection.
    b.principale.connessione().Chiudi();
    RispondiModali r;
    b.Quantita(QStringLiteral("3"));

    QCOMPARE(r.visti.size(), 1);
    QCOMPARE(r.visti[0].titolo, QStringLiteral("Attenzione!!"));
    QCOMPARE(r.visti[0].testo, QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
    QVERIFY(b.Tabella().isEmpty());
    QVERIFY(b.RigheLog().isEmpty());
    // nothing stored, nothing lost: the product and the quantity wait for Enter
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
    // After a refused number the focus goes to the code field; here it stays in the quantity, so
    // that Enter can be pressed again once the connection is back.
    QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("TxtCopieReali"));
    QVERIFY(b.f().isEnabled());
}

void TestSalvaRiga::clicNellaQuantita_data()
{
    QTest::addColumn<QString>("strada");   // how the product got into the detail
    QTest::newRow("after a scan") << "codice";
    QTest::newRow("coming back from the code field") << "rientro";
    QTest::newRow("after a description search") << "descrizione";
    QTest::newRow("after picking a counted row") << "lista";
}

void TestSalvaRiga::clicNellaQuantita()
{
    QFETCH(QString, strada);
    // The product is already counted with 4. That gives the list a row to pick and lets all four
    // ways end in the same total.
    FinestraProva b(Prodotti(), {}, {Contato(1, 4, QStringLiteral("Acqua naturale"))});
    if (strada == QLatin1String("codice")) {
        b.Scansiona(QStringLiteral("8000000000011"));   // the focus is in the field already
    } else if (strada == QLatin1String("rientro")) {
        b.Scansiona(QStringLiteral("8000000000011"));
        b.Widget<QLineEdit>("txtCodice")->setFocus();   // the operator went back to the code field
    } else if (strada == QLatin1String("descrizione")) {
        b.Widget<QLineEdit>("txtNome")->setFocus();
        QTest::keyClicks(b.Widget<QLineEdit>("txtNome"), QStringLiteral("Acqua"));
        // A description search selects nothing by itself, so Down is needed to choose the only row
        // found and load it into the detail.
        QTest::keyClick(b.Widget<QLineEdit>("txtNome"), Qt::Key_Down);
    } else {
        b.ScegliRiga(0);
    }
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("1"));

    // a click in the middle of the field: the whole "1" is selected, so 3 replaces it
    QWidget* campo = b.Widget<QLineEdit>("TxtCopieReali");
    // Sent to the native window with mapped coordinates and not to the widget, so that Qt itself
    // finds the field under the pointer and moves the focus, as with a real click. The point lies
    // 20 pixels to the right of the centre.
    QTest::mouseClick(campo->window()->windowHandle(), Qt::LeftButton, {},
                      campo->mapTo(campo->window(), campo->rect().center() + QPoint(20, 0)));
    // With a bare caret in place of the selection, the key 3 would make 13 or 31.
    QTRY_COMPARE(b.Widget<QLineEdit>("TxtCopieReali")->selectedText(), QStringLiteral("1"));
    QCOMPARE(b.f().focusWidget(), campo);
    QTest::keyClick(campo, Qt::Key_3);
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
    QTest::keyClick(campo, Qt::Key_Return);
    QCOMPARE(b.Tabella().at(0).at(2), QStringLiteral("7"));   // 4 counted before, and 3
}

void TestSalvaRiga::virgolaDelTastierino_data()
{
    QTest::addColumn<int>("tasto");
    QTest::addColumn<QString>("testo");
    // what the layouts give for the keypad's decimal key
    QTest::newRow("KP_Decimal") << int(Qt::Key_Period) << ".";
    QTest::newRow("KP_Separator") << int(Qt::Key_Comma) << ",";
}

void TestSalvaRiga::virgolaDelTastierino()
{
    QFETCH(int, tasto);
    QFETCH(QString, testo);
    FinestraProva b(Prodotti());
    b.Scansiona(QStringLiteral("8000000000011"));
    QWidget* campo = b.Widget<QLineEdit>("TxtCopieReali");
    QTest::keyClick(campo, Qt::Key_2, Qt::KeypadModifier);
    // sendKeyEvent takes the text separately from the key, so the test can send exactly what a
    // layout gives. With the keypad modifier both the point and the comma have to arrive in the
    // field as a comma.
    QTest::sendKeyEvent(QTest::Click, campo, Qt::Key(tasto), testo, Qt::KeypadModifier);
    QTest::keyClick(campo, Qt::Key_5, Qt::KeypadModifier);
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("2,5"));
    QTest::keyClick(campo, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(b.Tabella().at(0).at(2), QStringLiteral("2.5"));
    // the main keyboard's dot is still a dot
    b.Scansiona(QStringLiteral("8000000000011"));
    // Without the keypad modifier nothing is replaced, and 1.5 stays the kind of text that the
    // save refuses.
    QTest::keyClicks(campo, QStringLiteral("1.5"));
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("1.5"));
}

void TestSalvaRiga::descrizioneVuota()
{
    // a product is loaded by its id: an empty description is counted and stored empty
    ProdottoProva nulla = Articolo(1, QStringLiteral("A1"), QString(), QStringLiteral("8000000000011"));
    nulla.descrizione = QVariant();   // Null in the table
    FinestraProva b(QList<ProdottoProva>{
        nulla, Articolo(2, QStringLiteral("B2"), QStringLiteral(""), QStringLiteral("8000000000028"))});
    // Three counts for two products. The third finds the first row again by the product's id and
    // adds to it, 3 + 1 = 4, though there is no description to go by.
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("2"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    // The Null of Prodotti is stored as an empty text, just like the empty description of the
    // second product; a stored Null would read <NULL> here.
    QCOMPARE(b.Tabella(), (QList<QStringList>{{"1", "", "4", "1", "0"}, {"2", "", "2", "2", "0"}}));
    // The header and one line for each of the three counts.
    QCOMPARE(b.RigheLog().size(), 4);
    QCOMPARE(b.RigheLog().at(3), RigaLog("Salva", "1", "", "1", "0", "8000000000011", "A1", "4", "1"));
    VerificaPronta(b, QString());
    QCOMPARE(b.lista().rowCount(), 2);
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::codiceSconosciuto_data()
{
    QTest::addColumn<QString>("prima");   // how the product before was loaded
    QTest::newRow("a product scanned") << "8000000000011";
    QTest::newRow("an eliminated product scanned") << "8005555555555";
    // An empty text tells the body to pick row 0 of the list and not to scan.
    QTest::newRow("a counted row picked") << "";
}

void TestSalvaRiga::codiceSconosciuto()
{
    QFETCH(QString, prima);
    FinestraProva b(Prodotti(), Eliminati(), {Contato(2, 4, QStringLiteral("L'albero"))});
    if (prima.isEmpty())
        b.ScegliRiga(0);
    else
        b.Scansiona(prima);
    // Filled in all three cases, with 0 for an eliminated product, so the empty field found below
    // is the work of the unknown code.
    QVERIFY(!b.Widget<QLineEdit>("TxtIdProdotto")->text().isEmpty());
    // The rows before the unknown code, among them the earlier count of L'albero, which the
    // quantity typed later must not reach.
    const auto tabella = b.Tabella();

    RispondiModali r;
    b.Scansiona(QStringLiteral("8009999999999"));
    // nothing loaded any more: the detail and the product ids are empty
    for (QLineEdit* c : b.Campi({"TxtIdProdotto", "txtProdeliminto", "txtDescrizione1", "TxtBarcode",
                                 "TxtDetCodiceLoro", "txtPrVe1", "txtPrezAcquisto", "txtQta", "txtQtaReale",
                                 "TxtIdInvReale"}))
        QVERIFY2(c->text().isEmpty(), qPrintable(c->objectName()));
    QCOMPARE(b.f().sessione().Scelta().idTarvino, 0.0);
    QCOMPARE(b.f().sessione().Scelta().idEliminato, 0.0);
    // said in the description bar, in red, without a box; the code selected for the next scan
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->placeholderText(),
             QStringLiteral("Prodotto non trovato"));
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->palette().color(QPalette::Base), QColor(255, 0, 0));
    QCOMPARE(b.Widget<QLineEdit>("txtCodice")->selectedText(), QStringLiteral("8009999999999"));
    QCOMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("txtCodice"));
    // Gives a box opened through the event loop the time to appear before the check that there was
    // none.
    QTest::qWait(50);
    QVERIFY(r.visti.isEmpty());

    // a quantity typed now goes to no product
    b.Quantita(QStringLiteral("3"));
    // Both ways to confirm are tried, Enter in the quantity field and the button.
    b.Widget<QPushButton>("cmdSalva")->click();
    QCOMPARE(b.Tabella(), tabella);
    QVERIFY(b.RigheLog().isEmpty());

    // the next product found clears the mark
    b.Scansiona(QStringLiteral("8000000000028"));
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("L'albero"));
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->placeholderText(), QString());
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::testiPiuLarghiDelleColonne()
{
    // A shop's Prodotti may hold wider texts than the columns of the count:
    // the save copies what fits, the widths being the server's own.
    if (StringaTds().isEmpty())
        QSKIP("CONTAMERCE_TDS is not set");
    const QString lunga = QStringLiteral("Caffè ") + QString(294, QLatin1Char('x'));   // 300 characters
    QList<ProdottoProva> prodotti = Prodotti();
    prodotti[0].descrizione = lunga;
    prodotti[0].codice = QStringLiteral("A1234567890");
    // The columns are altered before Riempi, because the description of 300 characters has to fit
    // into Prodotti. CodInterno is narrowed to 8 so that the code of 11 characters does not fit
    // into the count.
    DatabaseProva db(Motore::Tds, QString());
    db.Esegui(QStringLiteral("ALTER TABLE Prodotti ALTER COLUMN Descrizione nvarchar(400)"));
    db.Esegui(QStringLiteral("ALTER TABLE InventarioReale ALTER COLUMN CodInterno nvarchar(8)"));
    db.Riempi(prodotti);
    PiattaformaProva p;
    Connessione conn;
    conn.Apri(db.Stringa(), p.CartellaProgramma());
    Conteggio c;
    c.descrizione = lunga;
    c.codInterno = QStringLiteral("A1234567890");
    c.barcode = QStringLiteral("8000000000011");
    c.data = QDate(2024, 12, 17);
    c.idTarvino = 1;
    c.quantita = 2;
    const EsitoConteggio e = RegistraConteggio(conn, c);
    QVERIFY(e.nuovaRiga);
    RegistraConteggio(conn, c);   // an addition copies nothing
    // The description is cut to its first 255 characters and A1234567890 to A1234567, and the two
    // counts add up to 2 + 2 = 4.
    QCOMPARE(db.Interroga(QStringLiteral("SELECT DescProdotto, CodInterno, GiacenzaReale FROM InventarioReale")),
             (QList<QStringList>{{lunga.left(255), QStringLiteral("A1234567"), QStringLiteral("4")}}));
}

void TestSalvaRiga::secondaConfermaDuranteIlSalvataggio()
{
    // A scanner's second Enter that arrives while the save is still at work
    // (here: while it reloads the list, the detail still filled) is ignored.
    FinestraProva b(Prodotti());
    QVERIFY(b.parametri.Scrivi(QStringLiteral("RicaricaCompleta"), QStringLiteral("1")));
    // Started after the setting is written and before the slot below is connected, so a reset of
    // the list during the start cannot use up the one extra confirmation.
    b.Avvia();
    int conferme = 0;
    QObject::connect(&b.lista(), &QAbstractItemModel::modelReset, &b.f(), [&] {
        // Only the first reset confirms again. A second save that got through would reset the list
        // once more, and without this condition the calls could nest without end.
        if (conferme++ == 0)
            b.f().salvataggio().cmdSalva_Click();
    });
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    // Shows that the extra confirmation really took place; otherwise the checks below would prove
    // nothing. Had it been saved, the total would be 6 and the log would have a third line.
    QVERIFY(conferme > 0);
    QCOMPARE(b.Tabella(), (QList<QStringList>{{"1", "Acqua naturale", "3", "1", "0"}}));
    QCOMPARE(b.RigheLog().size(), 2);
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::numeriComeLiMostraIlDettaglio_data() { MotoriProva(); }
void TestSalvaRiga::numeriComeLiMostraIlDettaglio()
{
    // A count stores the prices to the cent as the detail shows them, halves
    // to even on their decimal digits (2.675 is 2,68 though its binary value
    // lies below), and the book stock to its 15 significant digits; Null is 0.
    struct Caso {
        QVariant pubblico, acquisto, giacenza;
        // In the order public price, purchase price, book stock.
        double salvati[3];
    };
    // The half cents: 0.125 goes down to 0.12 and 1234567.885 to 1234567.88, as 2 and 8 are even,
    // while 98765432109.995 goes up to 98765432110, as 9 is odd. The stock 1234567890123.456 has
    // 16 digits; kept to 15 it ends in .46.
    const Caso casi[] = {
        {1.23456, 0.125, 12.5, {1.23, 0.12, 12.5}},
        {2.675, -0.004, 1234567890123.456, {2.68, 0, 1234567890123.46}},
        {98765432109.995, QVariant(), -3, {98765432110, 0, -3}},
        {1234567.885, 1234.5, QVariant(), {1234567.88, 1234.5, 0}},
    };
    QList<ProdottoProva> prodotti;
    // The index gives the id, the code and the last digit of the barcode, so the second loop can
    // scan the cases one by one in the same order.
    for (qint64 i = 0; i < qint64(std::size(casi)); ++i)
        prodotti << Articolo(i + 1, QStringLiteral("N%1").arg(i + 1), QStringLiteral("Prodotto %1").arg(i + 1),
                             QStringLiteral("80000000001%1").arg(i + 1), casi[i].giacenza, casi[i].pubblico,
                             casi[i].acquisto);
    FinestraProva b(prodotti);
    QList<QStringList> attesi;
    for (qint64 i = 0; i < qint64(std::size(casi)); ++i) {
        b.Conta(QStringLiteral("80000000001%1").arg(i + 1), QStringLiteral("2"));
        const double* v = casi[i].salvati;
        // In the column order of NumeriSalvati: the product's id, 0 for the eliminated one, the
        // two prices, the book stock and the 2 counted.
        attesi << Numeri({double(i + 1), 0, v[0], v[1], v[2], 2});
    }
    QCOMPARE(NumeriSalvati(b), attesi);
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::rigaSceltaSparitaPrimaDelSalvataggio_data() { MotoriProva(); }
void TestSalvaRiga::rigaSceltaSparitaPrimaDelSalvataggio()
{
    // A counted row picked in the list, then deleted by another station: the
    // save inserts it again with what the list showed (its prices in full,
    // not to the cent; the doubled apostrophes of an old row made single).
    ContatoProva c = Contato(2, 4, QStringLiteral("L''albero"), 7.25);
    // Prices with more than two decimals: rounded to the cent they would come back as 12.35 and
    // 0.12 and fail the comparison at the end.
    c.prezzoPubblico = 12.3456;
    c.prezzoAcquisto = 0.125;
    // This row belongs to an eliminated product: its Tarvino id is 0, which also gives it the code
    // K0, and the id 100 is set separately.
    ContatoProva e = Contato(0, 1, QStringLiteral("Vecchio prodotto"), 3);
    e.idEliminato = 100;
    FinestraProva b(Prodotti(), Eliminati(), {c, e});
    for (int riga : {0, 1}) {
        // The test relies on index riga showing the key riga + 1 in both rounds, so that the row
        // deleted next is the one just picked.
        b.ScegliRiga(riga);
        // Deleted without the window knowing: the detail still holds the row's data and key, but
        // the save finds nothing to add to.
        b.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = %1").arg(riga + 1));
        b.Quantita(QStringLiteral("3"));
    }
    // Each total is the 3 just typed. The earlier 4 and 1 went with the deleted rows and are not
    // brought back.
    QCOMPARE(b.Tabella(QStringLiteral("DescProdotto, Barcode, CodInterno, GiacenzaReale")),
             (QList<QStringList>{{"L'albero", "800", "K2", "3"}, {"Vecchio prodotto", "800", "K0", "3"}}));
    // For L'albero the book stock 7.25 and both prices are those of the deleted row; Prodotti
    // would have given 10, 2.5 and 1.25.
    QCOMPARE(NumeriSalvati(b), (QList<QStringList>{Numeri({2, 0, 12.3456, 0.125, 7.25, 3}), Numeri({0, 100, 12.5, 1.25, 3, 3})}));
    QVERIFY(b.errori.isEmpty());
}

void TestSalvaRiga::ricercaDopoIlCaricamento_data() { MotoriProva(); }
void TestSalvaRiga::ricercaDopoIlCaricamento()
{
    // A search that lists several products leaves the detail as it was: the
    // count goes to the product shown, whichever table the list came from.
    FinestraProva b(Prodotti(), Eliminati(), {Contato(1, 4, QStringLiteral("Acqua naturale"))});
    b.Scansiona(QStringLiteral("8005555555555"));
    QCOMPARE(b.Widget<QLineEdit>("txtProdeliminto")->text(), QStringLiteral("100"));
    b.Scansiona(QStringLiteral(""));   // every product of Prodotti
    // With more than one row the search selects nothing and loads nothing; a single row would have
    // replaced the product in the detail.
    QVERIFY(b.f().risultati()->rowCount() > 1);
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Vecchio prodotto"));
    b.Quantita(QStringLiteral("2"));
    // Acqua naturale keeps its 4. The count becomes a new row with the eliminated id 100, although
    // the list on show now holds products of Prodotti.
    QCOMPARE(b.Tabella(), (QList<QStringList>{{"1", "Acqua naturale", "4", "1", "0"}, {"2", "Vecchio prodotto", "2", "0", "100"}}));
    QCOMPARE(b.RigheLog().at(1),
             RigaLog("Salva", "", "Vecchio prodotto", "0", "100", "8005555555555", "E1", "2", ""));
    QVERIFY(b.errori.isEmpty());
}

QTEST_MAIN(TestSalvaRiga)
#include "tst_salva_riga.moc"
