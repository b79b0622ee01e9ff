// The availability test: the attempt runs in a worker thread of its own while
// the user-interface thread keeps processing events.
//
// The worker talks to the client libraries directly (ODBC, sqlite3), not through
// Qt SQL: when the wait gives up, the worker is left to finish on its own, and
// nothing it touches may belong to Qt's SQL plugins or globals, which may be torn
// down by then. It owns its state jointly with the caller, so whichever ends
// last frees it.
#include "lavori/prova_connessione.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "core/messaggi.h"
#include "core/stringa_connessione.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>

#include "core/odbc.h"
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Tentativo {
    ConnessioneClient client;
    int timeoutSecondi = 0;
    std::atomic<int> esito{0};   // 0 under way, 1 opened, 2 failed
    QMutex mutex;
    QString errore;

    void Fallito(const QString& testo)
    {
        {
            QMutexLocker l(&mutex);
            errore = NascondiSegreti(MessaggioItaliano(testo), client.segreti);
        }
        esito.store(2);
    }
};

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
        r += QString::fromUtf16(reinterpret_cast<const char16_t*>(testo),
                                qMin<qsizetype>(lunghezza, qsizetype(sizeof(testo) / sizeof(SQLWCHAR)) - 1));
    }
    return r.isEmpty() ? QStringLiteral("Connessione non riuscita.") : r;
}

void ProvaOdbc(Tentativo& t)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        t.Fallito(QStringLiteral("Client ODBC non disponibile."));
        return;
    }
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        t.Fallito(DiagnosticaOdbc(SQL_HANDLE_ENV, env));
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return;
    }
    if (t.timeoutSecondi > 0) {
        const auto s = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(t.timeoutSecondi));
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, s, 0);
        SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, s, 0);
    }
    const QString& stringa = t.client.nomeDatabase;
    std::u16string w(reinterpret_cast<const char16_t*>(stringa.utf16()), size_t(stringa.size()));
    SQLWCHAR uscita[1024];
    SQLSMALLINT lunghezza = 0;
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(w.data()),
                                           SQLSMALLINT(w.size()), uscita, 1024, &lunghezza,
                                           SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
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
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, qMax(1, t.timeoutSecondi) * 1000);
        // Opening is lazy: read the schema to know it is a database.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        t.esito.store(1);
    else
        t.Fallito(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close(db);
}

}   // namespace

namespace {

// Openings still under way on their threads. The last of them may end after
// the wait gave up: the application waits for them as it shuts down, since
// they close their connection through Qt SQL.
std::mutex g_aperture;
std::condition_variable g_fineApertura;
int g_apertureInCorso = 0;

void AttendiAperture()
{
    std::unique_lock l(g_aperture);
    // The login time-out ends every attempt well within this.
    g_fineApertura.wait_for(l, std::chrono::seconds(15), [] { return g_apertureInCorso == 0; });
}

struct Apertura {
    Connessione conn;
    QString stringa, cartella;
    QThread* destinazione = nullptr;
    std::mutex mutex;
    QEventLoop* attesa = nullptr;   // set while the caller waits
    bool abbandonata = false;       // the caller no longer waits
    int esito = 0;                  // 0 under way, 1 opened, 2 failed
};

}   // namespace

bool ApriProvando(Connessione& conn, const QString& stringa, const QString& cartella, int timeoutSecondi,
                  int attesaMassimaMs)
{
    if (stringa.trimmed().isEmpty())
        return false;
    auto a = std::make_shared<Apertura>();
    a->stringa = stringa;
    a->cartella = cartella;
    a->destinazione = QThread::currentThread();
    a->conn.AttesaApertura = timeoutSecondi;
    a->conn.AttesaComando = conn.AttesaComando;
    {
        static std::once_flag registrata;
        std::call_once(registrata, [] {
            if (QCoreApplication::instance())
                qAddPostRoutine(AttendiAperture);
        });
        const std::lock_guard l(g_aperture);
        ++g_apertureInCorso;
    }
    try {
        std::thread([a]() mutable {
            bool aperta = false;
            try {
                a->conn.Apri(a->stringa, a->cartella);
                // Opening is lazy on SQLite: read the schema to know it is a database.
                if (sqlite3* db = a->conn.HandleSqlite())
                    aperta = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)
                        == SQLITE_OK;
                else
                    aperta = true;
            } catch (const Errore&) {
            }
            {
                const std::lock_guard l(a->mutex);
                if (aperta && !a->abbandonata && a->conn.db().driver()) {
                    // From here on the caller's thread runs its statements.
                    a->conn.db().driver()->moveToThread(a->destinazione);
                    a->esito = 1;
                } else {
                    a->esito = 2;
                }
                if (a->attesa)
                    QMetaObject::invokeMethod(a->attesa, &QEventLoop::quit, Qt::QueuedConnection);
            }
            if (a->esito != 1)
                a->conn.Chiudi();   // on the thread that opened it
            a.reset();             // before the application may be told it can go
            const std::lock_guard l(g_aperture);
            --g_apertureInCorso;
            g_fineApertura.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard l(g_aperture);
        --g_apertureInCorso;
        return false;
    }

    QEventLoop attesa;
    QTimer scadenza;
    scadenza.setSingleShot(true);
    QObject::connect(&scadenza, &QTimer::timeout, &attesa, &QEventLoop::quit);
    {
        std::unique_lock l(a->mutex);
        if (a->esito == 0) {
            a->attesa = &attesa;
            l.unlock();
            scadenza.start(qMax(0, attesaMassimaMs));
            attesa.exec();
            l.lock();
            a->attesa = nullptr;
        }
        if (a->esito == 0) {
            a->abbandonata = true;
            return false;
        }
    }
    if (a->esito != 1)
        return false;
    conn.Subentra(a->conn);
    return conn.Aperta();
}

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
