#pragma once
#include <QHash>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class Dialetto;
struct sqlite3;

/// A text parameter bound with the width of the column it is written to or
/// compared with: SQL Server then declares it nvarchar(larghezza) whatever the
/// value's length, which gives the statement one plan. Text goes to SQL Server
/// as Unicode (nvarchar) in any case, so that any character reaches an
/// nvarchar column as written.
struct TestoColonna {
    QString testo;
    int larghezza = 0;   // characters; 0 or less: nvarchar(4000)
};
Q_DECLARE_METATYPE(TestoColonna)

/// A database connection opened with an OLE DB-style connection string
/// (translated for the client by TraduciStringaConnessione). Errors are thrown
/// as Errore with the driver's native number; no description ever holds the password.
class Connessione {
public:
    Connessione();
    ~Connessione();
    Connessione(const Connessione&) = delete;
    Connessione& operator=(const Connessione&) = delete;

    /// Seconds; 0 leaves the client's default. A statement waits AttesaComando
    /// at most (for another station's lock too), then fails with TempoScaduto.
    int AttesaApertura = 0;
    int AttesaComando = 5;

    /// Synchronous open; throws Errore on failure. `cartella` resolves a
    /// relative SQLite file (the program's folder).
    void Apri(const QString& stringa, const QString& cartella);
    /// False also once the link to the server was found broken.
    bool Aperta() const;
    void Chiudi();
    /// True when the link broke under an open connection: the next action
    /// reopens it (Riapri) with the string it was opened with.
    bool Persa() const { return m_persa; }
    /// Opens again with the last string; throws Errore (ConnessionePersa) when
    /// the server does not answer.
    void Riapri();
    /// A connection that could not be opened at start: kept closed, as Persa,
    /// with the string it is to be opened with (Riapri).
    void DaAprire(const QString& stringa, const QString& cartella);
    /// Called with false when a broken link is noticed, with true when it is
    /// reopened (the connection indicator).
    std::function<void(bool)> SuCambioStato;
    /// INSERT, UPDATE, DELETE with bound parameters; throws Errore.
    void Esegui(const QString& sql, const QVariantList& parametri = {});
    /// Runs a statement that returns one value (an INSERT ... OUTPUT / RETURNING);
    /// the first column of the first row, Null when there is none.
    QVariant EseguiScalare(const QString& sql, const QVariantList& parametri = {});

    /// Characters a text column holds, read from the server's catalogue once
    /// per table and connection; -1 when the column has no limit (SQLite's TEXT,
    /// nvarchar(max)) or is not found.
    int LarghezzaColonna(const QString& tabella, const QString& colonna);
    /// `testo` as the parameter for that column: with its width (TestoColonna)
    /// on SQL Server, as it is elsewhere.
    QVariant Testo(const QString& testo, const QString& tabella, const QString& colonna);
    /// Every text of `parametri` as the parameter for that column (Testo).
    void TestiDellaColonna(QVariantList& parametri, const QString& tabella, const QString& colonna);
    /// "CAST(? AS <the column's type>)" for a number compared with or added to a
    /// decimal column on SQL Server (decimal(18,3) unless the catalogue says
    /// otherwise): a float parameter would turn the column into float, and a
    /// value one unit off in the last place would not be equal. "?" elsewhere.
    QString ParametroDecimale(const QString& tabella, const QString& colonna);

    /// Leaves the connection usable after the server ended a transaction by
    /// itself (a deadlock's victim, an error in a trigger, XACT_ABORT) or a
    /// commit or rollback failed: nothing left open on the server, autocommit
    /// on again (Qt's ODBC driver leaves it off when SQLEndTran fails). Reopens
    /// the connection when that cannot be made sure of; throws Errore
    /// (ConnessionePersa) when it cannot be reopened. Never throws for a
    /// connection that was not open.
    void Ripristina();

    /// SQLite: has the system write to disk what it still holds of the database
    /// file (a copy just put in place stays in memory for minutes), which the
    /// next commit would otherwise wait for. Takes no lock; nothing on a
    /// server. Throws Errore when the disk refuses.
    void ScriviSulDisco();

    const Dialetto& dialetto() const;
    /// What it was opened with: for another connection to the same database.
    const QString& Stringa() const { return m_stringa; }
    const QString& Cartella() const { return m_cartella; }
    QSqlDatabase& db() { return m_db; }

private:
    QString m_nome;
    QSqlDatabase m_db;
    // behind a pointer, so that a user of the connection needs dialetto.h only to use it
    std::unique_ptr<Dialetto> m_dialetto;
    bool m_sqliteCAPI = false;
    QStringList m_segreti;
    QString m_stringa;
    QString m_cartella;
    bool m_persa = false;
    int m_transazioni = 0;
    // The SQLite file opened and its identity (device and file number): a file
    // removed or put in its place while the program runs is noticed.
    QString m_fileSqlite;
    QByteArray m_identitaFile;
    struct Colonna {
        int larghezza = -1;
        QString tipo;   // the SQL type as declared, e.g. "decimal(18,3)"
    };
    /// The columns of a table by lower-case name, read once per connection.
    const QHash<QString, Colonna>& Colonne(const QString& tabella);
    QHash<QString, QHash<QString, Colonna>> m_colonne;
    // A statement failed inside the open transaction: only its rollback may
    // follow, never a statement that the server would run on its own.
    bool m_transazioneRotta = false;
    std::unique_ptr<struct LegamiOdbc> m_legami;   // the values bound to the statement being run
    friend class Transazione;
    friend struct ConnessioneInterna;

public:
    /// The string and folder of the last Apri (empty once closed): a worker
    /// thread opens its own connection to the same database with them.
    const QString& StringaAperta() const { return m_stringa; }
    const QString& CartellaAperta() const { return m_cartella; }
    /// The sqlite3 handle of an open QSQLITE connection, else null (for the
    /// bulk reader, which reads through the C API).
    sqlite3* HandleSqlite() const;
    /// Values never to be shown in an error (the password of the string).
    const QStringList& Segreti() const { return m_segreti; }
};

/// Commits when told, rolls back when it goes out of scope without it.
/// Opened with the dialect's locking start (BEGIN IMMEDIATE on SQLite).
class Transazione {
public:
    explicit Transazione(Connessione& conn);
    ~Transazione();
    Transazione(const Transazione&) = delete;
    Transazione& operator=(const Transazione&) = delete;
    void Conferma();
    /// An exclusive lock on `risorsa` (a name) held until the transaction ends,
    /// for every station that asks for the same name: sp_getapplock on SQL
    /// Server; on SQLite BEGIN IMMEDIATE holds the whole database already.
    /// Waits AttesaComando at most, then throws Errore (TempoScaduto).
    void Blocca(const QString& risorsa);

private:
    Connessione& m_conn;
    bool m_attiva = false;
};

/// FreeTDS 1.3 checks the server's certificate only when its configuration
/// file names the authorities (ca file): a file of the program's (in
/// `cartella`) that names the system's is given to it through FREETDSCONF,
/// unless the system sets one. Throws Errore (File) when it cannot be written.
void ConfigurazioneFreeTds(const QString& cartella);
