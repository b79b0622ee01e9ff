// A bulk read stopped from another thread, on each backend: the statement ends
// at once instead of running on (the searches of the main window rely on it).
#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/interruzione.h"
#include "core/recordset.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"
#include "support/supporto.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <thread>

namespace {

// A TDS server on this machine, when it answers (../shared/tds-server).
QString ServerTds()
{
    QString s = qEnvironmentVariable("CONTAMERCE_TDS");
    if (s.isEmpty()) {
        QProcess p;
        // beside the repository: <repo>/tests/core/this file -> <repo>/../shared
        const QDir qui = QFileInfo(QStringLiteral(__FILE__)).dir();
        p.start(qui.filePath(QStringLiteral("../../../shared/tds-server/tds-server")),
                {QStringLiteral("odbc")});
        if (p.waitForFinished(10000) && p.exitCode() == 0)
            s = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    return s;
}

}   // namespace

class TstInterruzione : public QObject {
    Q_OBJECT

    CartellaProva m_p;

private Q_SLOTS:
    void initTestCase()
    {
        CreaDatabaseProva(m_p.Percorso(QStringLiteral("prova.db")),
                          {ProdottoProva{1, "A1", "Uno", {}, 1, 1, 1}});
    }

    void interrompe_data()
    {
        QTest::addColumn<QString>("stringa");
        QTest::addColumn<QString>("sql");
        // Statements that would never end by themselves.
        const QString infinita = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                                "SELECT i FROM n WHERE i < 0");
        QTest::newRow("QSQLITE") << QStringLiteral("Provider=SQLite;Data Source=prova.db")
                                 << infinita;
        if (OdbcSqliteDisponibile())
            QTest::newRow("QODBC SQLite") << StringaOdbcSqlite(m_p.Percorso(QStringLiteral("prova.db"))) << infinita;
        // The TDS test server (Babelfish) leaves a cancel unanswered until the
        // statement ends, so there it is tried on statements that are not running.
        const QString tds = ServerTds();
        if (!tds.isEmpty())
            QTest::newRow("QODBC TDS") << tds << QString();
    }

    void interrompe()
    {
        QFETCH(QString, stringa);
        QFETCH(QString, sql);
        Connessione c;
        try {
            c.Apri(stringa, m_p.CartellaProgramma());
        } catch (const Errore& e) {
            QSKIP(qPrintable(e.Descrizione()));
        }

        int righe = 0;
        if (!sql.isEmpty()) {
            // stopped while it runs
            Interruzione mentre;
            std::thread altro([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                mentre.Interrompi();
            });
            bool fermata = false;
            try {
                LeggiRighe(
                    c, sql, {}, [&](const RigaLetta&) { ++righe; }, nullptr, &mentre);
            } catch (const Errore&) {
                fermata = true;
            }
            altro.join();
            QVERIFY(fermata);
            QCOMPARE(righe, 0);
        }

        // stopped before it starts: no statement runs at all
        Interruzione prima;
        prima.Interrompi();
        try {
            LeggiRighe(
                c, QStringLiteral("SELECT 1 AS uno"), {}, [&](const RigaLetta&) { ++righe; },
                nullptr, &prima);
            QFAIL("the read went on");
        } catch (const Errore& e) {
            QCOMPARE(e.Numero(), NumeroErrore::Interrotta);
        }
        QCOMPARE(righe, 0);

        // the connection goes on with the next statement
        LeggiRighe(c, QStringLiteral("SELECT 1 AS uno"), {},
                   [&](const RigaLetta& r) { righe += int(r.Intero(0)); });
        QCOMPARE(righe, 1);
    }
};

QTEST_MAIN(TstInterruzione)
#include "tst_interruzione.moc"
