// The driver's messages reach the operator in Italian, with the original after
// it: produced by real faults of SQLite, FreeTDS and the TDS server.
#include "core/errore.h"
#include "core/connessione.h"
#include "lavori/prova_connessione.h"
#include "core/messaggi.h"
#include "core/recordset.h"
#include "support/cartella_prova.h"
#include "support/supporto.h"

#include <QFile>
#include <QTcpServer>
#include <QtTest>

#include <sqlite3.h>

namespace {
// The password is left as %1, so each use can fill in its own with arg.
const QString TdsOdbc = QStringLiteral(
    "Driver=FreeTDS;Server=127.0.0.1;Port=1433;TDS_Version=7.4;ClientCharset=UTF-8;"
    "UID=contamerce;PWD=%1;Database=master");

// Runs f and returns the text of the Errore it throws. The marker returned when nothing is thrown
// matches none of the expected beginnings, so a fault that fails to happen fails the test.
// Exceptions of other types pass through.
QString Descrizione(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Errore& e) {
        return e.Descrizione();
    }
    return QStringLiteral("<nessun errore>");
}
}   // namespace

// The folder is shared by all the tests here, so each one that needs a database uses a file name
// of its own.
class TstMessaggi : public QObject {
    Q_OBJECT
    CartellaProva m_p;

private Q_SLOTS:
    void testi_data()
    {
        QTest::addColumn<QString>("originale");
        QTest::addColumn<QString>("inizio");
        QTest::newRow("locked, as QSQLITE gives it")
            << "Unable to fetch row database is locked"
            << "Il database è occupato";
        QTest::newRow("letter case") << "DATABASE IS LOCKED"
                                     << "Il database è occupato";
        // This text speaks of both the database and the failed login. The database has to win, or
        // the operator would be sent to check the password when it is the name that is wrong.
        QTest::newRow("login before the database text")
            << "[FreeTDS][SQL Server]Cannot open database \"x\" requested by the login. The login failed."
            << "Il database indicato non esiste";
        QTest::newRow("unknown text as it is") << "Something else happened"
                                               << "Something else happened";
        QTest::newRow("empty") << ""
                               << "";
    }
    void testi()
    {
        QFETCH(QString, originale);
        QFETCH(QString, inizio);
        const QString m = MessaggioItaliano(originale);
        QVERIFY2(m.startsWith(inizio), qPrintable(m));
        // A translated text must close with the original in square brackets, trimmed; one that
        // comes back unchanged has no brackets to look for.
        if (m != originale)
            QVERIFY2(m.endsWith(QLatin1Char('[') + originale.trimmed() + QLatin1Char(']')), qPrintable(m));
        // A text translated already is not translated twice.
        QCOMPARE(MessaggioItaliano(m), m);
    }

    void sqliteFileNonDatabase()
    {
        QFile f(m_p.Percorso(QStringLiteral("finto.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes that do not begin with the SQLite header, so the file exists and can be read
        // but is not a database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        Connessione c;
        // Opening and reading are tried together because SQLite looks at the content of a file
        // only when it is first used, so the fault may not show up in Apri.
        const QString d = Descrizione([&] {
            c.Apri(QStringLiteral("Provider=SQLite;Data Source=finto.db"), m_p.CartellaProgramma());
            RecordSet rs(c, QStringLiteral("SELECT * FROM Prodotti"));
        });
        QVERIFY2(d.startsWith(QStringLiteral("Il file indicato non è un database")), qPrintable(d));
        QVERIFY2(d.contains(QStringLiteral("[")) && d.contains(QStringLiteral("file is not a database")),
                 qPrintable(d));
    }

    void sqliteOccupato()
    {
        const QString file = m_p.Percorso(QStringLiteral("occupato.db"));
        CreaDatabaseProva(file, {});
        sqlite3* altra = nullptr;
        // A second connection, straight through the SQLite library, plays the other workstation.
        // sqlite3_open takes the path in UTF-8.
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &altra), SQLITE_OK);
        // EXCLUSIVE takes the lock at once, without waiting for a first write, so the DELETE below
        // is sure to find the database locked.
        QCOMPARE(sqlite3_exec(altra, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        Connessione c;
        // Set before Apri, so that it is already in place when the connection opens.
        c.AttesaComando = 1;
        c.Apri(QStringLiteral("Provider=SQLite;Data Source=occupato.db"), m_p.CartellaProgramma());
        const QString d = Descrizione([&] {
            c.Esegui(QStringLiteral("DELETE FROM InventarioReale"));
        });
        // The lock is released and the handle closed before the checks, because a failed QVERIFY2
        // returns at once and would leave both behind.
        sqlite3_exec(altra, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(altra);
        QVERIFY2(d.startsWith(QStringLiteral("Il database è occupato da un'altra postazione")), qPrintable(d));
        QVERIFY2(d.contains(QStringLiteral("database is locked")), qPrintable(d));
    }

    void sqliteTabellaMancante()
    {
        // Writing the version number is enough to create a valid database file with no tables in
        // it, so the query fails for the missing table and not for the file.
        EseguiSqlite(m_p.Percorso(QStringLiteral("vuoto.db")), QStringLiteral("PRAGMA user_version = 1"));
        Connessione c;
        c.Apri(QStringLiteral("Provider=SQLite;Data Source=vuoto.db"), m_p.CartellaProgramma());
        const QString d = Descrizione([&] { RecordSet rs(c, QStringLiteral("SELECT * FROM InventarioReale")); });
        QVERIFY2(d.startsWith(QStringLiteral("Nel database manca una tabella")), qPrintable(d));
    }

    void freeTdsServerAssente()
    {
        // A port nobody listens on: the listener is closed again before the attempt.
        QTcpServer s;
        // No port is named, so the system picks a free one; after the close an attempt on it is
        // refused by this same machine, with no need for a server.
        QVERIFY(s.listen(QHostAddress::LocalHost));
        const quint16 porta = s.serverPort();
        s.close();
        QString errore;
        const QString stringa = QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;UID=u;PWD=Segreta-99;"
                                               "DATABASE=x")
                                    .arg(porta);
        // The message carries the driver's original text along with the translation, so it is also
        // checked that the password in the connection string does not end up in it.
        QVERIFY(!ProvaConnessione(stringa, m_p.CartellaProgramma(), 3, 5000, &errore));
        QVERIFY2(errore.startsWith(QStringLiteral("Il server SQL non risponde")), qPrintable(errore));
        QVERIFY2(errore.contains(QStringLiteral("Adaptive Server is unavailable")), qPrintable(errore));
        QVERIFY(!errore.contains(QStringLiteral("Segreta-99")));
    }

    void loginRifiutato()
    {
        // Needs the TDS server answering on port 1433 of this machine: the beginning expected
        // below is that of a refused login, not of a server that does not respond.
        QString errore;
        // the refusal is what is looked at: time enough for it on a loaded machine
        QVERIFY(!ProvaConnessione(TdsOdbc.arg(QStringLiteral("Sbagliata-77")), m_p.CartellaProgramma(), 30,
                                  60000, &errore));
        QVERIFY2(errore.startsWith(QStringLiteral("Il server ha rifiutato l'accesso")), qPrintable(errore));
        QVERIFY2(errore.contains(QStringLiteral("Login failed")), qPrintable(errore));
        QVERIFY(!errore.contains(QStringLiteral("Sbagliata-77")));
    }
};

QTEST_MAIN(TstMessaggi)
#include "tst_messaggi.moc"
