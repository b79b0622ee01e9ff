// The listing file, from the menu of the real window, compared byte for byte.
#include "support/finestra_prova.h"

#include "dati/esporta_csv.h"
#include "ui/inventario/esportazioni.h"
#include "core/connessione.h"
#include "core/file_testo.h"
#include "support/piattaforma_prova.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QSemaphore>

#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

// Holds the same moment as the first line of Blocco, so the tests hold only while the window's
// clock stands at 09:05:03 of that day. The stamp goes down to the second, so two exports within
// one second get the same name.
const QString NomeFile = QStringLiteral("Inventario_17122024_090503.Dat");

QList<ProdottoProva> Prodotti()
{
    return {Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011"))};
}

// A line of the listing as bytes: one byte a character in Windows-1252, so widths counted in
// characters are also byte offsets in the file.
QByteArray Linea(const QString& testo) { return InCp1252(testo) + "\r\n"; }

// The column titles, in the order and widths of the data lines; LineaDati and the offsets in
// numeri must change together with it. Campo gives one character more than the width it is passed:
// the 17 widths add up to 738 and the line is 755 long.
QString Intestazione()
{
    return Campo("IdInventarioReale", 18) + Campo("Descprodotto", 180) + Campo("Barcode", 40)
        + Campo("PrezzoPubblico", 40) + Campo("PrezzoAcquisto", 40) + Campo("IVA", 40) + Campo("IdCategoria", 40)
        + Campo("Categoria", 40) + Campo("UM", 40) + Campo("modifica", 40) + Campo("Modificato", 40)
        + Campo("GiacenzaReale", 20) + Campo("GiacenzaStatistica", 40) + Campo("DataModifica", 40)
        + Campo("IDProdottoTarvino", 20) + Campo("IDProdottoEliminato", 20) + Campo("CodInterno", 40);
}

// A data line of a row written by the fixture (IVA 0, category 1000 "Generico", unit "N°", marks 0).
QString LineaDati(const QString& id, const QString& descrizione, const QString& barcode, const QString& prezzoPubblico,
                  const QString& prezzoAcquisto, const QString& reale, const QString& statistica, const QString& data,
                  const QString& idTarvino, const QString& idEliminato, const QString& codice)
{
    // The same widths as Intestazione, field by field. The constants stand for what the fixture
    // writes in each row, so a row put in by plain SQL, with its columns left null, needs a line
    // of its own.
    return Campo(id, 18) + Campo(descrizione, 180) + Campo(barcode, 40) + Campo(prezzoPubblico, 40)
        + Campo(prezzoAcquisto, 40) + Campo("0", 40) + Campo("1000", 40) + Campo("Generico", 40)
        + Campo(QStringLiteral("N°"), 40) + Campo("0", 40) + Campo("0", 40) + Campo(reale, 20)
        + Campo(statistica, 40) + Campo(data, 40) + Campo(idTarvino, 20) + Campo(idEliminato, 20)
        + Campo(codice, 40);
}

// A whole export as it lies in the file: the moment, the titles, the data lines, two empty lines,
// the total, three empty lines. The total is passed in and not added up from dati, because it can
// differ from the rows listed.
QByteArray Blocco(const QList<QString>& dati, const QString& totale)
{
    QByteArray b = Linea(QStringLiteral("Inventario del Data: 17/12/2024 - Ora09:05:03|")) + Linea(Intestazione());
    for (const QString& d : dati)
        b += Linea(d);
    b += "\r\n\r\n";
    b += Linea(QStringLiteral("       Totale Inventario: ") + totale);
    b += "\r\n\r\n\r\n";
    return b;
}

// Runs the export from its menu item and checks the completion message. It needs an r that has
// seen no message yet, since it expects exactly one. A failed check returns from this helper only,
// and the calling test goes on to its own checks.
void Esporta(FinestraProva& b, RispondiModali& r)
{
    b.Widget<QAction>("MnuFileInvTab")->trigger();
    QCOMPARE(r.visti.size(), 1);
    QCOMPARE(r.visti[0].titolo, QStringLiteral("Contamerce"));
    QCOMPARE(r.visti[0].testo, QStringLiteral("OK File Inventario Completato"));
    // where the file is, for a desktop with no program to open it
    QVERIFY2(r.visti[0].informativo.endsWith(QDir::toNativeSeparators(b.piattaforma.Percorso(NomeFile))),
             qPrintable(r.visti[0].informativo));
    QCOMPARE(r.visti[0].icona, QMessageBox::NoIcon);
    QCOMPARE(r.visti[0].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// What the folder holds besides the database and term.ini.
QStringList AltriFile(const QString& cartella)
{
    // Hidden files are listed too, so that a temporary with a dotted name would show as a
    // difference. The names come sorted, so lists taken before and after an export compare
    // directly.
    QStringList r = QDir(cartella).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // This name is left out so that a list taken before disco.Riempi can equal one taken after it.
    r.removeAll(QStringLiteral("riempitivo"));
    return r;
}

// Makes n counted rows, all of product 1 but told apart by description, barcode, quantity and
// code. A listing line takes 757 bytes with its line end, so n sets the file's size: 40 rows give
// 30280 bytes of data lines.
QList<ContatoProva> Contati(int n)
{
    QList<ContatoProva> r;
    for (int i = 1; i <= n; ++i) {
        ContatoProva k;
        k.descrizione = QStringLiteral("Prodotto numero %1 con una descrizione lunga abbastanza").arg(i);
        // The number is padded to five digits to keep the barcode at 13: row 7 gets 8000000000007.
        k.barcode = QStringLiteral("80000000%1").arg(i, 5, 10, QLatin1Char('0'));
        k.prezzoPubblico = 2.5;
        k.prezzoAcquisto = 1.2;
        k.giacenzaReale = i;
        k.giacenzaStatistica = 10;
        k.idTarvino = 1;
        k.codice = QStringLiteral("C%1").arg(i);
        r << k;
    }
    return r;
}

}   // namespace

// Qt Test runs the slots in the order they are declared, and fills a test's table from the slot of
// the same name ending in _data. The class has no fields: each test builds its own window and
// folder, so none depends on one run before it.
class TestEsporta : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabellaVuota_data();
    void tabellaVuota();
    void righeByteperByte_data();
    void righeByteperByte();
    void dueEsportazioniNelloStessoSecondo_data();
    void dueEsportazioniNelloStessoSecondo();
    void connessioneChiusa();
    void fileNonScrivibile();
    void numeri();
    void totaleConEsponente();
    void discoPieno_data();
    void discoPieno();
    void fileTroppoGrande();
    void finestraViva_data();
    void finestraViva();
    void foglioNumeri();
    void foglioRighe();
};

void TestEsporta::tabellaVuota_data() { MotoriProva(); }
void TestEsporta::tabellaVuota()
{
    FinestraProva b(Prodotti());
    RispondiModali r;
    Esporta(b, r);
    // With no rows the file still has its titles and a total of 0,00.
    const QByteArray atteso = Blocco({}, QStringLiteral("0,00"));
    QCOMPARE(b.piattaforma.Leggi(NomeFile), atteso);
    // Checks the test's own ruler: 738 characters of fields and 17 separators. The other tests
    // build their expected lines from the same Campo calls.
    QCOMPARE(Intestazione().size(), 755);
    QCOMPARE(b.piattaforma.documentiAperti, QStringList{b.piattaforma.Percorso(NomeFile)});
    QVERIFY(b.errori.isEmpty());
}

void TestEsporta::righeByteperByte_data() { MotoriProva(); }
void TestEsporta::righeByteperByte()
{
    // Twenty characters over the width of the description column, so the line expected below holds
    // only the first 180. The accented letter is there for the encoding.
    const QString lunga = QStringLiteral("Caffè ") + QString(194, QLatin1Char('x'));   // 200 characters
    ContatoProva primo;
    primo.descrizione = lunga;
    primo.barcode = QStringLiteral("letto prima");
    primo.prezzoPubblico = 12.5;
    primo.prezzoAcquisto = 1000;
    primo.giacenzaReale = 15;
    primo.giacenzaStatistica = 10;
    primo.data = QStringLiteral("2024-12-17 09:05:03");
    primo.idTarvino = 1;
    primo.codice = QStringLiteral("A1");
    ContatoProva secondo;
    // shop data from another program: the separator and control characters
    // would split the listing's line
    secondo.descrizione = QStringLiteral("L'albero | due\r\n\x1b\trami");
    secondo.barcode = QStringLiteral("8005555555555");
    secondo.prezzoPubblico = 3;
    secondo.prezzoAcquisto = 2.5;
    secondo.giacenzaReale = 93.88;
    secondo.giacenzaStatistica = 0;
    secondo.idEliminato = 100;
    secondo.codice = QStringLiteral("E1");
    FinestraProva b(Prodotti(), {}, {primo, secondo});
    // Purchase price times counted quantity: 1000 * 15 + 2.5 * 93.88 = 15000 + 234.7. The listing
    // shows the same total with thousands grouped and two decimals, 15.234,70.
    QCOMPARE(b.Widget<QLineEdit>("TxtTotReale")->text(), QStringLiteral("15234,7"));

    // changes another station made since the last reload: listed, not in the total
    b.Esegui(QStringLiteral("UPDATE InventarioReale SET Barcode = NULL WHERE IDInventarioReale = 1"));
    // Price, barcode, category, unit and code are not given, so the line shows how a null is
    // listed: as a blank field, not as a zero.
    b.Esegui(QStringLiteral("INSERT INTO InventarioReale (DescProdotto, GiacenzaReale, DataModifica, "
                            "IDProdottoTarvino, IDProdottoEliminato) VALUES ('Nuovo', 1, '2024-12-18', 7, 0)"));
    RispondiModali r;
    Esporta(b, r);

    // Modifica and Modificato not given: 0 by the columns' default on SQL Server
    const QString segno = b.dati->SqlServer() ? QStringLiteral("0") : QString();
    const QString nuovo = Campo("3", 18) + Campo("Nuovo", 180) + Campo("", 40) + Campo("", 40) + Campo("", 40)
        + Campo("", 40) + Campo("", 40) + Campo("", 40) + Campo("", 40) + Campo(segno, 40) + Campo(segno, 40)
        + Campo("1", 20) + Campo("", 40) + Campo("18/12/2024", 40) + Campo("7", 20) + Campo("0", 20) + Campo("", 40);
    // The listing reads the table again and not the window's list: row 1 has lost its barcode and
    // row 3 is there. In row 2 the bar turns into a broken bar and the four control characters
    // into four spaces, one for one, so the widths hold. With SQLite the date of row 1 keeps its
    // time of day.
    const QList<QString> dati{
        LineaDati("1", lunga.left(180), "", "12,5", "1000", "15", "10",
                  QString::fromLatin1(b.dati->motore() != Motore::Sqlite ? "17/12/2024" : "17/12/2024 09:05:03"), "1", "0", "A1"),
        LineaDati("2", QStringLiteral("L'albero \u00a6 due    rami"), "8005555555555", "3", "2,5", "93,88", "0", "17/12/2024", "0", "100", "E1"),
        nuovo};
    for (const QString& d : dati)
        QCOMPARE(d.size(), 755);
    const QByteArray file = b.piattaforma.Leggi(NomeFile);
    QCOMPARE(file, Blocco(dati, QStringLiteral("15.234,70")));
    // The expected text above went through InCp1252; this byte is written by hand, so the encoding
    // is also checked without that helper.
    QVERIFY(file.contains("Caff\xe8 xxx"));   // Windows-1252
    QVERIFY(b.errori.isEmpty());
}

void TestEsporta::dueEsportazioniNelloStessoSecondo_data() { MotoriProva(); }
// The second export finds the first one's file under the same name and adds to it, with one empty
// line between the blocks, instead of replacing it.
void TestEsporta::dueEsportazioniNelloStessoSecondo()
{
    FinestraProva b(Prodotti());
    {
        // Each export has its own r in its own block, because Esporta counts the messages r has
        // seen from zero.
        RispondiModali r;
        Esporta(b, r);
    }
    {
        RispondiModali r;
        Esporta(b, r);
    }
    const QByteArray blocco = Blocco({}, QStringLiteral("0,00"));
    QCOMPARE(b.piattaforma.Leggi(NomeFile), blocco + "\r\n" + blocco);
    QCOMPARE(b.piattaforma.documentiAperti.size(), 2);
}

void TestEsporta::connessioneChiusa()
{
    FinestraProva b(Prodotti());
    b.principale.connessione().Chiudi();
    RispondiModali r;
    b.Widget<QAction>("MnuFileInvTab")->trigger();
    QCOMPARE(r.visti.size(), 1);
    QCOMPARE(r.visti[0].titolo, QStringLiteral("Attenzione!!"));
    QCOMPARE(r.visti[0].testo, QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
    // The moment and the titles are already in the file when the closed connection is noticed.
    // They stay there, without a total, and the file is not opened.
    QCOMPARE(b.piattaforma.Leggi(NomeFile),
             Linea(QStringLiteral("Inventario del Data: 17/12/2024 - Ora09:05:03|")) + Linea(Intestazione()));
    QVERIFY(b.piattaforma.documentiAperti.isEmpty());
}

void TestEsporta::fileNonScrivibile()
{
    FinestraProva b(Prodotti());
    QVERIFY(QDir(b.piattaforma.CartellaProgramma()).mkdir(NomeFile));   // the name is taken by a folder
    RispondiModali r;
    b.Widget<QAction>("MnuFileInvTab")->trigger();
    // This failure goes to the window's error list and shows no message box, unlike the closed
    // connection above.
    QCOMPARE(r.visti.size(), 0);
    QCOMPARE(b.errori.size(), 1);
    QVERIFY(b.errori[0].descrizione.endsWith(QStringLiteral(" (Inventario) ")));
    QVERIFY(b.piattaforma.documentiAperti.isEmpty());
}

// Numbers in the file have their default text whatever their value: the same
// as TestoNumero gives (decimal comma, 15 digits, no trailing zeros).
void TestEsporta::numeri()
{
    const QList<double> valori{2.5, -3.75, 0.1 + 0.2, 1.0 / 3, -0.0, 0, 1e-5, 123456789012345.6, 1e15,
                               -987654.125, 4e21, 7};
    QList<ContatoProva> contati;
    for (double v : valori) {
        ContatoProva k;
        k.descrizione = QStringLiteral("Riga");
        k.prezzoPubblico = v;
        k.prezzoAcquisto = 0;   // the total stays 0: its display form has no exponent for 4e21
        k.giacenzaReale = v;
        k.giacenzaStatistica = 1;
        k.idTarvino = 1;
        contati << k;
    }
    FinestraProva b(Prodotti(), {}, contati);
    RispondiModali r;
    Esporta(b, r);
    const QList<QByteArray> righe = b.piattaforma.Leggi(NomeFile).split('\n');
    // Makes sure that righe[i + 2] below exists for every value.
    QCOMPARE(righe.size() > valori.size() + 2, true);
    QVERIFY(b.errori.isEmpty());
    for (qsizetype i = 0; i < valori.size(); ++i) {
        // The first two lines are the moment and the titles, so value i is on line i + 2.
        const QByteArray& riga = righe[i + 2];
        // The public price starts after id, description and barcode with their separators: 19 +
        // 181 + 41 = 241.
        QCOMPARE(riga.mid(18 + 1 + 180 + 1 + 40 + 1, 40).trimmed(), InCp1252(TestoNumero(valori[i])));
        // The counted quantity lies eight fields of 40 and their separators further on: 241 + 328
        // = 569. It is only 20 wide.
        QCOMPARE(riga.mid(18 + 1 + 180 + 1 + 40 + 1 + 8 * 41, 20).trimmed(), InCp1252(TestoNumero(valori[i])));
    }
}

// A total of 1e21 or more shows in exponent form; the listing writes it whole.
void TestEsporta::totaleConEsponente()
{
    ContatoProva k;
    k.descrizione = QStringLiteral("Riga");
    // 25 pieces at 1e20 make 2.5e21, past the point where the window's field changes to an
    // exponent.
    k.prezzoAcquisto = 1e20;
    k.giacenzaReale = 25;
    k.idTarvino = 1;
    FinestraProva b(Prodotti(), {}, {k});
    QCOMPARE(b.Widget<QLineEdit>("TxtTotReale")->text(), QStringLiteral("2,5E+21"));
    RispondiModali r;
    Esporta(b, r);
    QVERIFY(b.errori.isEmpty());
    QVERIFY(b.piattaforma.Leggi(NomeFile).endsWith("       Totale Inventario: 2.500.000.000.000.000.000.000,00\r\n\r\n\r\n\r\n"));
}

void TestEsporta::discoPieno_data()
{
    QTest::addColumn<qint64>("libero");
    QTest::addColumn<bool>("bloccoPrima");   // an export of the same second is there already
    // 8192 bytes are fewer than the listing needs, so the write starts and fails partway; with 0
    // it has no room from the start. The third row has an earlier block in the file, which must
    // survive the failure.
    QTest::newRow("8 KB liberi") << qint64(8192) << false;
    QTest::newRow("nulla libero") << qint64(0) << false;
    QTest::newRow("8 KB liberi, un blocco prima") << qint64(8192) << true;
}

// A full disk leaves the listing as it was, and the message says why.
void TestEsporta::discoPieno()
{
    QFETCH(qint64, libero);
    QFETCH(bool, bloccoPrima);
    QTemporaryDir altrove;
    // The database is kept out of the program folder, because a disk mounted over that folder
    // hides what it held, and filling it would leave the database no room either.
    const QString db = altrove.filePath(QStringLiteral("prova.db"));
    CreaDatabaseProva(db, Prodotti(), {}, Contati(40));   // a listing of about 30 KB
    FinestraProva b(QStringLiteral("Provider=SQLite;Data Source=") + db);
    // Declared after b, so it is destroyed before the window and its folder are.
    DiscoPiccolo disco(b.piattaforma.CartellaProgramma());
    if (!disco.montato)
        QSKIP("a tmpfs cannot be mounted here (not root); fileTroppoGrande fails the write instead");
    // Stays empty when there is no earlier block, and the last comparison of the content then
    // expects nothing to be read.
    QByteArray prima;
    if (bloccoPrima) {
        RispondiModali r;
        Esporta(b, r);
        prima = b.piattaforma.Leggi(NomeFile);
        QVERIFY(prima.size() > 30000);
    }
    // Taken after the earlier export and before the disk is filled: the failed export must leave
    // exactly these names.
    const QStringList file = AltriFile(b.piattaforma.CartellaProgramma());
    disco.Riempi(libero);

    RispondiModali r;
    b.Widget<QAction>("MnuFileInvTab")->trigger();
    QCOMPARE(r.visti.size(), 0);   // no completion message
    QCOMPARE(b.errori.size(), 1);
    const QString d = b.errori[0].descrizione;
    QVERIFY2(d.contains(QStringLiteral("spazio su disco esaurito")), qPrintable(d));
    QVERIFY2(d.contains(bloccoPrima ? QStringLiteral("rimasto com'era") : QStringLiteral("non è stato creato")),
             qPrintable(d));
    QVERIFY(d.endsWith(QStringLiteral(" (Inventario) ")));
    QCOMPARE(AltriFile(b.piattaforma.CartellaProgramma()), file);   // no half listing, no temporary
    QCOMPARE(b.piattaforma.Leggi(NomeFile), prima);
    // The earlier export opened its file once; the failed one must open nothing.
    QCOMPARE(b.piattaforma.documentiAperti.size(), bloccoPrima ? 1 : 0);
}

// A write the system refuses halfway (here the process's file size limit, which
// needs no root) leaves nothing either.
void TestEsporta::fileTroppoGrande()
{
#ifndef Q_OS_UNIX
    QSKIP("Windows has no limit of a process's file size to make a write fail halfway");
#else
    FinestraProva b(Prodotti(), {}, Contati(40));
    // The window and its database are made before the limit is set, because the limit holds for
    // every file the process writes.
    const QStringList file = AltriFile(b.piattaforma.CartellaProgramma());
    rlimit vecchio{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &vecchio), 0);
    rlimit piccolo = vecchio;
    // Well under the 30 KB of the listing, so the write is cut partway. Only the soft limit is
    // lowered: a process may raise that again up to the hard one without being root.
    piccolo.rlim_cur = 10000;
    // By default this signal ends the process. When it is ignored, the write returns an error
    // instead, which the export can report.
    const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &piccolo), 0);
    RispondiModali r;
    b.Widget<QAction>("MnuFileInvTab")->trigger();
    // The export has ended when trigger() returns, so the limit and the signal are put back here,
    // before a failed check can leave the test early.
    setrlimit(RLIMIT_FSIZE, &vecchio);
    std::signal(SIGXFSZ, segnale);

    QCOMPARE(r.visti.size(), 0);
    QCOMPARE(b.errori.size(), 1);
    QVERIFY2(b.errori[0].descrizione.contains(QStringLiteral("supera la dimensione")),
             qPrintable(b.errori[0].descrizione));
    QCOMPARE(AltriFile(b.piattaforma.CartellaProgramma()), file);
    QVERIFY(b.piattaforma.documentiAperti.isEmpty());
#endif
}

void TestEsporta::finestraViva_data()
{
    QTest::addColumn<QString>("azione");
    QTest::addColumn<QString>("file");
    // One row for each export on each engine available. Both files carry the same stamp and differ
    // in extension.
    for (Motore m : MotoriDisponibili()) {
        QTest::newRow(qPrintable(QStringLiteral("tabulato") + NomeMotore(m))) << QStringLiteral("MnuFileInvTab") << NomeFile;
        QTest::newRow(qPrintable(QStringLiteral("foglio di calcolo") + NomeMotore(m)))
            << QStringLiteral("mnuEsportaFoglio") << QStringLiteral("Inventario_17122024_090503.csv");
    }
}

// Both exports run off the window's thread: its events go on while the file
// is made (a timer set before the menu item fires while the export's thread is
// held), the window takes no input meanwhile, and the file is complete.
void TestEsporta::finestraViva()
{
    QFETCH(QString, azione);
    QFETCH(QString, file);
    FinestraProva b(Prodotti(), {}, Contati(200));
    RispondiModali r;
    // Set by the timer below and checked after trigger(). If the window handled no events during
    // the export, both would still be false.
    bool durante = false, occupata = false;
    // the export's thread waits until the window has been seen at work
    QSemaphore via;
    bool liberato = false;
    // Releases the thread once, whoever calls first: the timer, or the guard on leaving the test.
    // Both run on the window's thread, so liberato needs no lock.
    const auto libera = [&] {
        if (!std::exchange(liberato, true))
            via.release();
    };
    const auto comunque = qScopeGuard(libera);   // a failed check never leaves the thread held
    // Runs on the export's thread before the file is made, and holds it there until libera is
    // called.
    b.f().esportazioni().PrimaDellaProssima([&] { via.acquire(); });
    // Queued before the menu item is triggered, so it can fire only from the events handled while
    // trigger() is running. The file must not exist yet, as its thread is still held.
    QTimer::singleShot(0, b.finestra.get(), [&] {
        durante = !QFile::exists(b.piattaforma.Percorso(file));
        occupata = b.f().LavoroInCorso();
        libera();
    });
    b.Widget<QAction>(qPrintable(azione))->trigger();
    QVERIFY(durante);
    QVERIFY(occupata);
    QCOMPARE(r.visti.size(), 1);
    // A loose lower bound of 100 bytes a row, which serves both formats.
    QVERIFY(b.piattaforma.Leggi(file).size() > 200 * 100);
    QCOMPARE(b.piattaforma.documentiAperti, QStringList{b.piattaforma.Percorso(file)});
    QVERIFY(b.errori.isEmpty());
}

namespace {

// The spreadsheet file's numbers as QString::number makes them (CampoNumero),
// against the formatter that writes them without a string.
void ConfrontaNumero(double v, int decimali, int minimi)
{
    char testo[EsportaCsv::CampoNumeroMassimo];
    // Returns the length written, or a negative number when it leaves the value to the general
    // form. The text is read by that length, not up to a closing zero.
    const int n = EsportaCsv::ScriviCampoNumero(testo, v, decimali, minimi);
    // Declining is allowed only from 4e18 up, once the decimals are shifted in. With 4 decimals
    // 1e15 becomes 1e19 and may be declined; with 2 it becomes 1e17 and must be written.
    const QString atteso = EsportaCsv::CampoNumero(v, decimali, minimi);
    if (n < 0) {
        // only what the fast form cannot hold is left to the general one
        QVERIFY2(!std::isfinite(v) || std::fabs(v) * std::pow(10.0, decimali) >= 4e18,
                 qPrintable(QString::number(v, 'g', 17)));
        return;
    }
    QCOMPARE(QString::fromLatin1(testo, n), atteso);
}

// The file as it was made before, a QStringList a line: the bytes to match.
QByteArray FoglioDiRiferimento(const RigheInventario& r)
{
    using namespace EsportaCsv;
    // Puts the file together the slow way from the same field functions, so the comparison is
    // about how lines, separators and totals are assembled, not about the text of a single field.
    QString testo = QStringLiteral("ID;CodInterno;Barcode;Descrizione;Data Inv.;Prezzo acquisto;Qta Tarvino;Qta Reale;"
                                   "Qta Differenza;Valore Tarvino;Valore Reale;Valore Differenza\r\n");
    // Added up unrounded and in row order. Floating point sums depend on that order, so another
    // one could change the last digit of a total.
    double totMag = 0, totReale = 0;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const double prezzo = r.prezzoAcquisto[i], libro = r.giacenzaStatistica[i], contato = r.giacenzaReale[i];
        totMag += prezzo * libro;
        totReale += prezzo * contato;
        testo += QStringList{QString::number(r.id[i]),
                             CampoTesto(r.Testo(i, RigheInventario::TestoCodInterno).toString()),
                             CampoTesto(r.Testo(i, RigheInventario::TestoBarcode).toString()),
                             CampoTesto(r.Testo(i, RigheInventario::TestoDescrizione).toString()),
                             TestoDataInventario(r.giorno[i], r.ora[i]), CampoPrezzo(prezzo), CampoQuantita(libro),
                             CampoQuantita(contato), CampoQuantita(libro - contato), CampoNumero(prezzo * libro, 2),
                             CampoNumero(prezzo * contato, 2), CampoNumero(prezzo * libro - prezzo * contato, 2)}
                     .join(QLatin1Char(';'))
            + QStringLiteral("\r\n");
    }
    testo += QStringLiteral("\r\nTOT MAG;") + CampoNumero(totMag, 2) + QStringLiteral("\r\nTOT REALE;")
        + CampoNumero(totReale, 2) + QStringLiteral("\r\nTOT DIFF.;") + CampoNumero(totMag - totReale, 2)
        + QStringLiteral("\r\n");
    // The file starts with the UTF-8 byte order mark, which is part of the bytes compared.
    return QByteArray("\xEF\xBB\xBF") + testo.toUtf8();
}

}   // namespace

void TestEsporta::foglioNumeri()
{
    const double piccolo = std::numeric_limits<double>::denorm_min();
    // Signs, zeros, halves, and the ends of the range of a double. 0.125 lies exactly on a half at
    // two decimals, while 2.675 is stored slightly below the half it seems to be, so rounding must
    // follow the stored value and not the digits typed.
    QList<double> valori{0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.125, -0.125, 0.375, 0.005, -0.005, 0.0049999999999999999,
                         0.045, 2.675, 1.0005, 12.34565, 0.1 + 0.2, 1.0 / 3, -2.0 / 3, 100.76 - 101, 4.0 * 100.76,
                         1e-9, -1e-9, 5e-5, 0.00005, 0.99995, 9.9995, 999.9995, -0.0005, 0.0015, 1e15,
                         123456789012345.67, -987654.125, 999999999999999.9, 9.22e14, 1e18, 9.9e18, 1e19, 4e21,
                         1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), piccolo,
                         -piccolo, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()};
    // a ulp either side of the halves of every decimal the file writes
    for (const double meta : {0.5, 0.05, 0.005, 0.0005, 0.00005, 1.125, 2.0625, 1234.5675, 1e14 + 0.5})
        for (const double v : {meta, std::nextafter(meta, 0.0), std::nextafter(meta, 1e300)})
            valori << v << -v;
    // A fixed seed gives the same numbers in each run, so a failure can be repeated.
    QRandomGenerator caso(28);
    for (int i = 0; i < 20000; ++i) {
        // quantities and prices as typed, their products and differences, and any bit pattern
        const double q = double(caso.bounded(-2000000, 2000000)) / 1000;
        // Prices from 0 to 999.9999 in steps of 0.0001, next to quantities between -2000 and 2000
        // in steps of 0.001.
        const double p = double(caso.bounded(0, 10000000)) / 10000;
        quint64 bit = caso.generate64();
        double a;
        // Copies the 64 bits as they are, so a can also be infinite, not a number or denormal.
        std::memcpy(&a, &bit, sizeof a);
        // the bit pattern's mantissa brought to 2^-30 to 2^63, where the fast form works
        const double scalato =
            std::isfinite(a) && a != 0 ? std::ldexp(a, int(caso.bounded(-30, 64)) - std::ilogb(a)) : a;
        // The fourth value subtracts two nearly equal products. It leaves about -0.001 * p with
        // the rounding noise of both, as the file's difference column does.
        valori << q << p << p * q << p * q - p * (q + 0.001) << a << scalato;
    }
    // The pairs are decimals and minimum decimals, in the order ConfrontaNumero takes them. Each
    // value goes through all four, since the same number can be a half at one precision and not at
    // another.
    for (const double v : valori)
        for (const auto& [decimali, minimi] : {std::pair{4, 2}, std::pair{3, 0}, std::pair{2, -1}, std::pair{0, -1}}) {
            ConfrontaNumero(v, decimali, minimi);
            // A failed check in ConfrontaNumero returns only from there. Without this test the
            // loop would go on through more than 120000 values.
            if (QTest::currentTestFailed())
                return;
        }
}

// The file's bytes are those of the lines made of strings: texts to quote or
// to disarm, non-ASCII and empty ones, dates with and without a time of day.
void TestEsporta::foglioRighe()
{
    RigheInventario r;
    const QStringList testi{QString(), QStringLiteral("Acqua naturale"), QStringLiteral("Caffè d'orzo"),
                            QStringLiteral("a;b"), QStringLiteral("\"citato\""), QStringLiteral("due\nrighe"),
                            QStringLiteral("=SOMMA(A1)"), QStringLiteral("+39"), QStringLiteral("-X1"),
                            QStringLiteral("@x"), QStringLiteral("\tx"), QStringLiteral("\rx"),
                            QStringLiteral("N°"), QStringLiteral("日本 🍺"), QStringLiteral("fine;")};
    const QList<double> numeri{0, -0.0, 1.25, -0.24, 2.5, 0.125, 100.76, 1e15, 4e21, 0.0005, -7};
    const qint64 giorno = QDate(2024, 12, 17).toJulianDay();
    for (int i = 0; i < 300; ++i) {
        // Each column steps through its list at its own pace, here i, i / 3 and i / 7, so the
        // values meet in changing combinations. 300 rows are enough for the slowest column to go
        // round its whole list.
        const double a = numeri[i % numeri.size()], b = numeri[(i / 3) % numeri.size()],
                     c = numeri[(i / 7) % numeri.size()];
        // The days run in steps of 40, from 6000 before the date above to 5960 after it. Every
        // fourth row has a time of 0, the case of a date without a time of day.
        r.Aggiungi(testi[i % testi.size()], testi[(i / 2) % testi.size()], 1, QString(), QString(),
                   testi[(i / 5) % testi.size()], 0, 0, a, b, c, giorno + i * 40 - 6000,
                   i % 4 == 0 ? 0 : i * 997 % 86400000, i - 3, 0, 0);
    }
    QCOMPARE(EsportaCsv::Testo(r), FoglioDiRiferimento(r));
    // With no rows, the titles and the three totals must still be written.
    QCOMPARE(EsportaCsv::Testo(RigheInventario()), FoglioDiRiferimento(RigheInventario()));
}

// Creates the application object the windows need before any slot runs.
QTEST_MAIN(TestEsporta)
#include "tst_esporta.moc"
