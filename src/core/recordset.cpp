#include "core/recordset.h"

#include "core/errore.h"
#include "core/interruzione.h"
#include "core/messaggi.h"
#include "core/sql_interno.h"
#include "core/stringa_connessione.h"

#include <QScopeGuard>
#include <QSqlRecord>
#include "core/odbc.h"
#include <sqlite3.h>

#include <optional>
#include <vector>

RecordSet::RecordSet(Connessione& conn, const QString& sql, const QVariantList& parametri)
{
    QSqlQuery q;
    SqlInterno::Apri(conn, q, sql, parametri);
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i)
        m_nomi << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> riga(n);
        for (int i = 0; i < n; ++i)
            if (!q.isNull(i))
                riga[i] = q.value(i);
        m_righe.append(std::move(riga));
    }
    const QSqlError e = q.lastError();
    if (e.type() != QSqlError::NoError)
        throw SqlInterno::DaSqlError(conn, e, SqlInterno::StatoIstruzione(conn, q));
    // All rows are here: the statement is closed before the next one runs.
    q.finish();
}

int RecordSet::Indice(const QString& nome) const
{
    for (int i = 0; i < m_nomi.size(); ++i)
        if (m_nomi[i].compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RecordSet::ValoreDi(qsizetype riga, int colonna) const
{
    if (riga >= m_righe.size())
        throw Errore(3021, QStringLiteral("BOF o EOF è True oppure il record corrente è stato "
                                          "eliminato. L'operazione richiede un record corrente."));
    if (colonna < 0 || colonna >= m_nomi.size())
        throw Errore(3265, QStringLiteral("Impossibile trovare l'elemento nell'insieme "
                                          "corrispondente al nome o al numero richiesto."));
    return m_righe[riga][colonna];
}

QVariant RecordSet::CampoDi(qsizetype riga, const QString& nome) const
{
    const int i = Indice(nome);
    if (i < 0)
        throw Errore(3265, QStringLiteral("Impossibile trovare l'elemento \"%1\" nell'insieme "
                                          "corrispondente al nome o al numero richiesto.")
                               .arg(nome));
    return ValoreDi(riga, i);
}

namespace {

QDateTime DaTesto(const QString& s)
{
    if (s.isEmpty())
        return {};
    QDateTime d = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!d.isValid()) {
        const QDate g = QDate::fromString(s.left(10), Qt::ISODate);
        if (g.isValid())
            d = QDateTime(g, QTime(0, 0));
    }
    return d;
}

class RigaSqlite : public RigaLetta {
public:
    explicit RigaSqlite(sqlite3_stmt* st) : m_st(st) {}
    bool IsNull(int c) const override { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }
    double Numero(int c) const override { return sqlite3_column_double(m_st, c); }
    qint64 Intero(int c) const override { return sqlite3_column_int64(m_st, c); }
    QString Testo(int c) const override
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, c)) : QString();
    }
    QDateTime DataOra(int c) const override
    {
        if (IsNull(c))
            return {};
        return DaTesto(Testo(c));
    }
    QByteArray Utf8(int c) const override
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return p ? QByteArray::fromRawData(p, sqlite3_column_bytes(m_st, c)) : QByteArray();
    }
    void AggiungiTesto(int c, QString& a) const override
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        if (!p)
            return;
        const int n = sqlite3_column_bytes(m_st, c);
        unsigned char alti = 0;
        for (int i = 0; i < n; ++i)
            alti |= static_cast<unsigned char>(p[i]);
        // most texts are plain ASCII, which is its own Latin-1: no decoding, no string
        if (alti < 0x80)
            a.append(QLatin1String(p, n));
        else
            a.append(QString::fromUtf8(p, n));
    }
    QVariant Valore(int c) const override
    {
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_st, c)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_st, c));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_st, c)),
                              sqlite3_column_bytes(m_st, c));
        default: return Testo(c);
        }
    }

private:
    sqlite3_stmt* m_st;
};

class RigaQuery : public RigaLetta {
public:
    std::vector<QVariant> valori;
    bool IsNull(int c) const override { return !valori[size_t(c)].isValid() || valori[size_t(c)].isNull(); }
    double Numero(int c) const override
    {
        const QVariant& v = valori[size_t(c)];
        return IsNull(c) ? 0.0 : v.toDouble();
    }
    qint64 Intero(int c) const override
    {
        const QVariant& v = valori[size_t(c)];
        if (IsNull(c))
            return 0;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? n : qint64(v.toDouble());
    }
    QString Testo(int c) const override { return IsNull(c) ? QString() : valori[size_t(c)].toString(); }
    QDateTime DataOra(int c) const override
    {
        const QVariant& v = valori[size_t(c)];
        if (IsNull(c))
            return {};
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime();
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        return DaTesto(v.toString());
    }
    QVariant Valore(int c) const override { return IsNull(c) ? QVariant() : valori[size_t(c)]; }
};

struct Istruzione {
    sqlite3_stmt* st = nullptr;
    ~Istruzione() { sqlite3_finalize(st); }
};

Errore ErroreSqlite(Connessione& conn, sqlite3* db)
{
    return SqlInterno::ErroreDriver(conn, sqlite3_extended_errcode(db), {}, QString::fromUtf8(sqlite3_errmsg(db)));
}

void Lega(Connessione& conn, sqlite3* db, sqlite3_stmt* st, int i, const QVariant& valore)
{
    const QVariant v = SqlInterno::ValoreSemplice(valore);
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(st, i);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(st, i, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, i, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate:
            // As QSQLITE stores it, so that both readers compare alike.
            rc = sqlite3_bind_text16(st, i, v.toDate().toString(Qt::ISODate).utf16(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text16(st, i, v.toDateTime().toString(Qt::ISODateWithMs).utf16(), -1,
                                     SQLITE_TRANSIENT);
            break;
        default: {
            const QString t = v.toString();
            rc = sqlite3_bind_text16(st, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        throw ErroreSqlite(conn, db);
}

/// A statement stopped by `interruzione` is said as such, whatever the driver reported.
void Fermata(Interruzione* interruzione)
{
    if (interruzione && interruzione->Interrotta())
        throw Errore(NumeroErrore::Interrotta, QStringLiteral("Operazione annullata."));
}

/// Opens `q` with `interruzione` hooked to the prepared statement (in `aggancio`,
/// which the caller keeps until the statement closes).
void ApriInterrompibile(Connessione& conn, QSqlQuery& q, const QString& sql, const QVariantList& parametri,
                        Interruzione* interruzione, std::optional<Interruzione::Aggancio>& aggancio)
{
    // A cancel sent as the overtaken statement was ending can reach the
    // server after it and stop the next one on the link: this one, which
    // nobody stopped, is asked again once.
    for (int prova = 0;; ++prova) {
        try {
            SqlInterno::Apri(conn, q, sql, parametri, [&](QSqlQuery* preparata) {
                aggancio.reset();
                if (interruzione && preparata)
                    aggancio.emplace(interruzione, nullptr, SqlInterno::HandleIstruzione(*preparata));
            });
            return;
        } catch (const Errore& e) {
            Fermata(interruzione);
            if (e.Numero() != NumeroErrore::Interrotta)
                throw;
            if (prova == 0 && interruzione) {
                aggancio.reset();
                q.finish();
                continue;
            }
            // not a stop of ours: said as the error it is, not taken for one
            throw Errore(NumeroErrore::Generico, e.Descrizione());
        }
    }
}

}   // namespace

void LeggiRighe(Connessione& conn, const QString& sql, const QVariantList& parametri,
                const std::function<void(const RigaLetta&)>& perRiga, QStringList* nomiColonne,
                Interruzione* interruzione)
{
    const auto fermata = [interruzione] { Fermata(interruzione); };
    SqlInterno::PrimaDiLeggere(conn);
    SqlInterno::RichiediAperta(conn);
    if (sqlite3* db = conn.HandleSqlite()) {
        // Straight through the C API: typed reads, no QVariant per cell.
        Istruzione is;
        const QByteArray testo = sql.toUtf8();
        if (sqlite3_prepare_v2(db, testo.constData(), int(testo.size()), &is.st, nullptr) != SQLITE_OK)
            throw ErroreSqlite(conn, db);
        if (!is.st)
            return;   // nothing but blanks or comments
        for (int i = 0; i < parametri.size(); ++i)
            Lega(conn, db, is.st, i + 1, parametri[i]);
        if (nomiColonne) {
            nomiColonne->clear();
            for (int c = 0; c < sqlite3_column_count(is.st); ++c)
                *nomiColonne << QString::fromUtf8(sqlite3_column_name(is.st, c));
        }
        const RigaSqlite riga(is.st);
        const Interruzione::Aggancio aggancio(interruzione, db, nullptr);
        int rc;
        while ((rc = sqlite3_step(is.st)) == SQLITE_ROW) {
            fermata();
            perRiga(riga);
        }
        if (rc != SQLITE_DONE) {
            fermata();
            throw ErroreSqlite(conn, db);
        }
        return;
    }

    QSqlQuery q;
    const auto fine = qScopeGuard([&q] { q.finish(); });
    // After `fine`: the cancel hook is gone before the statement closes.
    std::optional<Interruzione::Aggancio> aggancio;
    ApriInterrompibile(conn, q, sql, parametri, interruzione, aggancio);
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    if (nomiColonne) {
        nomiColonne->clear();
        for (int i = 0; i < n; ++i)
            *nomiColonne << rec.fieldName(i);
    }
    RigaQuery riga;
    riga.valori.resize(size_t(n));
    while (q.next()) {
        fermata();
        for (int i = 0; i < n; ++i)
            riga.valori[size_t(i)] = q.isNull(i) ? QVariant() : q.value(i);
        perRiga(riga);
    }
    fermata();
    if (q.lastError().type() != QSqlError::NoError)
        throw SqlInterno::DaSqlError(conn, q.lastError(), SqlInterno::StatoIstruzione(conn, q));
}

namespace {

// One row fetched straight from ODBC: whole numbers as numbers, the rest as
// UTF-8 text.
class RigaOdbc : public RigaLetta {
public:
    std::vector<QByteArray> testi;
    std::vector<qint64> interi;
    std::vector<char> nulli, intero;
    bool IsNull(int c) const override { return nulli[size_t(c)] != 0; }
    double Numero(int c) const override
    {
        if (IsNull(c))
            return 0;
        return intero[size_t(c)] ? double(interi[size_t(c)]) : testi[size_t(c)].toDouble();
    }
    qint64 Intero(int c) const override
    {
        if (IsNull(c))
            return 0;
        if (intero[size_t(c)])
            return interi[size_t(c)];
        bool ok = false;
        const qint64 n = testi[size_t(c)].toLongLong(&ok);
        return ok ? n : qint64(testi[size_t(c)].toDouble());
    }
    QString Testo(int c) const override
    {
        if (IsNull(c))
            return {};
        return intero[size_t(c)] ? QString::number(interi[size_t(c)]) : QString::fromUtf8(testi[size_t(c)]);
    }
    QDateTime DataOra(int c) const override { return IsNull(c) ? QDateTime() : DaTesto(Testo(c)); }
    QVariant Valore(int c) const override
    {
        if (IsNull(c))
            return {};
        return intero[size_t(c)] ? QVariant(interi[size_t(c)]) : QVariant(Testo(c));
    }
    QByteArray Utf8(int c) const override
    {
        if (IsNull(c))
            return {};
        return intero[size_t(c)] ? QByteArray::number(interi[size_t(c)]) : testi[size_t(c)];
    }
};

}   // namespace

void LeggiRigheTesti(Connessione& conn, const QString& sql, const QVariantList& parametri,
                     const std::function<void(const RigaLetta&)>& perRiga, Interruzione* interruzione)
{
    if (conn.HandleSqlite() || conn.db().driverName() != QLatin1String("QODBC")) {
        LeggiRighe(conn, sql, parametri, perRiga, nullptr, interruzione);
        return;
    }
    const auto fermata = [interruzione] { Fermata(interruzione); };
    QSqlQuery q;
    const auto fine = qScopeGuard([&q] { q.finish(); });
    std::optional<Interruzione::Aggancio> aggancio;
    ApriInterrompibile(conn, q, sql, parametri, interruzione, aggancio);
    SQLHSTMT st = static_cast<SQLHSTMT>(SqlInterno::HandleIstruzione(q));
    SQLSMALLINT colonne = 0;
    if (!st || !SQL_SUCCEEDED(SQLNumResultCols(st, &colonne)))
        throw Errore(NumeroErrore::Generico, QStringLiteral("Errore del database."));
    RigaOdbc riga;
    const auto n = size_t(colonne);
    riga.testi.resize(n);
    riga.interi.resize(n);
    riga.nulli.resize(n);
    riga.intero.resize(n);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(colonne); ++c) {
        SQLSMALLINT tipo = 0;
        SQLULEN ampiezza = 0;
        SQLSMALLINT decimali = 0, nullabile = 0;
        if (SQL_SUCCEEDED(SQLDescribeColW(st, c, nullptr, 0, nullptr, &tipo, &ampiezza, &decimali, &nullabile)))
            riga.intero[c - 1] = tipo == SQL_INTEGER || tipo == SQL_BIGINT || tipo == SQL_SMALLINT
                || tipo == SQL_TINYINT;
    }
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
    std::vector<SQLWCHAR> buffer(2048);
    std::u16string testo;
    for (;;) {
        fermata();
        const SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc)) {
            fermata();
            throw SqlInterno::ErroreIstruzioneOdbc(conn, st);
        }
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(colonne); ++c) {
            const size_t i = c - 1u;
            SQLLEN indicatore = 0;
            if (riga.intero[i]) {
                SQLBIGINT v = 0;
                if (!SQL_SUCCEEDED(SQLGetData(st, c, SQL_C_SBIGINT, &v, 0, &indicatore)))
                    throw SqlInterno::ErroreIstruzioneOdbc(conn, st);
                riga.nulli[i] = indicatore == SQL_NULL_DATA;
                riga.interi[i] = qint64(v);
                continue;
            }
            // a long text comes in several calls, each filling the buffer but for its terminator
            testo.clear();
            for (;;) {
                const SQLLEN capienza = SQLLEN(buffer.size() * sizeof(SQLWCHAR));
                const SQLRETURN r = SQLGetData(st, c, SQL_C_WCHAR, buffer.data(), capienza, &indicatore);
                if (r == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(r))
                    throw SqlInterno::ErroreIstruzioneOdbc(conn, st);
                if (indicatore == SQL_NULL_DATA)
                    break;
                const bool tagliato = indicatore == SQL_NO_TOTAL || indicatore >= capienza;
                const size_t caratteri = tagliato ? buffer.size() - 1 : size_t(indicatore) / sizeof(SQLWCHAR);
                testo.append(reinterpret_cast<const char16_t*>(buffer.data()), caratteri);
                if (!tagliato)
                    break;
            }
            riga.nulli[i] = indicatore == SQL_NULL_DATA;
            riga.testi[i] = QStringView(testo.data(), qsizetype(testo.size())).toUtf8();
        }
        perRiga(riga);
    }
    fermata();
}
