// The availability test: the attempt runs in a worker thread of its own while
// the user-interface thread keeps processing events.
//
// The worker talks to the client libraries directly (ODBC, sqlite3), not through
// Qt SQL: when the wait gives up, the worker is left to finish on its own, and
// nothing it touches may belong to Qt's SQL plugins or globals, which may be torn
// down by then. It owns its state jointly with the caller, so whichever ends
// last frees it.
#include "core/connessione.h"
#include "core/messaggi.h"
#include "core/stringa_connessione.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// What the caller and the worker share. The caller fills client and timeoutSecondi before the
// thread starts, and from then on they are only read; esito and errore carry the answer back.
struct Tentativo {
    ConnessioneClient client;
    int timeoutSecondi = 0;
    std::atomic<int> esito{0};   // 0 under way, 1 opened, 2 failed
    QMutex mutex;
    QString errore;

    void Fallito(const QString& testo)
    {
        {
            // The driver's text may repeat parts of the connection string, so the secrets are
            // hidden before it is stored.
            QMutexLocker l(&mutex);
            errore = NascondiSegreti(MessaggioItaliano(testo), client.segreti);
        }
        // Set last: a caller that sees 2 finds the text already in place.
        esito.store(2);
    }
};

// Joins up to five diagnostic records of the handle with spaces, and stops at the first number
// that has no record.
QString DiagnosticaOdbc(SQLSMALLINT tipo, SQLHANDLE h)
{
    QString r;
    for (SQLSMALLINT i = 1; i <= 5; ++i) {
        SQLWCHAR stato[6] = {};
        SQLINTEGER nativo = 0;
        SQLWCHAR testo[1024] = {};
        SQLSMALLINT lunghezza = 0;
        const SQLRETURN rc = SQLGetDiagRecW(tipo, h, i, stato, &nativo, testo,
                                            SQLSMALLINT(sizeof(testo) / sizeof(SQLWCHAR)), &lunghezza);
        if (!SQL_SUCCEEDED(rc))
            break;
        if (!r.isEmpty())
            r += QLatin1Char(' ');
        // The driver gives the full length of the message even when it had to cut it, so no more
        // than the 1023 characters that fit before the terminator are taken.
        r += QString::fromUtf16(reinterpret_cast<const char16_t*>(testo),
                                qMin<qsizetype>(lunghezza, qsizetype(sizeof(testo) / sizeof(SQLWCHAR)) - 1));
    }
    return r.isEmpty() ? QStringLiteral("Connessione non riuscita.") : r;
}

// The diagnostics belong to a handle, so they are read before it is freed, and the handles are
// freed in the reverse order of their making.
void ProvaOdbc(Tentativo& t)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        t.Fallito(QStringLiteral("Client ODBC non disponibile."));
        return;
    }
    // ODBC wants the version declared on the environment before a connection can be allocated from
    // it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        t.Fallito(DiagnosticaOdbc(SQL_HANDLE_ENV, env));
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return;
    }
    // With zero or less the driver keeps its own time limits.
    if (t.timeoutSecondi > 0) {
        const auto s = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(t.timeoutSecondi));
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, s, 0);
        SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, s, 0);
    }
    const QString& stringa = t.client.nomeDatabase;
    // A copy, because the call takes a pointer to text it could write to; the length goes along in
    // characters, not bytes.
    std::u16string w(reinterpret_cast<const char16_t*>(stringa.utf16()), size_t(stringa.size()));
    SQLWCHAR uscita[1024];
    SQLSMALLINT lunghezza = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(w.data()),
                                           SQLSMALLINT(w.size()), uscita, 1024, &lunghezza,
                                           SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
        // A connection must be closed before its handle can be freed.
        SQLDisconnect(dbc);
        t.esito.store(1);
    } else {
        t.Fallito(DiagnosticaOdbc(SQL_HANDLE_DBC, dbc));
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

void ProvaSqlite(Tentativo& t)
{
    sqlite3* db = nullptr;
    const QByteArray file = t.client.nomeDatabase.toUtf8();
    // Without the create flag a missing file is a failure, not a new empty database.
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        // A locked database is waited for at least one second: a timeout of 0 gives 1000 ms, one
        // of 5 gives 5000 ms.
        sqlite3_busy_timeout(db, qMax(1, t.timeoutSecondi) * 1000);
        // Opening is lazy: read the schema to know it is a database.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    // The message lives in the connection, so it is taken before the close. SQLite leaves db null
    // when it has no memory for it; the text then comes from the code alone.
    if (rc == SQLITE_OK)
        t.esito.store(1);
    else
        t.Fallito(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close(db);
}

} // namespace

// True only when the worker has reported an open connection. timeoutSecondi goes to the client
// library, while attesaMassimaMs limits the wait here, whatever the library does.
// descrizioneErrore may be null.
bool ProvaConnessione(const QString& stringa, const QString& cartella, int timeoutSecondi,
                      int attesaMassimaMs, QString* descrizioneErrore)
{
    if (descrizioneErrore)
        descrizioneErrore->clear();
    if (stringa.trimmed().isEmpty()) {
        if (descrizioneErrore)
            *descrizioneErrore = QStringLiteral("Stringa di connessione vuota.");
        return false;
    }
    auto t = std::make_shared<Tentativo>();
    try {
        // Translated before the thread starts, so that a string that cannot be understood is
        // reported at once, without a wait.
        t->client = TraduciStringaConnessione(stringa, cartella);
    } catch (const Errore& e) {
        if (descrizioneErrore)
            *descrizioneErrore = e.Descrizione();
        return false;
    }
    t->timeoutSecondi = timeoutSecondi;

    try {
        std::thread([t] {
            if (t->client.driver == QLatin1String("QSQLITE"))
                ProvaSqlite(*t);
            else
                ProvaOdbc(*t);
        }).detach();
    } catch (const std::system_error&) {
        if (descrizioneErrore)
            *descrizioneErrore = QStringLiteral("Impossibile avviare la prova di connessione.");
        return false;
    }

    // A monotonic clock: the wait ends on time whatever the wall clock does.
    QElapsedTimer orologio;
    orologio.start();
    // Only the application's own thread has a window to keep alive and runs an event loop; any
    // other thread just sleeps in steps of 10 ms.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        QEventLoop attesa;
        QTimer controllo;
        controllo.setInterval(10);
        QObject::connect(&controllo, &QTimer::timeout, &attesa, [&] {
            if (t->esito.load() != 0 || orologio.elapsed() >= attesaMassimaMs)
                attesa.quit();
        });
        controllo.start();
        if (t->esito.load() == 0 && orologio.elapsed() < attesaMassimaMs)
            attesa.exec();
    } else {
        while (t->esito.load() == 0 && orologio.elapsed() < attesaMassimaMs)
            QThread::msleep(10);
    }

    // Read once for all the branches below. An attempt that succeeded just as the time ran out
    // still counts as a success, and 0 here means that the wait gave up.
    const int esito = t->esito.load();
    if (esito == 1)
        return true;
    if (descrizioneErrore) {
        if (esito == 2) {
            QMutexLocker l(&t->mutex);
            *descrizioneErrore = t->errore;
        } else {
            *descrizioneErrore = QStringLiteral("Il server non ha risposto entro %1 secondi.")
                                     .arg(attesaMassimaMs / 1000.0, 0, 'g', 3);
        }
    }
    return false;
}
