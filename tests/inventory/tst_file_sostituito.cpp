// The database file moved away while the window is open, on a station without
// the journal of counts (GiornaleConteggi=0): the operator is told so, the
// indicator says NO, and once the file is back the next Enter works.
#include "support/finestra_prova.h"

#include <QFile>

class TestFileSostituito : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rimossoERimesso();
};

void TestFileSostituito::rimossoERimesso()
{
    FinestraProva b({Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011")),
                     Articolo(2, QStringLiteral("A2"), QStringLiteral("Acqua frizzante"), QStringLiteral("8000000000028"))});
    QVERIFY(b.parametri.Scrivi(QStringLiteral("GiornaleConteggi"), QStringLiteral("0")));
    b.Avvia();
    const QString altrove = b.db + QStringLiteral(".spostato");
    // the start's progress line is read on a connection of its own: moved once it has opened the file
    QTRY_VERIFY(b.Widget<QLabel>("lblAvanzamento")->text().startsWith(QStringLiteral("Contati "))
                && b.Widget<QLabel>("lblAvanzamento")->text() != QStringLiteral("Contati ..."));
    // Windows lets no one remove or rename a file that SQLite holds open
#ifdef Q_OS_WIN
    QSKIP("Windows does not let an open database file be removed or renamed");
#endif
    QVERIFY(QFile::rename(b.db, altrove));
    {
        RispondiModali r;
        b.Scansiona(QStringLiteral("8000000000011"));
        QCOMPARE(r.visti.size(), 1);
        QVERIFY2(r.visti[0].informativo.contains(QStringLiteral("Il file del database è stato rimosso")),
                 qPrintable(r.visti[0].testo + QLatin1Char('|') + r.visti[0].informativo));
    }
    QCOMPARE(b.Widget<QLabel>("lblTest1")->text(), QStringLiteral("NO"));
    QVERIFY(b.Widget<QLineEdit>("TxtIdProdotto")->text().isEmpty());   // nothing read from the removed file

    QVERIFY(QFile::rename(altrove, b.db));
    RispondiModali r;
    b.Scansiona(QStringLiteral("8000000000011"));
    QVERIFY(r.visti.isEmpty());
    QCOMPARE(b.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Acqua naturale"));
    QVERIFY(b.errori.isEmpty());
}

QTEST_MAIN(TestFileSostituito)
#include "tst_file_sostituito.moc"
