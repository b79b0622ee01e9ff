// Type-ahead: the keys that come while a save, a search or a reload runs
// reach, in their order, the field they were meant for; every count is saved
// once, to the product scanned for it.
#include "support/finestra_prova.h"
#include "lettore_prova.h"

#include <map>
#include <random>

namespace {

// Types barcodes and quantities into the inventory window faster than it can work, then checks
// that no key is lost, doubled or sent to the wrong field. The helpers derive products, counted
// rows and barcodes from one id, so a saved record can be traced back to its scan; id 1 gives
// 8000000000001. Each test queues its keys through LettoreProva, waits for the window to fall
// idle, and compares the database, the record log and the fields. One test runs short sequences,
// the other a thousand cycles on a large count.
QString Ean(qint64 id) { return QStringLiteral("8%1").arg(id, 12, 10, QLatin1Char('0')); }

ProdottoProva ProdottoNumero(qint64 id)
{
    return Articolo(id, QStringLiteral("K%1").arg(id), QStringLiteral("Prodotto %1").arg(id), Ean(id));
}

// Uses the same description, barcode and code as ProdottoNumero does for this id, so the counted
// row and its product agree.
ContatoProva ContatoNumero(qint64 id, double giacenza)
{
    ContatoProva c;
    c.descrizione = QStringLiteral("Prodotto %1").arg(id);
    c.barcode = Ean(id);
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaReale = giacenza;
    c.giacenzaStatistica = 10;
    c.idTarvino = id;
    c.codice = QStringLiteral("K%1").arg(id);
    return c;
}

/// Waits until every key sent has been delivered and the window is idle.
void AttendiQuiete(FinestraProva& b, const LettoreProva& l, int attese, int timeoutMs = 20000)
{
    // All the conditions are needed: a key may be delivered yet still wait in the window, and the
    // window may be idle between two keys. Callers pass two events per character, the press and
    // the release.
    QTRY_VERIFY_WITH_TIMEOUT(l.Finito() && l.Consegnati() == attese && !b.f().LavoroInCorso()
                                 && b.f().TastiInAttesa() == 0,
                             timeoutMs);
    // Lets the event loop run a little longer, for events still posted when the condition first
    // held.
    QTest::qWait(20);
}

// A record line's field, by the widths of LOGSalvaRiga.Dat.
QString CampoLog(const QString& riga, int numero)
{
    static const int larghezze[] = {12, 12, 10, 18, 180, 20, 20, 40, 40, 20, 20};
    int da = 0;
    // Fields count from 1, and one separator follows each. Field 4 starts at 13 + 13 + 11 = 37. A
    // number outside 1 to 11 would read past the widths.
    for (int i = 0; i < numero - 1; ++i)
        da += larghezze[i] + 1;
    return riga.mid(da, larghezze[numero - 1]).trimmed();
}

}   // namespace

class TestDigitazione : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tastiDuranteIlLavoro_data();
    void tastiDuranteIlLavoro();
    void milleConteggiAllaVelocitaDelLettore();
};

void TestDigitazione::tastiDuranteIlLavoro_data()
{
    QTest::addColumn<QString>("tasti");        // all queued before the window sees the first
    QTest::addColumn<QString>("tastierino");   // then these, from the numeric keypad
    QTest::addColumn<QString>("totali");       // IDProdottoTarvino=GiacenzaReale of products 1-3
    QTest::addColumn<int>("salvataggi");       // lines of LOGSalvaRiga.Dat after its header
    QTest::addColumn<QString>("codice");       // txtCodice at the end
    QTest::addColumn<QString>("caricato");     // TxtIdProdotto at the end
    QTest::addColumn<QString>("fuoco");

    const QString a = Ean(1) + QLatin1Char('\n');
    const QString b = Ean(2) + QLatin1Char('\n');
    // The second scan has no quantity after it, so product 2 stays loaded and the focus waits in
    // the quantity field.
    QTest::newRow("a save, then the next scan") << a + "3\n" + b << ""
                                                << "1=3" << 1 << Ean(2) << "2"
                                                << "TxtCopieReali";
    QTest::newRow("two cycles") << a + "3\n" + b + "2\n"
                                << ""
                                << "1=3;2=2" << 2 << ""
                                << ""
                                << "txtCodice";
    // The quantities add up in one row, 3 + 4 = 7, but each save writes its own record line.
    QTest::newRow("the same product twice adds up") << a + "3\n" + a + "4\n"
                                                    << ""
                                                    << "1=7" << 2 << ""
                                                    << ""
                                                    << "txtCodice";
    // Without the closing Enter the digits are only text in the field: nothing is looked up and no
    // product is loaded.
    QTest::newRow("a scan still coming waits in the code field")
        << a + "3\n80000"
        << ""
        << "1=3" << 1 << "80000"
        << ""
        << "txtCodice";
    QTest::newRow("an unknown code is replaced by the next scan")
        << "9999999999999\n" + b + "5\n"
        << ""
        << "2=5" << 1 << ""
        << ""
        << "txtCodice";
    // The unknown code leaves the focus in the code field, so the 4 lands there as a code and
    // product 1 stays at 3.
    QTest::newRow("a quantity after an unknown code goes to no product")
        << a + "3\n9999999999999\n4\n"
        << ""
        << "1=3" << 1 << "4"
        << ""
        << "txtCodice";
    // The fields write decimals with a comma, yet the keypad's dot must count as the decimal
    // separator here: the total is 2.5, not 25.
    QTest::newRow("keypad decimal key in a waiting quantity")
        << a << "2.5\n"
        << "1=2.5" << 1 << ""
        << ""
        << "txtCodice";
}

void TestDigitazione::tastiDuranteIlLavoro()
{
    QFETCH(QString, tasti);
    QFETCH(QString, tastierino);
    QFETCH(QString, totali);
    QFETCH(int, salvataggi);
    QFETCH(QString, codice);
    QFETCH(QString, caricato);
    QFETCH(QString, fuoco);

    // 26 counted rows of other products, as in a count just begun
    QList<ProdottoProva> prodotti{ProdottoNumero(1), ProdottoNumero(2), ProdottoNumero(3)};
    QList<ContatoProva> contati;
    for (qint64 id = 1001; id <= 1026; ++id) {
        prodotti << ProdottoNumero(id);
        contati << ContatoNumero(id, 1);
    }
    FinestraProva b(prodotti, {}, contati);
    RispondiModali modali;
    b.Widget<QLineEdit>("txtCodice")->setFocus();

    LettoreProva l;
    l.TuttoInsieme(tasti);
    l.TuttoInsieme(tastierino, true);
    AttendiQuiete(b, l, int(2 * (tasti.size() + tastierino.size())));

    QStringList t;
    // Gives text such as 1=3;2=2. A product without a counted row is absent, so a save to the
    // wrong one shows up as an extra entry.
    for (const QStringList& r : InterrogaSqlite(b.db, QStringLiteral("SELECT IDProdottoTarvino, GiacenzaReale "
                                                                     "FROM InventarioReale WHERE IDProdottoTarvino <= 3 "
                                                                     "ORDER BY IDProdottoTarvino")))
        t << r.join(QLatin1Char('='));
    QCOMPARE(t.join(QLatin1Char(';')), totali);
    // The header is one line more than the saves.
    QCOMPARE(b.RigheLog().size(), salvataggi + 1);
    QCOMPARE(b.Widget<QLineEdit>("txtCodice")->text(), codice);
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), caricato);
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("1"));
    QVERIFY(b.f().focusWidget());
    QCOMPARE(b.f().focusWidget()->objectName(), fuoco);
    // The 1 must be selected so that a typed quantity replaces it: typing 3 gives 3, not 13.
    if (fuoco == QLatin1String("TxtCopieReali"))
        QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->selectedText(), QStringLiteral("1"));
    QVERIFY(modali.visti.isEmpty());
    QVERIFY(b.errori.isEmpty());
}

void TestDigitazione::milleConteggiAllaVelocitaDelLettore()
{
    // 100,000 rows counted already (products 1-100000, 1 each) and 150 new products
    constexpr qint64 Contati = 100000;
    QList<ProdottoProva> prodotti;
    QList<ContatoProva> contati;
    prodotti.reserve(Contati + 150);
    contati.reserve(Contati);
    // The last 150 ids get a product but no counted row, so their first save has to create one.
    for (qint64 id = 1; id <= Contati + 150; ++id) {
        prodotti << ProdottoNumero(id);
        if (id <= Contati)
            contati << ContatoNumero(id, 1);
    }
    FinestraProva b(prodotti, {}, contati);
    QCOMPARE(b.lista().rowCount(), int(Contati));
    RispondiModali modali;
    b.Widget<QLineEdit>("txtCodice")->setFocus();

    // 1,000 cycles: half on counted products, half on new ones, some twice
    std::mt19937 caso(11);
    std::map<qint64, double> attesi;
    QList<QPair<qint64, QString>> cicli;
    QString tasti;
    for (int i = 0; i < 1000; ++i) {
        // Gives an id from 1 to 150 or from 100001 to 100150. A thousand cycles over 300 ids must
        // repeat some.
        const qint64 id = (caso() % 2 ? 0 : Contati) + 1 + qint64(caso() % 150);
        const QString q = i % 10 == 9 ? QStringLiteral("2,5") : QString::number(1 + caso() % 9);
        // Sets the starting quantity only the first time an id comes up. Counted product 5 scanned
        // with 3 and then 2,5 ends at 1 + 3 + 2.5 = 6.5.
        attesi.try_emplace(id, id <= Contati ? 1.0 : 0.0);
        attesi[id] += *LeggiNumero(q);
        cicli << qMakePair(id, q);
        tasti += Ean(id) + QLatin1Char('\n') + q + QLatin1Char('\n');
    }

    LettoreProva l;
    l.AllaVelocita(tasti, 1);
    // A cycle is 16 characters, or 18 with 2,5, which makes 16,200 characters and 32,400 events.
    // The limit is 20 minutes.
    AttendiQuiete(b, l, int(2 * tasti.size()), 1200000);

    // every count once, to its product, in the order scanned
    const QStringList log = b.RigheLog();
    QCOMPARE(log.size(), 1001);
    int nuove = 0;
    for (int i = 0; i < 1000; ++i) {
        const QString& r = log.at(i + 1);
        QCOMPARE(CampoLog(r, 6), QString::number(cicli[i].first));
        // An empty field 4 marks a save that created its row, with the quantity in field 10;
        // otherwise the quantity is in field 11.
        const bool nuova = CampoLog(r, 4).isEmpty();
        QCOMPARE(CampoLog(r, nuova ? 10 : 11), cicli[i].second);
        nuove += nuova;
    }
    // Leaves out the counted products still at 1, so the many that were never scanned need no
    // entry in attesi.
    QList<QStringList> righe = InterrogaSqlite(
        b.db, QStringLiteral("SELECT IDProdottoTarvino, GiacenzaReale FROM InventarioReale "
                             "WHERE GiacenzaReale <> 1 OR IDProdottoTarvino > %1 ORDER BY IDProdottoTarvino")
                  .arg(Contati));
    std::map<qint64, double> trovati;
    for (const QStringList& r : righe)
        trovati[r[0].toLongLong()] = r[1].toDouble();
    for (auto it = attesi.begin(); it != attesi.end();)   // counted ones back at 1 are not picked out
        it = it->first <= Contati && it->second == 1.0 ? attesi.erase(it) : std::next(it);
    // Compared exactly, which works because the quantities are whole numbers or end in a half, and
    // such sums have no rounding in a double.
    QCOMPARE(trovati, attesi);
    // Only the saves logged as new may add a row; a new product scanned again must go to the row
    // it already has.
    QCOMPARE(InterrogaSqlite(b.db, QStringLiteral("SELECT COUNT(*) FROM InventarioReale")).at(0).at(0),
             QString::number(Contati + nuove));
    QCOMPARE(b.Widget<QLineEdit>("txtCodice")->text(), QString());
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("1"));
    QVERIFY(modali.visti.isEmpty());
    QVERIFY(b.errori.isEmpty());
}

QTEST_MAIN(TestDigitazione)
#include "tst_digitazione.moc"
