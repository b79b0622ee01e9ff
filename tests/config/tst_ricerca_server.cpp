/*
 * Checks how instance names are read from SQL Server Browser answers, first on byte arrays and
 * then over the loopback. The table of answers goes straight to NomiDaRisposta, so parsing is
 * checked without a network. BrowserProva then plays the server, and Cerca has to gather the names
 * until its time is up, passing them to a callback on the way. The last slot compares
 * ClientSqlServerPresente with the drivers odbcinst lists.
 */
#include "browser_prova.h"
#include "ui/configurazione/ricerca_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

class TstRicercaServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nomiDaRisposta_data();
    void nomiDaRisposta();
    void cercaSulLoopback_data();
    void cercaSulLoopback();
    void clientRegistrato();
};

void TstRicercaServer::nomiDaRisposta_data()
{
    QTest::addColumn<QByteArray>("risposta");
    QTest::addColumn<QStringList>("nomi");

    const QByteArray predefinita = "ServerName;SRV1;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;;";
    const QByteArray express = "ServerName;SRV1;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.2000.5;"
                               "tcp;49172;np;\\\\SRV1\\pipe\\MSSQL$SQLEXPRESS\\sql\\query;;";
    // MSSQLSERVER marks the default instance, which goes by the server's name alone: SRV1, not
    // SRV1\MSSQLSERVER.
    QTest::newRow("istanza predefinita") << RispostaBrowser(predefinita) << QStringList{"SRV1"};
    QTest::newRow("istanza con nome") << RispostaBrowser(express) << QStringList{"SRV1\\SQLEXPRESS"};
    QTest::newRow("due record in una risposta")
        << RispostaBrowser(predefinita + express) << QStringList{"SRV1", "SRV1\\SQLEXPRESS"};
    // The empty Version puts two semicolons in the middle of the record, the same bytes that end
    // one; stopping at the first pair would cut the record short.
    QTest::newRow("valore vuoto nel record")
        << RispostaBrowser("ServerName;SRV2;InstanceName;VENDITE;IsClustered;No;Version;;tcp;1433;;")
        << QStringList{"SRV2\\VENDITE"};
    QTest::newRow("stessa istanza due volte") << RispostaBrowser(express + express)
                                              << QStringList{"SRV1\\SQLEXPRESS"};
    // The extra record is appended after the packet is built, so the declared length does not
    // cover it and ALTRO must not come out.
    QTest::newRow("solo la lunghezza dichiarata")
        << RispostaBrowser(predefinita) + QByteArray("ServerName;ALTRO;InstanceName;X;;")
        << QStringList{"SRV1"};
    QByteArray troncata = RispostaBrowser(predefinita);
    // Shorter than its declared length, the answer gives no names at all, not even the readable
    // part.
    troncata.chop(5);
    QTest::newRow("troncata") << troncata << QStringList{};
    QByteArray altroTipo = RispostaBrowser(predefinita);
    altroTipo[0] = 0x04;
    QTest::newRow("non e' una risposta") << altroTipo << QStringList{};
    QTest::newRow("vuota") << QByteArray() << QStringList{};
}

void TstRicercaServer::nomiDaRisposta()
{
    QFETCH(QByteArray, risposta);
    QFETCH(QStringList, nomi);
    QCOMPARE(RicercaServer::NomiDaRisposta(risposta), nomi);
}

void TstRicercaServer::cercaSulLoopback_data()
{
    QTest::addColumn<QString>("indirizzo");
    QTest::newRow("indirizzo") << QStringLiteral("127.0.0.1");
    QTest::newRow("nome host") << QStringLiteral("localhost");
}

// Two instances in two answers (the second repeats the first): each name is
// handed on once, as it arrives, while the event loop keeps running.
void TstRicercaServer::cercaSulLoopback()
{
    QFETCH(QString, indirizzo);
    BrowserProva browser({
        RispostaBrowser("ServerName;SRV1;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;;"),
        RispostaBrowser("ServerName;SRV1;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;;"
                        "ServerName;SRV1;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.2000.5;tcp;49172;;"),
    });
    RicercaServer ricerca;
    ricerca.porta = browser.porta();
    // The search lasts its full time even when answers come early, since more servers may follow;
    // the check for 350 ms leaves some slack for the timers.
    ricerca.durataMs = 400;

    int battiti = 0;
    QTimer orologio;
    connect(&orologio, &QTimer::timeout, [&] { ++battiti; });
    orologio.start(20);

    QStringList arrivati;
    QElapsedTimer t;
    t.start();
    const QStringList trovati = ricerca.Cerca({indirizzo, QStringLiteral(" ")},
                                              [&](const QString& n) { arrivati << n; });
    QVERIFY(t.elapsed() >= 350);
    QCOMPARE(trovati, (QStringList{"SRV1", "SRV1\\SQLEXPRESS"}));
    QCOMPARE(arrivati, trovati);
    // One request of one byte: the blank entry in the address list was skipped.
    QCOMPARE(browser.richieste, (QList<QByteArray>{QByteArray(1, 0x02)}));
    // In 400 ms a 20 ms timer can fire about 20 times; asking for 5 leaves room for a slow
    // machine.
    QVERIFY2(battiti >= 5, "the user interface kept running during the search");
}

// The driver list agrees with unixODBC's own tool.
void TstRicercaServer::clientRegistrato()
{
    QProcess odbcinst;
    odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    if (!odbcinst.waitForFinished(5000) || odbcinst.exitStatus() != QProcess::NormalExit)
        QSKIP("odbcinst is not available");
    // The brackets match a whole section name, so a driver whose longer name merely contains
    // freetds does not count.
    const bool elencato = odbcinst.readAllStandardOutput().toLower().contains("[freetds]");
    QCOMPARE(ClientSqlServerPresente(), elencato);
}

QTEST_MAIN(TstRicercaServer)
#include "tst_ricerca_server.moc"
