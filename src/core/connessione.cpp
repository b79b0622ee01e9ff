#include "core/connessione.h"

#include "core/interruzione.h"
#include "core/messaggi.h"
#include "core/sql_interno.h"
#include "core/sqlite_like.h"
#include "core/stringa_connessione.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QSqlDriver>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {
QAtomicInt g_contatore;
}

// What the statements of the layer need to know of a connection's inside.
struct ConnessioneInterna {
    static bool InTransazione(const Connessione& c) { return c.m_transazioni > 0; }

    /// SQLite keeps reading a removed file and refuses to write it ("attempt to
    /// write a readonly database"): a file that is gone or another than the one
    /// opened breaks the connection, which the next action reopens.
    static void ControllaFile(Connessione& c)
    {
        if (c.m_fileSqlite.isEmpty() || c.m_persa || InTransazione(c))
            return;
        struct stat st {};
        const bool presente = ::stat(c.m_fileSqlite.constData(), &st) == 0;
        if (presente && quint64(st.st_dev) == c.m_dispositivo && quint64(st.st_ino) == c.m_inode)
            return;
        c.m_persa = true;
        if (c.SuCambioStato)
            c.SuCambioStato(false);
        throw Errore(NumeroErrore::ConnessionePersa,
                     presente ? QStringLiteral("Il file del database è stato sostituito mentre il programma era "
                                               "aperto: la prossima operazione apre il file nuovo.")
                              : QStringLiteral("Il file del database è stato rimosso mentre il programma era "
                                               "aperto: la prossima operazione lo riapre, se è tornato al suo posto."));
    }

    /// True when the ODBC driver knows its link to the server is gone.
    static bool LineaMorta(Connessione& c)
    {
        if (c.m_db.driverName() != QLatin1String("QODBC") || !c.m_db.driver())
            return false;
        const QVariant h = c.m_db.driver()->handle();
        if (!h.isValid() || !h.constData())
            return false;
        SQLHANDLE dbc = *static_cast<const SQLHANDLE*>(h.constData());
        SQLUINTEGER morta = SQL_CD_FALSE;
        if (!dbc || !SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &morta, 0, nullptr)))
            return false;
        return morta == SQL_CD_TRUE;
    }

    /// The SQLSTATE of the first diagnostic of a failed ODBC statement.
    static QString StatoOdbc(Connessione& c, QSqlQuery& q)
    {
        if (c.m_db.driverName() != QLatin1String("QODBC") || !q.result())
            return {};
        const QVariant h = q.result()->handle();
        if (!h.isValid() || !h.constData())
            return {};
        SQLHANDLE st = *static_cast<const SQLHANDLE*>(h.constData());
        SQLCHAR stato[6] = {};
        SQLINTEGER nativo = 0;
        SQLCHAR testo[8];
        SQLSMALLINT lunghezza = 0;
        if (!st || !SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_STMT, st, 1, stato, &nativo, testo, sizeof testo,
                                                &lunghezza)))
            return {};
        return QString::fromLatin1(reinterpret_cast<const char*>(stato), 5);
    }

    [[noreturn]] static void Fallito(Connessione& c, QSqlQuery& q)
    {
        const QSqlError e = q.lastError();
        const QString stato = StatoOdbc(c, q);
        q.finish();
        const QString nativo = e.nativeErrorCode().trimmed();
        if (stato.startsWith(QLatin1String("HYT")) || stato.startsWith(QLatin1String("S1T"))
            || (c.m_dialetto.tipo() == Dialetto::Tipo::Sqlite
                && (nativo == QLatin1String("5") || nativo == QLatin1String("6")))) {
            // FreeTDS may give the link up with the cancelled statement: the
            // next action opens a new one, without a word (the server is there).
            if (LineaMorta(c))
                c.m_persa = true;
            throw Errore(NumeroErrore::TempoScaduto, SqlInterno::DaSqlError(e, c.Segreti()).Descrizione());
        }
        if (stato.startsWith(QLatin1String("08")) || LineaMorta(c)) {
            c.m_persa = true;
            if (c.SuCambioStato)
                c.SuCambioStato(false);
            throw Errore(NumeroErrore::ConnessionePersa,
                         QStringLiteral("La connessione al database si è interrotta."));
        }
        if (stato == QLatin1String("HY008") || stato == QLatin1String("S1008"))
            throw Errore(NumeroErrore::Interrotta, SqlInterno::DaSqlError(e, c.Segreti()).Descrizione());
        throw SqlInterno::DaSqlError(e, c.Segreti());
    }
};

namespace SqlInterno {

Errore DaSqlError(const QSqlError& e, const QStringList& segreti, const QString& contesto)
{
    // ODBC gives "native;native..." or an SQLSTATE: the first number found is the one.
    double numero = NumeroErrore::Generico;
    const QString nativo = e.nativeErrorCode();
    for (const QString& parte : nativo.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double n = parte.trimmed().toDouble(&ok);
        if (ok && n != 0) {
            numero = n;
            break;
        }
    }
    QString testo = e.databaseText().trimmed();
    const QString driver = e.driverText().trimmed();
    if (testo.isEmpty())
        testo = driver;
    else if (!driver.isEmpty() && !testo.contains(driver))
        testo = driver + QStringLiteral(": ") + testo;
    if (testo.isEmpty())
        testo = QStringLiteral("Errore del database.");
    testo = MessaggioItaliano(testo);
    if (!contesto.isEmpty())
        testo = contesto + QStringLiteral(": ") + testo;
    return Errore(numero, NascondiSegreti(testo, segreti));
}

void RichiediAperta(const Connessione& conn)
{
    if (conn.Persa())
        throw Errore(NumeroErrore::ConnessionePersa, QStringLiteral("La connessione al database si è interrotta."));
    if (conn.State() != StatoConnessione::Aperta)
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Operazione non consentita: la connessione è chiusa."));
}

void Prepara(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri)
{
    RichiediAperta(conn);
    // Forward-only before prepare: a scrollable query makes ODBC open a server cursor.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        ConnessioneInterna::Fallito(conn, q);
    for (const QVariant& v : parametri)
        q.addBindValue(v);
    if (conn.CommandTimeout > 0 && conn.db().driverName() == QLatin1String("QODBC")) {
        if (SQLHANDLE stmt = HandleIstruzione(q))
            SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(conn.CommandTimeout)), 0);
    }
}

void* HandleIstruzione(QSqlQuery& q)
{
    // QODBC hands its SQLHSTMT as a plain void*; QSQLITE a sqlite3_stmt* of its own type.
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || !h.constData() || h.metaType() != QMetaType::fromType<void*>())
        return nullptr;
    return *static_cast<const SQLHANDLE*>(h.constData());
}

void Esegui(Connessione& conn, QSqlQuery& q)
{
    if (!q.exec())
        ConnessioneInterna::Fallito(conn, q);
}

void PrimaDiLeggere(Connessione& conn)
{
    if (conn.Persa() && !ConnessioneInterna::InTransazione(conn))
        conn.Riapri();
    ConnessioneInterna::ControllaFile(conn);
}

void Apri(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri,
          const std::function<void(QSqlQuery*)>& primaDiEseguire)
{
    // A link that broke since the last statement is reopened first; one that
    // breaks now is reopened and the statement sent once more. Never inside a
    // transaction: the server has rolled it back, and the caller must know.
    PrimaDiLeggere(conn);
    for (int tentativo = 0;; ++tentativo) {
        q = QSqlQuery(conn.db());
        try {
            Prepara(conn, q, sql, parametri);
            if (primaDiEseguire)
                primaDiEseguire(&q);
            Esegui(conn, q);
            return;
        } catch (const Errore& e) {
            if (primaDiEseguire)
                primaDiEseguire(nullptr);   // that statement is about to go
            if (e.Numero() != NumeroErrore::ConnessionePersa || tentativo > 0
                || ConnessioneInterna::InTransazione(conn))
                throw;
        }
        q = QSqlQuery();
        conn.Riapri();
    }
}

} // namespace SqlInterno


Connessione::Connessione()
    : m_nome(QStringLiteral("contamerce_%1").arg(g_contatore.fetchAndAddRelaxed(1) + 1))
{
}

Connessione::~Connessione()
{
    Close();
}

void Connessione::Open(const QString& stringa, const QString& cartella)
{
    Close();
    m_stringa = stringa;
    m_cartella = cartella;
    const ConnessioneClient client = TraduciStringaConnessione(stringa, cartella);
    m_segreti = client.segreti;
    m_stringa = stringa;
    m_cartella = cartella;

    if (client.driver == QLatin1String("QSQLITE") && !QFileInfo(client.nomeDatabase).isFile())
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Il file del database \"%1\" non esiste.").arg(client.nomeDatabase));

    m_db = QSqlDatabase::addDatabase(client.driver, m_nome);
    if (!m_db.isValid()) {
        Close();
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Il client del database %1 non è installato.").arg(client.driver));
    }
    QStringList opzioni;
    if (client.driver == QLatin1String("QSQLITE")) {
        // mode=rw: a file moved away between the check above and the open (or
        // before a later reopen) is an error, never a new empty database at
        // the old path that the program would then count into.
        m_db.setDatabaseName(QUrl::fromLocalFile(client.nomeDatabase).toString(QUrl::FullyEncoded) +
                             QStringLiteral("?mode=rw"));
        opzioni << QStringLiteral("QSQLITE_OPEN_URI");
        // Another station may hold the write lock for a moment: wait for it up
        // to the command time-out (the busy handler is set once the file is open).
        const int attesa = CommandTimeout > 0 ? CommandTimeout * 1000 : 30000;
        opzioni << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesa);
    } else {
        m_db.setDatabaseName(client.nomeDatabase);
        if (ConnectionTimeout > 0)
            opzioni << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(ConnectionTimeout);
    }
    m_db.setConnectOptions(opzioni.join(QLatin1Char(';')));

    if (!m_db.open()) {
        const Errore e = SqlInterno::DaSqlError(m_db.lastError(), m_segreti);
        Close();
        throw e;
    }
    m_dialetto = Dialetto(client.tipo);
    if (client.driver == QLatin1String("QSQLITE")) {
        m_sqliteCAPI = true;
        struct stat st {};
        m_fileSqlite = QFile::encodeName(client.nomeDatabase);
        if (::stat(m_fileSqlite.constData(), &st) == 0) {
            m_dispositivo = quint64(st.st_dev);
            m_inode = quint64(st.st_ino);
        } else {
            m_fileSqlite.clear();
        }
        // SQLite's own wait sleeps longer and longer between its looks at the
        // lock (up to 100 ms), and is not fair: a station saving back to back
        // keeps taking the lock in between. Looking every millisecond gives the
        // waiting one its turn.
        const int attesa = CommandTimeout > 0 ? CommandTimeout * 1000 : 30000;
        sqlite3_busy_handler(
            HandleSqlite(),
            [](void* limite, int volte) -> int {
                if (volte >= int(reinterpret_cast<intptr_t>(limite)))
                    return 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return 1;
            },
            reinterpret_cast<void*>(intptr_t(attesa)));
        if (!RegistraLikeSqlite(HandleSqlite())) {
            Close();
            throw Errore(NumeroErrore::Connessione,
                         QStringLiteral("Impossibile preparare il confronto LIKE sul database."));
        }
    }
}

int Connessione::State() const
{
    return m_db.isValid() && m_db.isOpen() && !m_persa ? StatoConnessione::Aperta : StatoConnessione::Chiusa;
}

void Connessione::Riapri()
{
    if (m_stringa.isEmpty())
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Operazione non consentita: la connessione è chiusa."));
    const QString stringa = m_stringa, cartella = m_cartella;
    const int attesa = ConnectionTimeout;
    // A server that is gone must not hold the window longer than the test at start.
    if (ConnectionTimeout <= 0)
        ConnectionTimeout = 3;
    try {
        Open(stringa, cartella);
        ConnectionTimeout = attesa;
    } catch (const Errore& e) {
        ConnectionTimeout = attesa;
        m_stringa = stringa;
        m_cartella = cartella;
        m_persa = true;
        throw Errore(NumeroErrore::ConnessionePersa,
                     QStringLiteral("La connessione al database si è interrotta e non si riapre: ")
                         + e.Descrizione());
    }
    if (SuCambioStato)
        SuCambioStato(true);
}

void Connessione::Close()
{
    m_persa = false;
    m_fileSqlite.clear();
    m_transazioni = 0;
    m_larghezze.clear();
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_nome))
        QSqlDatabase::removeDatabase(m_nome);
    m_sqliteCAPI = false;
    m_stringa.clear();
    m_cartella.clear();
}

void Connessione::Subentra(Connessione& altra)
{
    Close();
    // The name goes with the database: it is the key of Qt's list of connections.
    std::swap(m_nome, altra.m_nome);
    m_db = altra.m_db;
    m_dialetto = altra.m_dialetto;
    m_sqliteCAPI = altra.m_sqliteCAPI;
    m_segreti = altra.m_segreti;
    m_stringa = altra.m_stringa;
    m_cartella = altra.m_cartella;
    m_persa = altra.m_persa;
    m_fileSqlite = altra.m_fileSqlite;
    m_dispositivo = altra.m_dispositivo;
    m_inode = altra.m_inode;
    m_larghezze = altra.m_larghezze;
    altra.m_db = QSqlDatabase();
    altra.Close();
}

sqlite3* Connessione::HandleSqlite() const
{
    if (!m_sqliteCAPI || !m_db.isOpen() || !m_db.driver())
        return nullptr;
    const QVariant h = m_db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

void Connessione::ScriviSulDisco()
{
    sqlite3* db = HandleSqlite();
    if (!db)
        return;
    // Through SQLite's own descriptor: closing one of ours on the same file
    // would drop the locks this process holds on it.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return;
    const int rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK)
        throw Errore(rc, QStringLiteral("Il file del database non si scrive sul disco: %1")
                             .arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

int Connessione::LarghezzaColonna(const QString& tabella, const QString& colonna)
{
    if (m_dialetto.tipo() != Dialetto::Tipo::SqlServer)
        return -1;
    const QString chiave = tabella.toLower() + QLatin1Char('.') + colonna.toLower();
    const auto trovata = m_larghezze.constFind(chiave);
    if (trovata != m_larghezze.constEnd())
        return *trovata;
    // The table of the user's own schema first, as the statements find it.
    const QVariant v = ExecuteScalare(
        QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS "
                       "WHERE TABLE_NAME = ? AND COLUMN_NAME = ? "
                       "ORDER BY CASE WHEN TABLE_SCHEMA = SCHEMA_NAME() THEN 0 ELSE 1 END"),
        {tabella, colonna});
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok || n <= 0)
        n = -1;
    m_larghezze.insert(chiave, n);
    return n;
}

void Connessione::Execute(const QString& sql, const QVariantList& parametri)
{
    QSqlQuery q;
    SqlInterno::Apri(*this, q, sql, parametri);
    q.finish();
}

QVariant Connessione::ExecuteScalare(const QString& sql, const QVariantList& parametri)
{
    QSqlQuery q;
    SqlInterno::Apri(*this, q, sql, parametri);
    QVariant v;
    if (q.isSelect() && q.next() && !q.isNull(0))
        v = q.value(0);
    else if (!q.isSelect() && m_dialetto.tipo() == Dialetto::Tipo::Sqlite && !m_sqliteCAPI
             && sql.contains(QLatin1String(" RETURNING "), Qt::CaseInsensitive)) {
        // The SQLite ODBC driver runs INSERT ... RETURNING but returns no rows:
        // the key of the row is the rowid it just inserted on this connection.
        q.finish();
        QSqlQuery k(m_db);
        k.setForwardOnly(true);
        if (!k.exec(QStringLiteral("SELECT last_insert_rowid()")))
            throw SqlInterno::DaSqlError(k.lastError(), m_segreti);
        if (k.next())
            v = k.value(0);
        k.finish();
        return v;
    }
    // Read to the end so that the statement is complete before the next one.
    while (q.isSelect() && q.next()) {
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError) {
        const QSqlError e = q.lastError();
        q.finish();
        throw SqlInterno::DaSqlError(e, m_segreti);
    }
    q.finish();
    return v;
}

namespace {
// On SQL Server the ODBC driver runs the transaction itself (auto-commit off,
// then SQLEndTran): a BEGIN TRANSACTION sent as a statement could end up inside
// sp_executesql, and SQL Server refuses a transaction count that changes there.
bool TransazioneOdbc(Connessione& c)
{
    return c.dialetto().tipo() == Dialetto::Tipo::SqlServer && c.db().driverName() == QLatin1String("QODBC");
}
} // namespace

Transazione::Transazione(Connessione& conn) : m_conn(conn)
{
    if (m_conn.Persa())
        m_conn.Riapri();
    if (TransazioneOdbc(m_conn)) {
        SqlInterno::RichiediAperta(m_conn);
        if (!m_conn.db().transaction()) {
            // Nothing is written yet: a broken link is reopened and the transaction begun there.
            if (!ConnessioneInterna::LineaMorta(m_conn))
                throw SqlInterno::DaSqlError(m_conn.db().lastError(), m_conn.Segreti());
            m_conn.m_persa = true;
            if (m_conn.SuCambioStato)
                m_conn.SuCambioStato(false);
            m_conn.Riapri();
            if (!m_conn.db().transaction())
                throw SqlInterno::DaSqlError(m_conn.db().lastError(), m_conn.Segreti());
        }
    } else {
        m_conn.Execute(m_conn.dialetto().InizioTransazione());
    }
    m_attiva = true;
    ++m_conn.m_transazioni;
}

Transazione::~Transazione()
{
    if (!m_attiva)
        return;
    if (m_conn.m_transazioni > 0)
        --m_conn.m_transazioni;
    try {
        if (m_conn.State() != StatoConnessione::Aperta)
            return;
        if (TransazioneOdbc(m_conn))
            m_conn.db().rollback();
        else
            m_conn.Execute(QStringLiteral("ROLLBACK"));
    } catch (const Errore&) {
        // The error that brought us here is the one that counts.
    }
}

void Transazione::Commit()
{
    if (TransazioneOdbc(m_conn)) {
        SqlInterno::RichiediAperta(m_conn);
        if (!m_conn.db().commit()) {
            const QSqlError e = m_conn.db().lastError();
            if (ConnessioneInterna::LineaMorta(m_conn)) {
                m_conn.m_persa = true;
                if (m_conn.SuCambioStato)
                    m_conn.SuCambioStato(false);
                throw Errore(NumeroErrore::ConnessionePersa,
                             QStringLiteral("La connessione al database si è interrotta."));
            }
            throw SqlInterno::DaSqlError(e, m_conn.Segreti());
        }
    } else {
        m_conn.Execute(QStringLiteral("COMMIT"));
    }
    m_attiva = false;
    if (m_conn.m_transazioni > 0)
        --m_conn.m_transazioni;
}

void Transazione::Blocca(const QString& risorsa)
{
    if (m_conn.dialetto().tipo() != Dialetto::Tipo::SqlServer)
        return;
    // Milliseconds, a little under the command time-out, so that the answer
    // is sp_getapplock's own -1 rather than a cancelled statement.
    const int attesa = m_conn.CommandTimeout > 0 ? qMax(1, m_conn.CommandTimeout) * 1000 - 500 : 30000;
    // The name carries the database's: a server that keeps one table of names
    // for all its databases (Babelfish) does not make two shops wait for each
    // other. That server also loses names under contention and then answers
    // -999 for them for good: every station that meets the same lost name takes
    // the same next one, so they still exclude each other. On SQL Server -999
    // is an error of the call, and the next names fail as well.
    int n = 0;
    bool ok = false;
    for (const char* variante : {"", "#2", "#3", "#4"}) {
        const QVariant esito = m_conn.ExecuteScalare(
            QStringLiteral("SET NOCOUNT ON; DECLARE @esito int, @risorsa nvarchar(255); "
                           "SET @risorsa = LEFT(DB_NAME() + N'.' + ?, 255); "
                           "EXEC @esito = sp_getapplock @Resource = @risorsa, @LockMode = 'Exclusive', "
                           "@LockOwner = 'Transaction', @LockTimeout = ?; SELECT @esito"),
            {risorsa + QLatin1String(variante), attesa});
        n = esito.toInt(&ok);
        if (ok && n >= 0)
            return;
        if (!ok || n != -999)
            break;
    }
    if (ok && (n == -1 || n == -3))
        throw Errore(NumeroErrore::TempoScaduto,
                     QStringLiteral("Il database è occupato da un'altra postazione: riprovare tra qualche "
                                    "istante. [sp_getapplock: %1]")
                         .arg(n));
    throw Errore(NumeroErrore::Generico,
                 QStringLiteral("Il blocco del prodotto sul database non è riuscito (sp_getapplock: %1).")
                     .arg(ok ? QString::number(n) : QStringLiteral("nessuna risposta")));
}
