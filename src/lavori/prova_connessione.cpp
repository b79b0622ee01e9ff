// The availability test: the attempt runs on a worker of its own while the
// user-interface thread keeps processing events.
//
// The attempt talks to the client libraries directly (ODBC, sqlite3): a login
// that the wait gave up on goes on by itself, and whatever it opened is gone
// with it, nothing of it is left in Qt's list of connections.
#include "lavori/prova_connessione.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "core/messaggi.h"
#include "core/stringa_connessione.h"
#include "lavori/lavoratore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "core/odbc.h"
#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace {

struct Tentativo {
    ConnessioneClient client;
    int timeoutSecondi = 0;
};

struct EsitoProva {
    bool aperta = false;
    QString errore;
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

/// The driver's description of the failure; none when it opened.
std::optional<QString> ProvaOdbc(const Tentativo& t)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return QStringLiteral("Client ODBC non disponibile.");
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        const QString errore = DiagnosticaOdbc(SQL_HANDLE_ENV, env);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return errore;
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
    std::optional<QString> errore;
    if (SQL_SUCCEEDED(rc))
        SQLDisconnect(dbc);
    else
        errore = DiagnosticaOdbc(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return errore;
}

std::optional<QString> ProvaSqlite(const Tentativo& t)
{
    sqlite3* db = nullptr;
    const QByteArray file = t.client.nomeDatabase.toUtf8();
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, qMax(1, t.timeoutSecondi) * 1000);
        // Opening is lazy: read the schema to know it is a database.
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    std::optional<QString> errore;
    if (rc != SQLITE_OK)
        errore = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return errore;
}

/// An attempt nobody waits for has nothing to go on for: the login gives up
/// with the wait (in whole seconds, the client's unit).
int TimeoutEntroLAttesa(int timeoutSecondi, int attesaMassimaMs)
{
    const int attesa = std::max(1, (attesaMassimaMs + 999) / 1000);
    return timeoutSecondi > 0 ? std::min(timeoutSecondi, attesa) : attesa;
}

}   // namespace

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
    Tentativo t;
    try {
        t.client = TraduciStringaConnessione(stringa, cartella);
    } catch (const Errore& e) {
        if (descrizioneErrore)
            *descrizioneErrore = e.Descrizione();
        return false;
    }
    t.timeoutSecondi = TimeoutEntroLAttesa(timeoutSecondi, attesaMassimaMs);

    // On the application's thread the worker belongs to the application: when
    // the wait gives up it goes once its attempt is over, or with the application.
    QCoreApplication* app = QCoreApplication::instance();
    const bool filoApplicazione = app && QThread::currentThread() == app->thread();
    auto* lavoratore = new Lavoratore(QStringLiteral("ProvaConnessione"), filoApplicazione ? app : nullptr);
    lavoratore->Accoda({}, [t](Lavoratore::Contesto& c) {
        const std::optional<QString> errore = t.client.driver == QLatin1String("QSQLITE") ? ProvaSqlite(t) : ProvaOdbc(t);
        EsitoProva e;
        e.aperta = !errore;
        if (errore)
            e.errore = NascondiSegreti(MessaggioItaliano(*errore), t.client.segreti);
        c.Rispondi(std::move(e));
    });
    std::optional<EsitoProva> esito;
    if (filoApplicazione) {
        QEventLoop attesa;
        QObject::connect(lavoratore, &Lavoratore::Risposta, &attesa, [&](quint64, std::any& e) {
            esito = std::any_cast<EsitoProva>(std::move(e));
            attesa.quit();
        });
        QTimer scadenza;
        scadenza.setSingleShot(true);
        QObject::connect(&scadenza, &QTimer::timeout, &attesa, &QEventLoop::quit);
        scadenza.start(std::max(0, attesaMassimaMs));
        attesa.exec();
    } else {
        // no events to keep going here: the login's time-out ends the attempt within the wait
        const QMetaObject::Connection c = QObject::connect(lavoratore, &Lavoratore::Risposta, lavoratore,
                                                           [&](quint64, std::any& e) { esito = std::any_cast<EsitoProva>(std::move(e)); });
        while (!esito && lavoratore->Attendi()) {
        }
        QObject::disconnect(c);
    }
    if (lavoratore->parent() && lavoratore->Occupato())
        QObject::connect(lavoratore, &Lavoratore::Conclusa, lavoratore, &QObject::deleteLater);
    else
        delete lavoratore;

    if (esito && esito->aperta)
        return true;
    if (descrizioneErrore)
        *descrizioneErrore = esito ? esito->errore
                                   : QStringLiteral("Il server non ha risposto entro %1 secondi.")
                                         .arg(attesaMassimaMs / 1000.0, 0, 'g', 3);
    return false;
}

bool ApriProvando(Connessione& conn, const QString& stringa, const QString& cartella, int timeoutSecondi,
                  int attesaMassimaMs)
{
    if (!ProvaConnessione(stringa, cartella, timeoutSecondi, attesaMassimaMs))
        return false;
    // The server answered: its login now is as quick, and waits no longer
    // than the test's.
    const int prima = conn.AttesaApertura;
    conn.AttesaApertura = timeoutSecondi;
    try {
        conn.Apri(stringa, cartella);
    } catch (const Errore&) {
    }
    conn.AttesaApertura = prima;
    return conn.Aperta();
}
