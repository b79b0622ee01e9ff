#pragma once
// A test database on each of the three databases the program meets: SQLite
// through QSQLITE, the same file through the SQLite ODBC driver, and a SQL
// Server (the TDS server of ../shared/tds-server, or any one named by
// CONTAMERCE_TDS), where every DatabaseProva is a database of its own, made
// with docs/sql/sqlserver.sql and dropped at the end.
#include "support/supporto.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>

enum class Motore { Sqlite,
                    OdbcSqlite,
                    Tds };
Q_DECLARE_METATYPE(Motore)

/// In a test's _data(): the column "motore" with one row per database,
/// "QSQLITE", "QODBC" and, when CONTAMERCE_TDS names a server, "TDS".
/// Extra columns are added by the caller after this and filled with
/// RigaMotore below.
void MotoriProva();
/// The rows of MotoriProva, for _data() functions that add cases of their own:
/// `nome` gets " QSQLITE", " QODBC", " TDS" appended.
QList<Motore> MotoriDisponibili();
QString NomeMotore(Motore m);
/// The current row's database (QFETCH of "motore" made easy).
Motore MotoreCorrente();
/// The database a fixture builds when a test does not say: the one named by
/// the current data row's tag, as MotoriProva names them ("TDS", or a tag
/// ending in " TDS", " QODBC"), QSQLITE otherwise.
Motore MotoreDellaRiga();
/// The ODBC string of CONTAMERCE_TDS ("" when the SQL Server tests are off).
QString StringaTds();
/// Whether this machine has the SQLite ODBC driver the QODBC rows need (always
/// on Linux, where scripts/setup installs it; on Windows only when installed).
bool OdbcSqliteDisponibile();
/// The ODBC string of the SQLite file `file`.
QString StringaOdbcSqlite(const QString& file);

class DatabaseProva {
public:
    /// An empty database with the program's tables. SQLite files are made in
    /// `cartella` under `nomeFile`.
    DatabaseProva(Motore motore, const QString& cartella,
                  const QString& nomeFile = QStringLiteral("prova.db"));
    ~DatabaseProva();
    DatabaseProva(const DatabaseProva&) = delete;
    DatabaseProva& operator=(const DatabaseProva&) = delete;

    /// Adds the rows (IDInventarioReale is given by the database, in order).
    void Riempi(const QList<ProdottoProva>& prodotti, const QList<ProdottoProva>& eliminati = {},
                const QList<ContatoProva>& contati = {});

    /// The connection string as a station stores it: Provider=SQLite;Data Source=FILE,
    /// Driver=SQLite3;Database=FILE, or the SQL Server one (the composed
    /// Provider=SQLOLEDB form when CONTAMERCE_TDS is a plain FreeTDS string).
    QString Stringa() const;
    /// The same database through the SQL Server ODBC string as it is (Driver=...).
    QString StringaOdbc() const;

    /// SQL run from outside the program: the sqlite3 C API on the file, the
    /// ODBC API on the server. A failure fails the test (qFatal).
    void Esegui(const QString& sql);
    /// Rows of a query from outside the program, each as texts: Null as
    /// "<NULL>", numbers without trailing zeros of the fraction ("2.5", "4"),
    /// so that the same expectation holds on every database.
    QList<QStringList> Interroga(const QString& sql);
    /// The first value of Interroga.
    QString Valore(const QString& sql);

    Motore motore() const { return m_motore; }
    bool SqlServer() const { return m_motore == Motore::Tds; }
    /// The SQLite file ("" on SQL Server).
    const QString& File() const { return m_file; }
    /// The database's name on the server ("" on SQLite).
    const QString& NomeDatabase() const { return m_nome; }

private:
    Motore m_motore;
    QString m_file;
    QString m_nome;
};

/// Runs one statement on a SQL Server through the ODBC API (outside the
/// program); the connection string is an ODBC one. False and `errore` set on failure.
bool EseguiOdbc(const QString& stringaOdbc, const QString& sql, QString* errore = nullptr);
/// KILLs a session and returns once the server has ended it.
bool TerminaSessione(const QString& stringaOdbc, const QString& spid, QString* errore = nullptr);
/// Rows of a query through the ODBC API, as DatabaseProva::Interroga gives them.
QList<QStringList> InterrogaOdbc(const QString& stringaOdbc, const QString& sql);
