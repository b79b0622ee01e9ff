#include "core/connessione.h"

#include "core/messaggi.h"
#include "core/sql_interno.h"
#include "core/sqlite_like.h"
#include "core/stringa_connessione.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlResult>

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

namespace {
QAtomicInt g_contatore;
}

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
        throw DaSqlError(q.lastError(), conn.Segreti());
    for (const QVariant& v : parametri)
        q.addBindValue(v);
    if (conn.CommandTimeout > 0 && conn.db().driverName() == QLatin1String("QODBC")) {
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (h.isValid() && h.constData()) {
            SQLHANDLE stmt = *static_cast<const SQLHANDLE*>(h.constData());
            if (stmt)
                SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(conn.CommandTimeout)), 0);
        }
    }
}

void Esegui(Connessione& conn, QSqlQuery& q)
{
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        throw DaSqlError(e, conn.Segreti());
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
    const ConnessioneClient client = TraduciStringaConnessione(stringa, cartella);
    m_segreti = client.segreti;

    if (client.driver == QLatin1String("QSQLITE") && !QFileInfo(client.nomeDatabase).isFile())
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Il file del database \"%1\" non esiste.").arg(client.nomeDatabase));

    m_db = QSqlDatabase::addDatabase(client.driver, m_nome);
    if (!m_db.isValid()) {
        Close();
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Il client del database %1 non è installato.").arg(client.driver));
    }
    m_db.setDatabaseName(client.nomeDatabase);
    QStringList opzioni;
    if (client.driver == QLatin1String("QSQLITE")) {
        // Another station may hold the write lock for a moment: wait for it, as
        // long as a client's default command time-out (30 s). SQLite's lock is not
        // fair, so a station that saves back to back can keep another waiting a while.
        const int attesa = CommandTimeout > 0 ? CommandTimeout * 1000 : 30000;
        opzioni << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesa);
    } else if (ConnectionTimeout > 0) {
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
        if (!RegistraLikeSqlite(HandleSqlite())) {
            Close();
            throw Errore(NumeroErrore::Connessione,
                         QStringLiteral("Impossibile preparare il confronto LIKE sul database."));
        }
    }
}

int Connessione::State() const
{
    return m_db.isValid() && m_db.isOpen() ? StatoConnessione::Aperta : StatoConnessione::Chiusa;
}

void Connessione::Close()
{
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_nome))
        QSqlDatabase::removeDatabase(m_nome);
    m_sqliteCAPI = false;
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

void Connessione::Execute(const QString& sql, const QVariantList& parametri)
{
    QSqlQuery q(m_db);
    SqlInterno::Prepara(*this, q, sql, parametri);
    SqlInterno::Esegui(*this, q);
    q.finish();
}

QVariant Connessione::ExecuteScalare(const QString& sql, const QVariantList& parametri)
{
    QSqlQuery q(m_db);
    SqlInterno::Prepara(*this, q, sql, parametri);
    SqlInterno::Esegui(*this, q);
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
    if (TransazioneOdbc(m_conn)) {
        SqlInterno::RichiediAperta(m_conn);
        if (!m_conn.db().transaction())
            throw SqlInterno::DaSqlError(m_conn.db().lastError(), m_conn.Segreti());
    } else {
        m_conn.Execute(m_conn.dialetto().InizioTransazione());
    }
    m_attiva = true;
}

Transazione::~Transazione()
{
    if (!m_attiva)
        return;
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
        if (!m_conn.db().commit())
            throw SqlInterno::DaSqlError(m_conn.db().lastError(), m_conn.Segreti());
    } else {
        m_conn.Execute(QStringLiteral("COMMIT"));
    }
    m_attiva = false;
}
