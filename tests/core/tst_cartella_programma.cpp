// Which folder a station keeps its files in: a copied program folder, the
// user's data folder for an installed program, or the one given on the
// command line.
#include "core/piattaforma.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstCartellaProgramma : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void regola_data();
    void regola();
    void cartellaDatiImpossibile();
};

void TstCartellaProgramma::regola_data()
{
    // folders as names under a temporary root: "eseguibile" exists and is writable
    QTest::addColumn<QString>("richiesta");
    QTest::addColumn<QString>("eseguibile");
    QTest::addColumn<QString>("pacchetto");
    QTest::addColumn<QString>("attesa");
    QTest::addColumn<bool>("datiCreati");
    const auto S = [](const char* t) { return QString::fromUtf8(t); };

    QTest::newRow("cartella copiata") << S("") << S("eseguibile") << S("usr/bin") << S("eseguibile") << false;
    QTest::newRow("programma del pacchetto") << S("") << S("eseguibile") << S("eseguibile") << S("dati/contamerce") << true;
    // /proc refuses a new file even to root
    QTest::newRow("cartella non scrivibile") << S("") << S("/proc") << S("usr/bin") << S("dati/contamerce") << true;
    QTest::newRow("--cartella") << S("scelta") << S("eseguibile") << S("usr/bin") << S("scelta") << false;
    QTest::newRow("--cartella che non c'è") << S("manca") << S("eseguibile") << S("usr/bin") << S("") << false;
}

void TstCartellaProgramma::regola()
{
    QFETCH(QString, richiesta);
    QFETCH(QString, eseguibile);
    QFETCH(QString, pacchetto);
    QFETCH(QString, attesa);
    QFETCH(bool, datiCreati);

    QTemporaryDir radice;
    const QDir r(radice.path());
    QVERIFY(r.mkpath(QStringLiteral("eseguibile")) && r.mkpath(QStringLiteral("usr/bin")) && r.mkpath(QStringLiteral("scelta")));
    const auto sotto = [&](const QString& nome) { return nome.isEmpty() || QDir::isAbsolutePath(nome) ? nome : r.filePath(nome); };

    const SceltaCartella s = ScegliCartellaProgramma(sotto(richiesta), sotto(eseguibile), sotto(pacchetto),
                                                     r.filePath(QStringLiteral("dati/contamerce")));
    QCOMPARE(s.cartella, sotto(attesa));
    QCOMPARE(s.errore.isEmpty(), !attesa.isEmpty());
    if (attesa.isEmpty())
        QCOMPARE(s.errore, QStringLiteral("La cartella %1 non esiste.").arg(QDir::toNativeSeparators(sotto(richiesta))));
    QCOMPARE(QFileInfo(r.filePath(QStringLiteral("dati/contamerce"))).isDir(), datiCreati);
    // the probe for a writable folder leaves nothing behind
    QCOMPARE(QDir(r.filePath(QStringLiteral("eseguibile"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(!r.exists(QStringLiteral("manca")));
}

void TstCartellaProgramma::cartellaDatiImpossibile()
{
    // a file where the data folder's parent should be
    QTemporaryDir radice;
    QFile f(QDir(radice.path()).filePath(QStringLiteral("dati")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString dati = QDir(radice.path()).filePath(QStringLiteral("dati/contamerce"));
    const SceltaCartella s = ScegliCartellaProgramma({}, QStringLiteral("/proc"), QStringLiteral("/usr/bin"), dati);
    QCOMPARE(s.cartella, QString());
    QCOMPARE(s.errore, QStringLiteral("Impossibile creare la cartella %1.").arg(QDir::toNativeSeparators(dati)));
}

QTEST_MAIN(TstCartellaProgramma)
#include "tst_cartella_programma.moc"
