/*
 * Builds a throw-away database for a test, on a SQLite file or on a SQL Server reached by ODBC,
 * then fills and queries it. DatabaseProva picks the path by its Motore: file engines go to the
 * SQLite helpers, the server goes through Odbc, a connection opened when needed and closed when
 * its object goes. Names of server databases are kept in one list under a mutex, so that the
 * destructor, the exit handler and the abort handler can drop them. Tests get their engines as
 * data rows from MotoriProva and read the current one back with MotoreCorrente.
 */
#include "support/database_prova.h"

#include "core/driver_odbc.h"
#include "core/odbc.h"
#include "core/sistema_operativo.h"
#include "core/stringa_connessione.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>


#include <csignal>
#include <mutex>

namespace {

// In a test database's name after "ct_": a process numbered by Windows.
#ifdef Q_OS_WIN
constexpr char MarcaProcesso[] = "w";
#else
// Empty here, so names read like ct_4711_3_0a1f; with the "w" they read ct_w4711_3_0a1f.
// EliminaOrfani compares this mark before it judges a database by its process number, because the
// two kinds of number are not comparable.
constexpr char MarcaProcesso[] = "";
#endif

// ---------------------------------------------------------------------------
// The ODBC API, straight: what the program does not go through.

struct Odbc {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // Set by the constructor. A failed connection still leaves a live object with its diagnostics
    // in errore, so callers test this before they send a statement.
    bool connessa = false;
    QString errore;

    explicit Odbc(const QString& stringa)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC version must be declared on the environment before a connection handle is
        // allocated from it, or the driver manager refuses the allocation.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // NOPROMPT makes an incomplete string fail with a diagnostic instead of opening a dialog
        // that would block the test run.
        const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, TestoOdbc(stringa), SQLSMALLINT(stringa.size()),
                                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        connessa = SQL_SUCCEEDED(r);
        if (!connessa)
            errore = Diagnostica(SQL_HANDLE_DBC, dbc);
    }
    ~Odbc()
    {
        // The order counts: disconnect, free the connection handle, then free the environment it
        // came from. ODBC refuses to free a handle that is still connected or still has children.
        if (connessa)
            SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    static QString Diagnostica(SQLSMALLINT tipo, SQLHANDLE h)
    {
        QString r;
        SQLWCHAR stato[6] = {};
        SQLWCHAR testo[1024] = {};
        SQLINTEGER nativo = 0;
        SQLSMALLINT lung = 0;
        // Diagnostic records are numbered from 1 and read until none is left, since one failure
        // may carry several. Each becomes "[state native] text", joined on one line; EseguiDdl
        // searches this text.
        for (SQLSMALLINT i = 1;
             SQL_SUCCEEDED(SQLGetDiagRecW(tipo, h, i, stato, &nativo, testo, 1024, &lung)); ++i)
            r += QStringLiteral("[%1 %2] %3 ")
                     .arg(DaTestoOdbc(stato))
                     .arg(nativo)
                     .arg(DaTestoOdbc(testo));
        return r.trimmed();
    }

    /// Esegui, again after a moment when the server met another session's
    /// catalogue change (parallel CREATE DATABASE on Babelfish: "tuple
    /// concurrently updated"; a role of a database another process has just
    /// dropped: role "..." does not exist) or a deadlock.
    bool EseguiDdl(const QString& sql)
    {
        // At most eight tries. The wait grows by 100 ms each time, so a statement that keeps
        // colliding gives up after 100 + 200 + ... + 700 = 2800 ms of sleep. A failure of another
        // kind returns at once, with errore from the last try.
        for (int volta = 1;; ++volta) {
            if (Esegui(sql))
                return true;
            const bool altrui = errore.contains(QLatin1String("concurrently")) || errore.contains(QLatin1String("deadlock"))
                || (errore.contains(QLatin1String("role \"")) && errore.contains(QLatin1String("does not exist")));
            if (volta == 8 || !altrui)
                return false;
            QThread::msleep(static_cast<unsigned long>(100 * volta));
        }
    }

    /// Runs `sql`; with `righe` the rows of its first result are read.
    bool Esegui(const QString& sql, QList<QStringList>* righe = nullptr)
    {
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        SQLRETURN r = SQLExecDirectW(st, TestoOdbc(sql), SQLINTEGER(sql.size()));
        // SQL_NO_DATA is how ODBC 3 reports an UPDATE or DELETE that touched no row. It counts as
        // success, so emptying a table that is already empty does not fail.
        bool ok = SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
        if (!ok)
            errore = Diagnostica(SQL_HANDLE_STMT, st);
        if (ok && righe) {
            SQLSMALLINT colonne = 0;
            SQLNumResultCols(st, &colonne);
            QList<bool> numerica;
            for (SQLSMALLINT c = 1; c <= colonne; ++c) {
                SQLWCHAR nome[256];
                SQLSMALLINT ln = 0, tipo = 0, dec = 0, nul = 0;
                SQLULEN dim = 0;
                SQLDescribeColW(st, SQLUSMALLINT(c), nome, 256, &ln, &tipo, &dim, &dec, &nul);
                // Only decimal and floating columns are marked, so that SenzaZeri does not touch a
                // text column that happens to hold something like "1.50".
                numerica << (tipo == SQL_DECIMAL || tipo == SQL_NUMERIC || tipo == SQL_FLOAT
                             || tipo == SQL_REAL || tipo == SQL_DOUBLE);
            }
            while (SQL_SUCCEEDED(SQLFetch(st))) {
                QStringList riga;
                for (SQLSMALLINT c = 1; c <= colonne; ++c) {
                    QString valore;
                    SQLWCHAR buf[2048];
                    SQLLEN ind = 0;
                    bool nullo = false;
                    for (;;) {
                        // A long value comes in pieces. The buffer holds 2047 characters and a
                        // terminator, so 5000 characters arrive as 2047, 2047 and 906.
                        // SQL_SUCCESS_WITH_INFO means more is waiting and SQL_SUCCESS marks the
                        // last piece.
                        r = SQLGetData(st, SQLUSMALLINT(c), SQL_C_WCHAR, buf, sizeof buf, &ind);
                        if (r == SQL_NO_DATA)
                            break;
                        if (!SQL_SUCCEEDED(r)) {
                            errore = Diagnostica(SQL_HANDLE_STMT, st);
                            ok = false;
                            break;
                        }
                        // Tested before the buffer is read, because for NULL the driver reports it
                        // in the indicator and gives no text.
                        if (ind == SQL_NULL_DATA) {
                            nullo = true;
                            break;
                        }
                        valore += DaTestoOdbc(buf);
                        if (r == SQL_SUCCESS)
                            break;
                    }
                    // NULL gets a visible mark, so that a test can tell it from an empty string.
                    QString t = nullo ? QStringLiteral("<NULL>") : valore;
                    if (!nullo && numerica[c - 1])
                        t = SenzaZeri(t);
                    riga << t;
                }
                *righe << riga;
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return ok;
    }

    // Gives numbers one spelling whatever scale the column has: "12.5000" becomes "12.5", "3.0000"
    // becomes "3", ".50" becomes "0.5" and "-0.00" becomes "0". Text with no point keeps its
    // zeros, so "100" stays "100", and an exponent form is not trimmed.
    static QString SenzaZeri(QString t)
    {
        if (t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(QLatin1Char('.')))
                t.chop(1);
        }
        if (t.startsWith(QLatin1String(".")))
            t.prepend(QLatin1Char('0'));
        else if (t.startsWith(QLatin1String("-.")))
            t.insert(1, QLatin1Char('0'));
        if (t == QLatin1String("-0"))
            t = QStringLiteral("0");
        return t;
    }
};

// ---------------------------------------------------------------------------
// The server's string.

struct Coppia {
    QString chiave;
    QString valore;
};

// Splits a connection string into pairs, keeping their order and any repeated key. Keys keep their
// case, so lookups must compare without it. Text with no '=' after it ends the parse.
QList<Coppia> CoppieOdbcProva(const QString& s)
{
    QList<Coppia> r;
    qsizetype i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == QLatin1Char(';') || s[i].isSpace()))
            ++i;
        const qsizetype uguale = s.indexOf(QLatin1Char('='), i);
        if (uguale < 0)
            break;
        Coppia c;
        c.chiave = s.mid(i, uguale - i).trimmed();
        i = uguale + 1;
        if (i < s.size() && s[i] == QLatin1Char('{')) {
            // Inside braces a semicolon belongs to the value: "PWD={a;b};Port=1434" gives "a;b"
            // and then "1434". Without a closing brace the value runs to the end of the string.
            const qsizetype fine = s.indexOf(QLatin1Char('}'), i);
            c.valore = s.mid(i + 1, fine - i - 1);
            i = fine < 0 ? s.size() : fine + 1;
        } else {
            qsizetype fine = s.indexOf(QLatin1Char(';'), i);
            if (fine < 0)
                fine = s.size();
            c.valore = s.mid(i, fine - i).trimmed();
            i = fine;
        }
        r << c;
    }
    return r;
}

QString ComponiOdbc(const QList<Coppia>& coppie)
{
    QString r;
    for (const Coppia& c : coppie)
        r += c.chiave + QLatin1Char('=') + ValoreOdbc(c.valore) + QLatin1Char(';');
    return r;
}

/// The server's string with another database (and UTF-8 on the client side).
QString StringaSuDatabase(const QString& database)
{
    QList<Coppia> coppie = CoppieOdbcProva(StringaTds());
    bool charset = false;
    // Walks backwards because removeAt shifts the later pairs; going forwards would skip the one
    // after each removal.
    for (qsizetype i = coppie.size() - 1; i >= 0; --i) {
        if (coppie[i].chiave.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
            coppie.removeAt(i);
        else if (coppie[i].chiave.compare(QLatin1String("ClientCharset"), Qt::CaseInsensitive) == 0)
            charset = true;
    }
    if (!charset)
        coppie << Coppia{QStringLiteral("ClientCharset"), QStringLiteral("UTF-8")};
    // With an empty name no Database key is written and the login lands in its default database.
    // The constructor relies on this while its own database does not exist yet.
    if (!database.isEmpty())
        coppie << Coppia{QStringLiteral("Database"), database};
    return ComponiOdbc(coppie);
}

QString ValoreDi(const QList<Coppia>& coppie, const char* chiave)
{
    for (const Coppia& c : coppie)
        if (c.chiave.compare(QLatin1String(chiave), Qt::CaseInsensitive) == 0)
            return c.valore;
    return {};
}

/// Whether the program's SQL Server driver is FreeTDS registered under a name
/// of Microsoft's (the Windows suite under Wine). The program then writes
/// Microsoft's keywords, which FreeTDS 1.3 cannot bring to this server: with
/// no port it has no 1433 of its own, and "Server=host,port" sends the name
/// with a NUL where the comma was, which the server refuses.
bool FreeTdsSottoNomeMicrosoft()
{
    // Worked out once per process, since it lists the installed drivers and StringaComposta asks
    // on each call.
    static const bool vero = [] {
        const ClientSqlServer client = ClientSqlServerDelSistema();
        if (client == ClientSqlServer::FreeTds)
            return false;
        // The name alone cannot tell the two apart, so the driver's registered attributes are
        // searched for the FreeTDS library's file name.
        for (const DriverOdbc& d : DriverOdbcInstallati())
            if (d.nome.compare(NomeDriver(client), Qt::CaseInsensitive) == 0)
                for (const QString& a : d.attributi)
                    if (a.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive))
                        return true;
        return false;
    }();
    return vero;
}

/// The composed OLE DB form of the server's string, when it is a plain FreeTDS
/// one (nothing a Provider=SQLOLEDB string could not say) and the driver reads
/// the program's translation of it; "" otherwise.
QString StringaComposta(const QString& database)
{
    if (FreeTdsSottoNomeMicrosoft())
        return {};
    const QList<Coppia> coppie = CoppieOdbcProva(StringaTds());
    static const QStringList note{QStringLiteral("driver"), QStringLiteral("server"), QStringLiteral("port"),
                                  QStringLiteral("tds_version"), QStringLiteral("clientcharset"),
                                  QStringLiteral("uid"), QStringLiteral("pwd"), QStringLiteral("database")};
    // One unknown key is enough to give up: the composed form would silently lose that setting,
    // and the test would run with another connection than the one asked for.
    for (const Coppia& c : coppie)
        if (!note.contains(c.chiave.toLower()))
            return {};
    if (ValoreDi(coppie, "Driver").compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) != 0)
        return {};
    QString server = ValoreDi(coppie, "Server");
    const QString porta = ValoreDi(coppie, "Port");
    if (server.isEmpty())
        return {};
    // 1433 is left out: the program must find it by itself.
    if (!porta.isEmpty() && porta != QLatin1String("1433"))
        server += QLatin1Char(',') + porta;
    // A server "db" with port 1434 gives Data Source=db,1434. All four values go in with a single
    // arg call, so a "%1" inside a password is not taken for a placeholder.
    return QStringLiteral("Provider=SQLOLEDB;Data Source=%1;UID=%2;PWD=%3;DATABASE=%4")
        .arg(ValoreOleDb(server), ValoreOleDb(ValoreDi(coppie, "UID")), ValoreOleDb(ValoreDi(coppie, "PWD")),
             ValoreOleDb(database));
}

// Does not return: qFatal aborts the process. Callers therefore go on after it as if the step had
// succeeded. The statement is cut to 400 characters because script batches and inserts can be very
// long.
void FallisciOdbc(const QString& cosa, const QString& sql, const QString& errore)
{
    qFatal("ODBC %s: %s in: %s", qPrintable(cosa), qPrintable(errore), qPrintable(sql.left(400)));
}

// ---------------------------------------------------------------------------
// Databases made on the server by this process: dropped at the end, also
// when a test fails (QFAIL returns, a qFatal aborts).

std::mutex g_mutex;
// Names of the databases created and not yet dropped by their destructor; read and changed under
// g_mutex.
QStringList g_fatti;

// Connects to master, because a database cannot be dropped from a session that is using it.
// Problems give at most a warning, never qFatal, since this also runs while the process is exiting
// or aborting.
void EliminaSulServer(const QString& nome)
{
    Odbc o(StringaSuDatabase(QStringLiteral("master")));
    if (!o.connessa)
        return;
    if (!o.EseguiDdl(QStringLiteral("DROP DATABASE [%1]").arg(nome)))
        qWarning("DROP DATABASE %s: %s", qPrintable(nome), qPrintable(o.errore));
}

void EliminaRimasti()
{
    QStringList nomi;
    {
        // Takes the whole list under the lock and drops the databases after releasing it, so slow
        // server calls do not hold the mutex. The swap leaves the list empty, and a second call
        // finds nothing to do.
        std::lock_guard<std::mutex> g(g_mutex);
        nomi.swap(g_fatti);
    }
    for (const QString& n : nomi)
        EliminaSulServer(n);
}

void SuAbort(int)
{
    EliminaRimasti();
    // The default action is put back first, so that the abort below ends the process instead of
    // coming back here.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

/// Databases left by test processes that are gone (killed by a time-out).
void EliminaOrfani()
{
    static std::once_flag una;
    std::call_once(una, [] {
        // Registered after g_fatti was constructed, so at exit it runs before that list is
        // destroyed.
        std::atexit(EliminaRimasti);
        std::signal(SIGABRT, SuAbort);
        // The brackets make the underscore literal; a bare one in LIKE matches any character. The
        // second column is the database's age in hours.
        const QList<QStringList> nomi = InterrogaOdbc(
            StringaSuDatabase(QStringLiteral("master")),
            QStringLiteral("SELECT name, DATEDIFF(hour, create_date, GETDATE()) FROM sys.databases "
                           "WHERE name LIKE 'ct[_]%'"));
        static const QRegularExpression forma(QStringLiteral("^ct_(w?)(\\d+)_"));
        for (const QStringList& r : nomi) {
            // For ct_4711_3_0a1f the captures are an empty mark and 4711. Names of another shape,
            // or with the other kind of mark, are left alone.
            const auto m = forma.match(r.value(0));
            if (!m.hasMatch() || m.captured(1) != QLatin1String(MarcaProcesso))
                continue;
            const qint64 pid = m.captured(2).toLongLong();
            // Windows' process numbers are not shared by another Wine run on
            // the same machine: there only a day's age tells a database left.
            const bool morto = pid != SistemaOperativo::IdProcesso() && !SistemaOperativo::ProcessoVivo(pid);
            // With the Windows mark a database aged 30 hours goes and one aged 5 stays, whatever
            // its process does. Elsewhere the age is ignored and a process that is gone is enough.
            const bool lasciato = MarcaProcesso[0] ? r.value(1).toInt() >= 24 : morto;
            if (lasciato)
                EliminaSulServer(r.value(0));
        }
    });
}

QString Sorgente(const QString& relativo)
{
    return QStringLiteral(CONTAMERCE_SORGENTI "/") + relativo;
}

/// docs/sql/sqlserver.sql in its batches (split at the GO lines).
QStringList LottiScript()
{
    QFile f(Sorgente(QStringLiteral("docs/sql/sqlserver.sql")));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("docs/sql/sqlserver.sql not readable");
    QStringList lotti;
    QString lotto;
    // GO is a word of the client tools, not of the server, so it must not be sent. Trimming also
    // accepts lines that end in CR LF. "A", "GO", "B" gives two batches, and blank ones are
    // dropped.
    for (const QString& riga : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (riga.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            if (!lotto.trimmed().isEmpty())
                lotti << lotto;
            lotto.clear();
        } else {
            lotto += riga + QLatin1Char('\n');
        }
    }
    // The last batch need not be followed by GO.
    if (!lotto.trimmed().isEmpty())
        lotti << lotto;
    return lotti;
}

QString Letterale(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits bring any double back to the same value: 0.1 is written as
        // 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: {
        QString t = v.toString();
        // Quotes are doubled so the literal does not end early: dell'olio becomes N'dell''olio'.
        // The N prefix keeps characters outside the server's code page.
        t.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("N'") + t + QLatin1Char('\'');
    }
    }
}

/// One INSERT per thousand rows (the most a VALUES list may hold).
void InserisciLetterali(Odbc& o, const QString& testa, const QList<QVariantList>& righe)
{
    // 2500 rows make three statements, for rows 0-999, 1000-1999 and 2000-2499. An empty list
    // sends nothing, which avoids a VALUES with no rows.
    for (qsizetype i = 0; i < righe.size(); i += 1000) {
        QString sql = testa + QStringLiteral(" VALUES ");
        for (qsizetype j = i; j < qMin(righe.size(), i + 1000); ++j) {
            QStringList v;
            for (const QVariant& x : righe[j])
                v << Letterale(x);
            sql += (j > i ? QStringLiteral(",(") : QStringLiteral("(")) + v.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        if (!o.Esegui(sql))
            FallisciOdbc(QStringLiteral("insert"), sql, o.errore);
    }
}

// Numbers the databases of this process; atomic, so two threads never get the same number.
QAtomicInt g_numero;

}   // namespace

QString StringaTds()
{
    // An empty result means that no server is configured: MotoriDisponibili then leaves Tds out
    // and building a Tds database is fatal.
    return qEnvironmentVariable("CONTAMERCE_TDS").trimmed();
}

// These names are also the tags of the data rows, and MotoreDellaRiga recognises the engine by
// them, so they must stay distinct.
QString NomeMotore(Motore m)
{
    switch (m) {
    case Motore::Sqlite: return QStringLiteral("QSQLITE");
    case Motore::OdbcSqlite: return QStringLiteral("QODBC");
    case Motore::Tds: return QStringLiteral("TDS");
    }
    return {};
}

// The SQLite ODBC driver's name: its Windows installer registers a longer one.
#ifdef Q_OS_WIN
const QString DriverOdbcSqlite = QStringLiteral("SQLite3 ODBC Driver");
#else
const QString DriverOdbcSqlite = QStringLiteral("SQLite3");
#endif

bool OdbcSqliteDisponibile()
{
#ifdef Q_OS_WIN
    static const bool presente = [] {
        SQLHENV env = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            return false;
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLWCHAR nome[256], attributi[2048];
        SQLSMALLINT ln = 0, la = 0;
        bool trovato = false;
        // The list starts with FETCH_FIRST and goes on with FETCH_NEXT, and stops at a match or
        // when the driver manager has no more names.
        for (SQLUSMALLINT d = SQL_FETCH_FIRST;
             !trovato && SQL_SUCCEEDED(SQLDriversW(env, d, nome, 256, &ln, attributi, 2048, &la)); d = SQL_FETCH_NEXT)
            trovato = DaTestoOdbc(nome) == DriverOdbcSqlite;
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return trovato;
    }();
    return presente;
#else
    return true;
#endif
}

QString StringaOdbcSqlite(const QString& file)
{
    return QStringLiteral("Driver={%1};Database=%2").arg(DriverOdbcSqlite, QDir::toNativeSeparators(file));
}

QList<Motore> MotoriDisponibili()
{
    QList<Motore> r{Motore::Sqlite};
    if (OdbcSqliteDisponibile())
        r << Motore::OdbcSqlite;
    if (!StringaTds().isEmpty())
        r << Motore::Tds;
    return r;
}

void MotoriProva()
{
    // The column name must be the same as the variable in MotoreCorrente's QFETCH, which looks it
    // up by that name.
    QTest::addColumn<Motore>("motore");
    for (Motore m : MotoriDisponibili())
        QTest::newRow(qPrintable(NomeMotore(m))) << m;
}

Motore MotoreDellaRiga()
{
    // For tests that build their own rows: the tag is the engine's name or ends with a space and
    // that name, as in "empty list TDS". Any other tag, or none, means Sqlite.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    for (Motore m : {Motore::Tds, Motore::OdbcSqlite})
        if (tag == NomeMotore(m) || tag.endsWith(QLatin1Char(' ') + NomeMotore(m)))
            return m;
    return Motore::Sqlite;
}

Motore MotoreCorrente()
{
    QFETCH(Motore, motore);
    return motore;
}

DatabaseProva::DatabaseProva(Motore motore, const QString& cartella, const QString& nomeFile)
    : m_motore(motore)
{
    // Both file engines use the same kind of file; they differ in the string that Stringa returns.
    // m_nome stays empty, which tells the destructor that there is nothing to drop.
    if (motore != Motore::Tds) {
        m_file = QDir(cartella).filePath(nomeFile);
        CreaDatabaseProva(m_file, {});
        return;
    }
    if (StringaTds().isEmpty())
        qFatal("CONTAMERCE_TDS is not set");
    // Comes before the first CREATE DATABASE, because it also installs the exit and abort handlers
    // that drop this process's databases.
    EliminaOrfani();
    // Process number, running number and four random hex digits: the third database of process
    // 4711 may be ct_4711_3_0a1f. EliminaOrfani reads the process number back, so its pattern must
    // follow a change here.
    m_nome = QStringLiteral("ct_%1%2_%3_%4")
                 .arg(QLatin1String(MarcaProcesso))
                 .arg(SistemaOperativo::IdProcesso())
                 .arg(g_numero.fetchAndAddRelaxed(1) + 1)
                 .arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QLatin1Char('0'));
    {
        Odbc o(StringaSuDatabase(QString()));
        if (!o.connessa)
            FallisciOdbc(QStringLiteral("connect"), StringaTds(), o.errore);
        if (!o.EseguiDdl(QStringLiteral("CREATE DATABASE [%1]").arg(m_nome)))
            FallisciOdbc(QStringLiteral("create"), m_nome, o.errore);
    }
    {
        // Listed as soon as it exists, so that a fatal error in the script or trigger steps below
        // still gets it dropped.
        std::lock_guard<std::mutex> g(g_mutex);
        g_fatti << m_nome;
    }
    // A second connection, this time inside the new database, so that the script's tables are made
    // there.
    Odbc o(StringaOdbc());
    if (!o.connessa)
        FallisciOdbc(QStringLiteral("connect"), m_nome, o.errore);
    for (const QString& lotto : LottiScript())
        if (!o.EseguiDdl(lotto))
            FallisciOdbc(QStringLiteral("docs/sql/sqlserver.sql"), lotto, o.errore);
    // A shop's audit trigger, as shop databases often carry one, without SET
    // NOCOUNT ON: the save's new key must be its own row's, not the trigger's
    // (whose keys start far from it), and SQL Server refuses OUTPUT without INTO here.
    for (const char* t : {"CREATE TABLE dbo.RegistroInventario (IDRegistro int IDENTITY(900000, 1) PRIMARY KEY, "
                          "IDInventarioReale int NOT NULL, Quando datetime NOT NULL DEFAULT GETDATE())",
                          "CREATE TRIGGER dbo.RegistraInventario ON dbo.InventarioReale AFTER INSERT AS "
                          "INSERT INTO dbo.RegistroInventario (IDInventarioReale) SELECT IDInventarioReale FROM inserted"})
        if (!o.EseguiDdl(QString::fromLatin1(t)))
            FallisciOdbc(QStringLiteral("trigger"), QString::fromLatin1(t), o.errore);
    // The script's sample products are for a person trying the program.
    for (const char* t : {"DELETE FROM Prodotti", "DELETE FROM ProdottiC"})
        if (!o.Esegui(QString::fromLatin1(t)))
            FallisciOdbc(QStringLiteral("delete"), QString::fromLatin1(t), o.errore);
}

DatabaseProva::~DatabaseProva()
{
    if (m_nome.isEmpty())
        return;
    // The name leaves the list after the drop, so an abort in the meantime still finds it there.
    EliminaSulServer(m_nome);
    std::lock_guard<std::mutex> g(g_mutex);
    g_fatti.removeAll(m_nome);
}

void DatabaseProva::Riempi(const QList<ProdottoProva>& prodotti, const QList<ProdottoProva>& eliminati,
                           const QList<ContatoProva>& contati)
{
    if (m_motore != Motore::Tds) {
        AggiungiSqlite(m_file, prodotti, eliminati, contati);
        return;
    }
    Odbc o(StringaOdbc());
    if (!o.connessa)
        FallisciOdbc(QStringLiteral("connect"), m_nome, o.errore);
    // The two tables have the same columns; the table's name decides which list fills it.
    for (const char* tabella : {"Prodotti", "ProdottiC"}) {
        const auto& elenco = qstrcmp(tabella, "Prodotti") == 0 ? prodotti : eliminati;
        QList<QVariantList> righe;
        for (const ProdottoProva& p : elenco)
            righe << QVariantList{p.id, p.codice, p.descrizione, p.barcode, p.prezzoPubblico, p.prezzoAcquisto,
                                  p.giacenza};
        InserisciLetterali(o,
                           QStringLiteral("INSERT INTO %1 (IDProdotto, CodInterno, Descrizione, Barcode, "
                                          "PrezzoPubblico, PrezzoAcquisto, Giacenza)")
                               .arg(QLatin1String(tabella)),
                           righe);
    }
    // The values are matched to the columns by position, so this list and the INSERT's column list
    // must change together. Fields that ContatoProva does not give get fixed values.
    QList<QVariantList> righe;
    for (const ContatoProva& c : contati)
        righe << QVariantList{c.descrizione, c.barcode, c.prezzoPubblico, c.prezzoAcquisto, 0, 1000,
                              QStringLiteral("Generico"), QStringLiteral("N°"), 0, 0, c.giacenzaReale,
                              c.giacenzaStatistica, c.data, c.idTarvino, c.idEliminato, c.codice};
    // One statement keeps the keys in the order of the list.
    InserisciLetterali(o,
                       QStringLiteral("INSERT INTO InventarioReale (DescProdotto, Barcode, PrezzoPubblico, "
                                      "PrezzoAcquisto, IVA, IDCategoria, Categoria, UM, Modifica, Modificato, "
                                      "GiacenzaReale, GiacenzaStatistica, DataModifica, IDProdottoTarvino, "
                                      "IDProdottoEliminato, CodInterno)"),
                       righe);
}

QString DatabaseProva::Stringa() const
{
    switch (m_motore) {
    case Motore::Sqlite: return QStringLiteral("Provider=SQLite;Data Source=") + m_file;
    case Motore::OdbcSqlite: return StringaOdbcSqlite(m_file);
    case Motore::Tds: {
        // Prefers the OLE DB form, so that the program's own translation of it is tested, and
        // falls back to the plain ODBC string when none can be composed.
        const QString composta = StringaComposta(m_nome);
        return composta.isEmpty() ? StringaOdbc() : composta;
    }
    }
    return {};
}

QString DatabaseProva::StringaOdbc() const
{
    if (m_motore != Motore::Tds)
        return StringaOdbcSqlite(m_file);
    return StringaSuDatabase(m_nome);
}

void DatabaseProva::Esegui(const QString& sql)
{
    if (m_motore != Motore::Tds) {
        EseguiSqlite(m_file, sql);
        return;
    }
    // Goes through EseguiDdl, so a deadlock or a clash with a parallel test process is tried again
    // before it becomes fatal.
    Odbc o(StringaOdbc());
    if (!o.connessa || !o.EseguiDdl(sql))
        FallisciOdbc(QStringLiteral("exec"), sql, o.errore);
}

QList<QStringList> DatabaseProva::Interroga(const QString& sql)
{
    if (m_motore != Motore::Tds)
        return InterrogaSqlite(m_file, sql);
    return InterrogaOdbc(StringaOdbc(), sql);
}

QString DatabaseProva::Valore(const QString& sql)
{
    const QList<QStringList> r = Interroga(sql);
    // The first column of the first row; with no row it is a null string. Through ODBC a NULL in
    // the database comes back as "<NULL>" instead.
    return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
}

bool EseguiOdbc(const QString& stringaOdbc, const QString& sql, QString* errore)
{
    Odbc o(stringaOdbc);
    // Unlike InterrogaOdbc, a failure to connect or to run is returned to the caller, for tests
    // that expect one. errore is written on failure and left as it was on success.
    const bool ok = o.connessa && o.Esegui(sql);
    if (!ok && errore)
        *errore = o.errore;
    return ok;
}

bool TerminaSessione(const QString& stringaOdbc, const QString& spid, QString* errore)
{
    // KILL only signals the session: until it has gone, a statement sent on it may still run.
    // The server may also not know a session just opened as one it can KILL yet: asked again.
    const QString ancora = QStringLiteral("SELECT COUNT(*) FROM sys.sysprocesses WHERE spid = ") + spid;
    QDeadlineTimer limite(30000);
    bool uccisa = false;
    QString ultimo;
    while (!limite.hasExpired()) {
        // The count is asked before any KILL, so a session that has already ended gives true at
        // once. A failure of this query is fatal and does not return false.
        const QList<QStringList> r = InterrogaOdbc(stringaOdbc, ancora);
        if (!r.isEmpty() && !r.first().isEmpty() && r.first().first() == QLatin1String("0"))
            return true;
        // KILL is repeated until the server accepts it once; after that the loop just polls every
        // 10 ms until the session is gone or 30 seconds have passed.
        if (!uccisa)
            uccisa = EseguiOdbc(stringaOdbc, QStringLiteral("KILL ") + spid, &ultimo);
        QThread::msleep(10);
    }
    if (errore)
        *errore = QStringLiteral("session ") + spid + QStringLiteral(" still there 30 s after KILL: ") + ultimo;
    return false;
}

QList<QStringList> InterrogaOdbc(const QString& stringaOdbc, const QString& sql)
{
    // Opens a connection of its own for each query, so temporary tables and session settings do
    // not last from one call to the next.
    Odbc o(stringaOdbc);
    if (!o.connessa)
        FallisciOdbc(QStringLiteral("connect"), sql, o.errore);
    QList<QStringList> righe;
    if (!o.Esegui(sql, &righe))
        FallisciOdbc(QStringLiteral("query"), sql, o.errore);
    return righe;
}
