#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/errore.h"

#include "core/interruzione.h"
#include "core/recordset.h"
#include "core/messaggi.h"
#include "core/sistema_operativo.h"
#include "core/sql_interno.h"
#include "core/sqlite_like.h"
#include "core/stringa_connessione.h"

#include <QAtomicInt>
#include <QDir>
#include <QMutex>
#include <QSaveFile>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>
#include <QSqlDriver>
#include <QSqlResult>

#include "core/odbc.h"
#include "core/codici_errore.h"
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {
QAtomicInt g_contatore;
}

// The values of the statement being run, bound through the ODBC API: QODBC
// binds a text as VARCHAR of its own length when it takes the driver for one
// without Unicode (FreeTDS), which fails for a character outside the server's
// code page and gives each length a plan of its own.
struct LegamiOdbc {
    std::vector<QByteArray> dati;
    std::vector<SQLLEN> indicatori;
};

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
        const auto identita = SistemaOperativo::IdentitaFile(c.m_fileSqlite);
        const bool presente = identita.has_value();
        if (presente && *identita == c.m_identitaFile)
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

    /// The first diagnostic of an ODBC handle: its SQLSTATE, native number and text.
    static bool Diagnostica(SQLSMALLINT tipo, SQLHANDLE h, QString* stato, int* nativo, QString* testo)
    {
        SQLWCHAR s[6] = {};
        SQLINTEGER n = 0;
        SQLWCHAR t[1024] = {};
        SQLSMALLINT lunghezza = 0;
        if (!h || !SQL_SUCCEEDED(SQLGetDiagRecW(tipo, h, 1, s, &n, t, 1024, &lunghezza)))
            return false;
        if (stato)
            *stato = DaTestoOdbc(s, 5);
        if (nativo)
            *nativo = int(n);
        if (testo)
            *testo = DaTestoOdbc(t, qBound(qsizetype(0), qsizetype(lunghezza), qsizetype(1023))).trimmed();
        return true;
    }

    /// The SQLSTATE of the first diagnostic of a failed ODBC statement.
    static QString StatoOdbc(Connessione& c, QSqlQuery& q)
    {
        if (c.m_db.driverName() != QLatin1String("QODBC"))
            return {};
        QString stato;
        Diagnostica(SQL_HANDLE_STMT, static_cast<SQLHANDLE>(SqlInterno::HandleIstruzione(q)), &stato, nullptr,
                    nullptr);
        return stato;
    }

    /// The SQLSTATE of the last failure on the connection itself (a commit, a rollback).
    static QString StatoConnessione(Connessione& c)
    {
        if (c.m_db.driverName() != QLatin1String("QODBC") || !c.m_db.driver())
            return {};
        const QVariant h = c.m_db.driver()->handle();
        if (!h.isValid() || !h.constData())
            return {};
        QString stato;
        Diagnostica(SQL_HANDLE_DBC, *static_cast<const SQLHANDLE*>(h.constData()), &stato, nullptr, nullptr);
        return stato;
    }

    static void Persa(Connessione& c)
    {
        const bool eraAperta = !c.m_persa;
        c.m_persa = true;
        if (eraAperta && c.SuCambioStato)
            c.SuCambioStato(false);
    }

    static Errore Classifica(Connessione& c, int nativo, const QString& stato, QString testo,
                             const QString& contesto)
    {
        const bool sqlite = c.m_dialetto->tipo() == Dialetto::Tipo::Sqlite;
        const TipoErrore tipo = ClassificaErrore(nativo, stato, testo, sqlite);
        // whatever the server did with it, the transaction may now only roll back
        if (InTransazione(c))
            c.m_transazioneRotta = true;
        if (testo.isEmpty())
            testo = QStringLiteral("Errore del database.");
        testo = MessaggioItaliano(testo);
        if (!contesto.isEmpty())
            testo = contesto + QStringLiteral(": ") + testo;
        testo = NascondiSegreti(testo, c.Segreti());
        const QString persa = QStringLiteral("La connessione al database si è interrotta.");
        switch (tipo) {
        case TipoErrore::NessunaRisposta:
            // FreeTDS may give the link up with the cancelled statement: the
            // next action opens a new one, without a word (the server is there).
            if (LineaMorta(c))
                c.m_persa = true;
            return Errore(NumeroErrore::TempoScaduto, testo, tipo);
        case TipoErrore::Interrotta: return Errore(NumeroErrore::Interrotta, testo, tipo);
        case TipoErrore::ConnessionePersa:
            Persa(c);
            return Errore(NumeroErrore::ConnessionePersa, persa, tipo);
        default:
            if (LineaMorta(c)) {
                Persa(c);
                return Errore(NumeroErrore::ConnessionePersa, persa, TipoErrore::ConnessionePersa);
            }
            return Errore(nativo != 0 ? nativo : NumeroErrore::Generico, testo, tipo);
        }
    }

    [[noreturn]] static void Fallito(Connessione& c, QSqlQuery& q)
    {
        const QSqlError e = q.lastError();
        const QString stato = StatoOdbc(c, q);
        q.finish();
        throw SqlInterno::DaSqlError(c, e, stato);
    }

    static bool Rotta(const Connessione& c) { return c.m_transazioneRotta && InTransazione(c); }

    static LegamiOdbc& Legami(Connessione& c)
    {
        if (!c.m_legami)
            c.m_legami = std::make_unique<LegamiOdbc>();
        return *c.m_legami;
    }
};

namespace SqlInterno {

Errore DaSqlError(Connessione& conn, const QSqlError& e, const QString& sqlstate, const QString& contesto)
{
    // ODBC gives "native;native..." or an SQLSTATE: the first number found is the one.
    int numero = 0;
    const QString nativo = e.nativeErrorCode();
    for (const QString& parte : nativo.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = parte.trimmed().toInt(&ok);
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
    return ConnessioneInterna::Classifica(conn, numero, sqlstate, testo, contesto);
}

QString StatoIstruzione(Connessione& conn, QSqlQuery& q)
{
    return ConnessioneInterna::StatoOdbc(conn, q);
}

Errore ErroreDriver(Connessione& conn, int nativo, const QString& sqlstate, const QString& testo)
{
    return ConnessioneInterna::Classifica(conn, nativo, sqlstate, testo, {});
}

Errore ErroreIstruzioneOdbc(Connessione& conn, void* hstmt)
{
    QString stato, testo;
    int nativo = 0;
    ConnessioneInterna::Diagnostica(SQL_HANDLE_STMT, static_cast<SQLHANDLE>(hstmt), &stato, &nativo, &testo);
    return ConnessioneInterna::Classifica(conn, nativo, stato, testo, {});
}

void RichiediAperta(const Connessione& conn)
{
    if (conn.Persa())
        throw Errore(NumeroErrore::ConnessionePersa, QStringLiteral("La connessione al database si è interrotta."));
    if (!conn.Aperta())
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Operazione non consentita: la connessione è chiusa."));
    if (ConnessioneInterna::Rotta(conn))
        throw Errore(NumeroErrore::Generico,
                     QStringLiteral("La transazione non è più valida dopo un errore: nulla è stato salvato."),
                     TipoErrore::TransazioneChiusa);
}

QVariant ValoreSemplice(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<TestoColonna>())
        return v.value<TestoColonna>().testo;
    return v;
}

}   // namespace SqlInterno


namespace {

bool LegaLargo(Connessione& conn, LegamiOdbc& l, SQLHSTMT st, const QVariantList& parametri)
{
    const size_t n = size_t(parametri.size());
    l.dati.assign(n, QByteArray());
    l.indicatori.assign(n, 0);
    SQLFreeStmt(st, SQL_RESET_PARAMS);
    for (size_t i = 0; i < n; ++i) {
        const QVariant& v = parametri[qsizetype(i)];
        QByteArray& b = l.dati[i];
        SQLLEN& indicatore = l.indicatori[i];
        SQLSMALLINT tipoC = SQL_C_WCHAR, tipoSql = SQL_WVARCHAR, decimali = 0;
        SQLULEN colonna = 0;
        bool testo = false;
        QString t;
        int larghezza = 0;
        bool nullo = !v.isValid() || v.isNull();
        const auto Copia = [&b](const auto& valore) {
            b = QByteArray(reinterpret_cast<const char*>(&valore), sizeof valore);
        };
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            tipoC = SQL_C_BIT;
            tipoSql = SQL_BIT;
            colonna = 1;
            Copia(static_cast<unsigned char>(v.toBool() ? 1 : 0));
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            tipoC = SQL_C_SBIGINT;
            tipoSql = SQL_BIGINT;
            colonna = 19;
            Copia(static_cast<SQLBIGINT>(v.toLongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            tipoC = SQL_C_DOUBLE;
            tipoSql = SQL_DOUBLE;
            colonna = 15;
            Copia(v.toDouble());
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            SQL_DATE_STRUCT g{};
            g.year = SQLSMALLINT(d.year());
            g.month = SQLUSMALLINT(d.month());
            g.day = SQLUSMALLINT(d.day());
            tipoC = SQL_C_TYPE_DATE;
            tipoSql = SQL_TYPE_DATE;
            colonna = 10;
            nullo = nullo || !d.isValid();
            Copia(g);
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime d = v.toDateTime();
            SQL_TIMESTAMP_STRUCT g{};
            g.year = SQLSMALLINT(d.date().year());
            g.month = SQLUSMALLINT(d.date().month());
            g.day = SQLUSMALLINT(d.date().day());
            g.hour = SQLUSMALLINT(d.time().hour());
            g.minute = SQLUSMALLINT(d.time().minute());
            g.second = SQLUSMALLINT(d.time().second());
            g.fraction = SQLUINTEGER(d.time().msec()) * 1000000u;
            tipoC = SQL_C_TYPE_TIMESTAMP;
            tipoSql = SQL_TYPE_TIMESTAMP;
            colonna = 23;
            decimali = 3;
            nullo = nullo || !d.isValid();
            Copia(g);
            break;
        }
        case QMetaType::QByteArray:
            b = v.toByteArray();
            tipoC = SQL_C_BINARY;
            tipoSql = b.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
            colonna = SQLULEN(qMax<qsizetype>(1, b.size()));
            indicatore = SQLLEN(b.size());
            break;
        default:
            testo = true;
            if (v.metaType() == QMetaType::fromType<TestoColonna>()) {
                const TestoColonna c = v.value<TestoColonna>();
                t = c.testo;
                larghezza = c.larghezza;
                nullo = t.isNull();
            } else {
                t = v.toString();
            }
        }
        if (testo) {
            // The column's width, the same for every value; a longer value
            // (a pattern, a text the column would cut) goes as the widest.
            const qsizetype caratteri = t.size();
            qsizetype dichiarata = larghezza > 0 ? larghezza : 4000;
            if (caratteri > dichiarata)
                dichiarata = caratteri <= 4000 ? 4000 : 0;
            tipoSql = dichiarata > 0 ? SQL_WVARCHAR : SQL_WLONGVARCHAR;
            colonna = SQLULEN(dichiarata > 0 ? dichiarata : caratteri);
            static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
            b = QByteArray(reinterpret_cast<const char*>(t.utf16()), caratteri * 2);
            indicatore = SQLLEN(b.size());
        } else if (tipoC != SQL_C_BINARY) {
            indicatore = SQLLEN(b.size());
        }
        if (nullo)
            indicatore = SQL_NULL_DATA;
        const SQLRETURN rc = SQLBindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, tipoC, tipoSql, colonna,
                                              decimali, b.data(), SQLLEN(b.size()), &indicatore);
        if (!SQL_SUCCEEDED(rc))
            throw SqlInterno::ErroreIstruzioneOdbc(conn, st);
    }
    return true;
}

}   // namespace

namespace SqlInterno {

void Prepara(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri)
{
    RichiediAperta(conn);
    // Forward-only before prepare: a scrollable query makes ODBC open a server cursor.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        ConnessioneInterna::Fallito(conn, q);
    SQLHANDLE stmt = conn.db().driverName() == QLatin1String("QODBC") ? HandleIstruzione(q) : nullptr;
    if (stmt && conn.dialetto().tipo() == Dialetto::Tipo::SqlServer) {
        // No value goes to QODBC, which then binds nothing over these.
        LegaLargo(conn, ConnessioneInterna::Legami(conn), stmt, parametri);
    } else {
        for (const QVariant& v : parametri)
            q.addBindValue(ValoreSemplice(v));
    }
    if (stmt && conn.AttesaComando > 0)
        SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(conn.AttesaComando)), 0);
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
            if (e.Tipo() != TipoErrore::ConnessionePersa || tentativo > 0
                || ConnessioneInterna::InTransazione(conn))
                throw;
        }
        q = QSqlQuery();
        conn.Riapri();
    }
}

}   // namespace SqlInterno


void ConfigurazioneFreeTds(const QString& cartella)
{
    // Set once, before the first connection that needs it; one that the
    // system's administrator gave (FREETDSCONF) stays.
    static QMutex mutex;
    const QMutexLocker blocco(&mutex);
    if (qEnvironmentVariableIsSet("FREETDSCONF"))
        return;
    const QString file = QDir(cartella.isEmpty() ? QDir::tempPath() : cartella)
                             .filePath(QStringLiteral("freetds-certificato.conf"));
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        throw Errore(NumeroErrore::File, QStringLiteral("Impossibile scrivere %1: il certificato del server non "
                                                        "si potrebbe verificare.")
                                             .arg(QDir::toNativeSeparators(file)));
    f.write("; Contamerce: the connection string asks for encryption with the server's\n"
            "; certificate checked (no TrustServerCertificate): FreeTDS checks it against\n"
            "; the system's certificate authorities, and the server's name in it.\n"
            "[global]\n"
            "\tca file = system\n"
            "\tcheck certificate hostname = yes\n");
    if (!f.commit())
        throw Errore(NumeroErrore::File, QStringLiteral("Impossibile scrivere %1: il certificato del server non "
                                                        "si potrebbe verificare.")
                                             .arg(QDir::toNativeSeparators(file)));
    qputenv("FREETDSCONF", QFile::encodeName(file));
}

Connessione::Connessione()
    : m_nome(QStringLiteral("contamerce_%1").arg(g_contatore.fetchAndAddRelaxed(1) + 1)),
      m_dialetto(std::make_unique<Dialetto>())
{
}

Connessione::~Connessione()
{
    Chiudi();
}

const Dialetto& Connessione::dialetto() const { return *m_dialetto; }

void Connessione::Apri(const QString& stringa, const QString& cartella)
{
    Chiudi();
    m_stringa = stringa;
    m_cartella = cartella;
    ConnessioneClient client = TraduciStringaConnessione(stringa, cartella);
    // The ODBC string holds the password: once the driver has it, our copies go.
    const auto cancella = qScopeGuard([&] {
        if (client.driver != QLatin1String("QSQLITE")) {
            if (m_db.isValid())
                m_db.setDatabaseName(QString());
            CancellaSegreto(client.nomeDatabase);
        }
    });
    m_segreti = client.segreti;
    m_stringa = stringa;
    m_cartella = cartella;

    if (client.driver == QLatin1String("QSQLITE") && !QFileInfo(client.nomeDatabase).isFile())
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Il file del database \"%1\" non esiste.").arg(client.nomeDatabase));

    m_db = QSqlDatabase::addDatabase(client.driver, m_nome);
    if (!m_db.isValid()) {
        Chiudi();
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Il client del database %1 non è installato.").arg(client.driver));
    }
    QStringList opzioni;
    if (client.driver == QLatin1String("QSQLITE")) {
        // mode=rw: a file moved away between the check above and the open (or
        // before a later reopen) is an error, never a new empty database at
        // the old path that the program would then count into.
        m_db.setDatabaseName(QUrl::fromLocalFile(client.nomeDatabase).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        opzioni << QStringLiteral("QSQLITE_OPEN_URI");
        // Another station may hold the write lock for a moment: wait for it up
        // to the command time-out (the busy handler is set once the file is open).
        const int attesa = AttesaComando > 0 ? AttesaComando * 1000 : 30000;
        opzioni << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(attesa);
    } else {
        m_db.setDatabaseName(client.nomeDatabase);
        if (AttesaApertura > 0)
            opzioni << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(AttesaApertura);
    }
    m_db.setConnectOptions(opzioni.join(QLatin1Char(';')));

    *m_dialetto = Dialetto(client.tipo);
    if (client.verificaCertificato)
        ConfigurazioneFreeTds(cartella);
    if (!m_db.open()) {
        Errore e = SqlInterno::DaSqlError(*this, m_db.lastError(), {});
        Chiudi();
        if (client.cifrata)
            e = Errore(NumeroErrore::Connessione,
                       QStringLiteral("La connessione cifrata richiesta dalla stringa (Encrypt) non è riuscita, e "
                                      "in chiaro non si tenta: il server deve offrire la cifratura TLS con un "
                                      "certificato valido (o TrustServerCertificate=yes). Un SQL Server 2022 con "
                                      "«Force Strict Encryption» (TDS 8) non è raggiungibile con FreeTDS 1.3. [")
                           + e.Descrizione() + QLatin1Char(']'));
        throw e;
    }
    if (client.tipo == Dialetto::Tipo::SqlServer && AttesaComando > 0) {
        // A lock held by another station ends a statement with the server's
        // own 1222 a little before the command time-out: only a server that
        // does not answer at all is left to the time-out. A batch of its own,
        // for the session (inside sp_executesql it would last for that call).
        QSqlQuery q(m_db);
        q.setForwardOnly(true);   // else QODBC asks for a server cursor, which a SET cannot have
        q.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(qMax(1, AttesaComando) * 1000 - 500));
        q.finish();
    }
    if (client.driver == QLatin1String("QSQLITE")) {
        m_sqliteCAPI = true;
        m_fileSqlite = client.nomeDatabase;
        if (const auto identita = SistemaOperativo::IdentitaFile(m_fileSqlite))
            m_identitaFile = *identita;
        else
            m_fileSqlite.clear();
        // SQLite's own wait sleeps longer and longer between its looks at the
        // lock (up to 100 ms), and is not fair: a station saving back to back
        // keeps taking the lock in between. Looking every millisecond gives the
        // waiting one its turn.
        const int attesa = AttesaComando > 0 ? AttesaComando * 1000 : 30000;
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
            Chiudi();
            throw Errore(NumeroErrore::Connessione,
                         QStringLiteral("Impossibile preparare il confronto LIKE sul database."));
        }
    }
}

bool Connessione::Aperta() const { return m_db.isValid() && m_db.isOpen() && !m_persa; }

void Connessione::Riapri()
{
    if (m_stringa.isEmpty())
        throw Errore(NumeroErrore::Connessione,
                     QStringLiteral("Operazione non consentita: la connessione è chiusa."));
    const QString stringa = m_stringa, cartella = m_cartella;
    const int attesa = AttesaApertura;
    // A server that is gone must not hold the window longer than the test at start.
    if (AttesaApertura <= 0)
        AttesaApertura = 3;
    try {
        Apri(stringa, cartella);
        AttesaApertura = attesa;
    } catch (const Errore& e) {
        AttesaApertura = attesa;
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

void Connessione::DaAprire(const QString& stringa, const QString& cartella)
{
    Chiudi();
    // the statements of the next action are made for this database before
    // the first of them opens it
    try {
        *m_dialetto = Dialetto(TraduciStringaConnessione(stringa, cartella).tipo);
    } catch (const Errore&) {
        return;   // a string no action could open: closed, as it is
    }
    m_stringa = stringa;
    m_cartella = cartella;
    m_persa = true;
}

void Connessione::Chiudi()
{
    m_persa = false;
    m_fileSqlite.clear();
    m_transazioni = 0;
    m_colonne.clear();
    m_transazioneRotta = false;
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (QSqlDatabase::contains(m_nome))
        QSqlDatabase::removeDatabase(m_nome);
    m_sqliteCAPI = false;
    m_stringa.clear();
    m_cartella.clear();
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
        throw Errore(rc, QStringLiteral("Il file del database non si scrive sul disco: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

const QHash<QString, Connessione::Colonna>& Connessione::Colonne(const QString& tabella)
{
    const QString chiave = tabella.toLower();
    const auto trovata = m_colonne.constFind(chiave);
    if (trovata != m_colonne.constEnd())
        return *trovata;
    QHash<QString, Colonna> colonne;
    if (m_dialetto->tipo() == Dialetto::Tipo::SqlServer) {
        // The table of the user's own schema first, as the statements find it.
        RecordSet rs(*this,
                     QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                                    "NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? "
                                    "ORDER BY CASE WHEN TABLE_SCHEMA = SCHEMA_NAME() THEN 0 ELSE 1 END, "
                                    "TABLE_SCHEMA, ORDINAL_POSITION"),
                     {QVariant::fromValue(TestoColonna{tabella, 128})});
        for (const RecordSet::Riga& r : rs) {
            const QString nome = r.Valore(0).toString().toLower();
            if (colonne.contains(nome))
                continue;   // the same name in another schema
            Colonna c;
            bool ok = false;
            const int n = r.Valore(2).toInt(&ok);
            c.larghezza = ok && n > 0 ? n : -1;
            const QString tipo = r.Valore(1).toString().toLower();
            if (tipo == QLatin1String("decimal") || tipo == QLatin1String("numeric"))
                c.tipo = QStringLiteral("%1(%2,%3)").arg(tipo).arg(r.Valore(3).toInt()).arg(r.Valore(4).toInt());
            else
                c.tipo = tipo;
            colonne.insert(nome, c);
        }
    }
    return *m_colonne.insert(chiave, colonne);
}

int Connessione::LarghezzaColonna(const QString& tabella, const QString& colonna)
{
    if (m_dialetto->tipo() != Dialetto::Tipo::SqlServer)
        return -1;
    return Colonne(tabella).value(colonna.toLower()).larghezza;
}

QVariant Connessione::Testo(const QString& testo, const QString& tabella, const QString& colonna)
{
    if (m_dialetto->tipo() != Dialetto::Tipo::SqlServer)
        return testo;
    return QVariant::fromValue(TestoColonna{testo, LarghezzaColonna(tabella, colonna)});
}

void Connessione::TestiDellaColonna(QVariantList& parametri, const QString& tabella, const QString& colonna)
{
    for (QVariant& p : parametri)
        if (p.typeId() == QMetaType::QString)
            p = Testo(p.toString(), tabella, colonna);
}

QString Connessione::ParametroDecimale(const QString& tabella, const QString& colonna)
{
    if (m_dialetto->tipo() != Dialetto::Tipo::SqlServer)
        return QStringLiteral("?");
    QString tipo = Colonne(tabella).value(colonna.toLower()).tipo;
    if (!tipo.startsWith(QLatin1String("decimal(")) && !tipo.startsWith(QLatin1String("numeric(")))
        tipo = QStringLiteral("decimal(18,3)");
    return QStringLiteral("CAST(? AS %1)").arg(tipo);
}

void Connessione::Esegui(const QString& sql, const QVariantList& parametri)
{
    QSqlQuery q;
    SqlInterno::Apri(*this, q, sql, parametri);
    q.finish();
}

QVariant Connessione::EseguiScalare(const QString& sql, const QVariantList& parametri)
{
    QSqlQuery q;
    SqlInterno::Apri(*this, q, sql, parametri);
    QVariant v;
    if (q.isSelect() && q.next() && !q.isNull(0))
        v = q.value(0);
    else if (!q.isSelect() && m_dialetto->tipo() == Dialetto::Tipo::Sqlite && !m_sqliteCAPI
             && sql.contains(QLatin1String(" RETURNING "), Qt::CaseInsensitive)) {
        // The SQLite ODBC driver runs INSERT ... RETURNING but returns no rows:
        // the key of the row is the rowid it just inserted on this connection.
        q.finish();
        QSqlQuery k(m_db);
        k.setForwardOnly(true);
        if (!k.exec(QStringLiteral("SELECT last_insert_rowid()")))
            ConnessioneInterna::Fallito(*this, k);
        if (k.next())
            v = k.value(0);
        k.finish();
        return v;
    }
    // Read to the end so that the statement is complete before the next one.
    while (q.isSelect() && q.next()) {
    }
    // "INSERT ...; SELECT SCOPE_IDENTITY()": the value comes after the insert's count
    // (and a trigger's), as a result of its own.
    while (!v.isValid() && q.nextResult()) {
        if (q.isSelect() && q.next() && !q.isNull(0))
            v = q.value(0);
        while (q.isSelect() && q.next()) {
        }
    }
    if (q.lastError().isValid() && q.lastError().type() != QSqlError::NoError)
        ConnessioneInterna::Fallito(*this, q);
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
}   // namespace

Transazione::Transazione(Connessione& conn) : m_conn(conn)
{
    if (m_conn.Persa())
        m_conn.Riapri();
    if (TransazioneOdbc(m_conn)) {
        SqlInterno::RichiediAperta(m_conn);
        if (!m_conn.db().transaction()) {
            // Nothing is written yet: a broken link is reopened and the transaction begun there.
            if (!ConnessioneInterna::LineaMorta(m_conn))
                throw SqlInterno::DaSqlError(m_conn, m_conn.db().lastError(),
                                             ConnessioneInterna::StatoConnessione(m_conn));
            ConnessioneInterna::Persa(m_conn);
            m_conn.Riapri();
            if (!m_conn.db().transaction())
                throw SqlInterno::DaSqlError(m_conn, m_conn.db().lastError(),
                                             ConnessioneInterna::StatoConnessione(m_conn));
        }
    } else {
        m_conn.Esegui(m_conn.dialetto().InizioTransazione());
    }
    m_attiva = true;
    ++m_conn.m_transazioni;
    m_conn.m_transazioneRotta = false;
}

Transazione::~Transazione()
{
    if (!m_attiva)
        return;
    if (m_conn.m_transazioni > 0)
        --m_conn.m_transazioni;
    try {
        if (!m_conn.Aperta())
            return;
        bool annullata = true;
        if (TransazioneOdbc(m_conn)) {
            annullata = m_conn.db().rollback();
        } else {
            try {
                m_conn.Esegui(QStringLiteral("ROLLBACK"));
            } catch (const Errore&) {
                annullata = false;
            }
        }
        // The server may have ended it already (3903), and the driver then
        // stays in manual commit: the next transaction would begin nothing.
        if (!annullata)
            m_conn.Ripristina();
    } catch (const Errore&) {
        // The error that brought us here is the one that counts; a connection
        // that could not be reset is reopened by the next action.
    }
    if (m_conn.m_transazioni == 0)
        m_conn.m_transazioneRotta = false;
}

void Transazione::Conferma()
{
    // a statement of it failed: the server may have rolled it back already
    SqlInterno::RichiediAperta(m_conn);
    if (TransazioneOdbc(m_conn)) {
        if (!m_conn.db().commit()) {
            const QSqlError e = m_conn.db().lastError();
            if (ConnessioneInterna::LineaMorta(m_conn)) {
                ConnessioneInterna::Persa(m_conn);
                throw Errore(NumeroErrore::ConnessionePersa,
                             QStringLiteral("La connessione al database si è interrotta."));
            }
            throw SqlInterno::DaSqlError(m_conn, e, ConnessioneInterna::StatoConnessione(m_conn));
        }
    } else {
        m_conn.Esegui(QStringLiteral("COMMIT"));
    }
    m_attiva = false;
    if (m_conn.m_transazioni > 0)
        --m_conn.m_transazioni;
    if (m_conn.m_transazioni == 0)
        m_conn.m_transazioneRotta = false;
}

void Connessione::Ripristina()
{
    m_transazioni = 0;
    m_transazioneRotta = false;
    if (!Aperta())
        return;
    bool pulita = true;
    if (TransazioneOdbc(*this)) {
        // First whatever the server still holds, then autocommit: switching it
        // on with a transaction open would commit that transaction.
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        pulita = q.exec(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
        q.finish();
        const QVariant h = m_db.driver() ? m_db.driver()->handle() : QVariant();
        SQLHANDLE dbc = h.isValid() && h.constData() ? *static_cast<const SQLHANDLE*>(h.constData()) : nullptr;
        pulita = pulita && dbc
            && SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)),
                                               SQL_IS_UINTEGER));
    } else if (sqlite3* h = HandleSqlite()) {
        if (!sqlite3_get_autocommit(h))
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        pulita = sqlite3_get_autocommit(h) != 0;
    } else {
        // SQLite through ODBC: "no transaction is active" is as good
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("ROLLBACK"));
        q.finish();
    }
    if (pulita)
        return;
    // Closing the connection ends on the server whatever was left.
    ConnessioneInterna::Persa(*this);
    Riapri();
}

void Transazione::Blocca(const QString& risorsa)
{
    if (m_conn.dialetto().tipo() != Dialetto::Tipo::SqlServer)
        return;
    // Milliseconds, a little under the command time-out, so that the answer
    // is sp_getapplock's own -1 rather than a cancelled statement.
    const int attesa = m_conn.AttesaComando > 0 ? qMax(1, m_conn.AttesaComando) * 1000 - 500 : 30000;
    // The name carries the database's: a server that keeps one table of names
    // for all its databases (Babelfish) does not make two shops wait for each
    // other. That server also loses names under contention and then answers
    // -999 for them for good: every station that meets the same lost name takes
    // the same next one, so they still exclude each other. On SQL Server -999
    // is an error of the call, and the next names fail as well.
    int n = 0;
    bool ok = false;
    for (const char* variante : {"", "#2", "#3", "#4"}) {
        const QVariant esito = m_conn.EseguiScalare(
            QStringLiteral("SET NOCOUNT ON; DECLARE @esito int, @risorsa nvarchar(255); "
                           "SET @risorsa = LEFT(DB_NAME() + N'.' + ?, 255); "
                           "EXEC @esito = sp_getapplock @Resource = @risorsa, @LockMode = 'Exclusive', "
                           "@LockOwner = 'Transaction', @LockTimeout = ?; SELECT @esito"),
            {QVariant::fromValue(TestoColonna{risorsa + QLatin1String(variante), 255}), attesa});
        n = esito.toInt(&ok);
        if (ok && n >= 0)
            return;
        if (!ok || n != -999)
            break;
    }
    if (ok && n == -1)
        throw Errore(NumeroErrore::BloccoScaduto,
                     QStringLiteral("Il database è occupato da un'altra postazione: riprovare tra qualche "
                                    "istante. [sp_getapplock: %1]")
                         .arg(n));
    if (ok && n == -3)
        throw Errore(1205, QStringLiteral("La richiesta di blocco è stata scelta come vittima di un deadlock "
                                          "[sp_getapplock: -3]."),
                     TipoErrore::Deadlock);
    throw Errore(NumeroErrore::Generico,
                 QStringLiteral("Il blocco del prodotto sul database non è riuscito (sp_getapplock: %1).")
                     .arg(ok ? QString::number(n) : QStringLiteral("nessuna risposta")));
}
