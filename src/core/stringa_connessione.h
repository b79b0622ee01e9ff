#pragma once
#include "core/dialetto.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// What the client needs to open a connection string.
/// Overwrites the characters of `s` where no other string shares them, then
/// empties it: a password goes from memory when it is no longer needed,
/// not when its block is reused.
void CancellaSegreto(QString& s);

struct ConnessioneClient {
    QString driver;         // "QODBC" or "QSQLITE"
    QString nomeDatabase;   // the ODBC string, or the SQLite file's full path
    Dialetto::Tipo tipo = Dialetto::Tipo::Sqlite;
    /// The string asked for encryption (the ODBC string then says Encryption=require):
    /// a server that cannot encrypt refuses the login, never a login in the clear.
    bool cifrata = false;
    /// ... and the server's certificate checked (not TrustServerCertificate) by
    /// FreeTDS, which checks it only by its configuration file (ca file), which
    /// the connection then gets (ConfigurazioneFreeTds). Microsoft's drivers check
    /// it by themselves: false for them.
    bool verificaCertificato = false;
    /// Values of the string that must never be shown (the password): error
    /// descriptions are cleaned of them.
    QStringList segreti;
};

/// The ODBC driver a SQL Server string is written for, each with its own keywords.
enum class ClientSqlServer { FreeTds,
                             Odbc18,
                             Odbc17,
                             SqlServer };

/// The name the driver is registered under ("FreeTDS", "ODBC Driver 18 for SQL Server", ...).
QString NomeDriver(ClientSqlServer client);

/// Of the ODBC drivers a Windows PC has (their names), the one for SQL Server:
/// "ODBC Driver 18 for SQL Server", else 17, else the "SQL Server" driver that
/// every Windows carries; FreeTDS only when that too is missing and FreeTDS is
/// registered (Wine).
ClientSqlServer SceltaClientSqlServer(const QStringList& installati);

/// This machine's: FreeTDS where the SQL Server client is not Microsoft's
/// (SistemaOperativo::ClientSqlServerMicrosoft), else SceltaClientSqlServer of the
/// drivers registered (DriverOdbcInstallati), asked once.
ClientSqlServer ClientSqlServerDelSistema();

/// Translates the OLE DB form the program stores (Provider=SQLOLEDB;Data Source=...;
/// UID=...;PWD=...;DATABASE=...) for the client: SQL Server providers to an ODBC
/// string for this machine's driver (ClientSqlServerDelSistema), an ODBC string (Driver=...) passed through,
/// Provider=SQLite;Data Source=FILE for the embedded database (a relative FILE is in
/// `cartella`). Throws Errore with a clear Italian description for anything else;
/// the description never holds the password.
ConnessioneClient TraduciStringaConnessione(const QString& stringa, const QString& cartella);
/// The same, with a SQL Server string written for `client`.
ConnessioneClient TraduciStringaConnessione(const QString& stringa, const QString& cartella, ClientSqlServer client);

/// Which database a connection string names, the same text for the same
/// database however the string is written: "sqlite:" and the file's absolute
/// path, or "sqlserver:" and the server with its port or instance, "/", the database,
/// in lower case. Never the user or the password. Empty for a string that
/// cannot be read.
QString IdentitaDatabase(const QString& stringa, const QString& cartella);

/// A value written into an OLE DB string: as it is, unless it holds ";", a
/// quotation mark, a brace or blanks at its ends, in which case it goes in double quotes
/// with inner double quotes doubled.
QString ValoreOleDb(const QString& valore);

/// The key=value pairs of an OLE DB string in their order, keys and values
/// trimmed, quoted values ("..." or '...', the quote doubled inside) unquoted:
/// the reader that matches ValoreOleDb. Throws Errore for a malformed string
/// (the description never quotes the string, which may hold the password).
QList<QPair<QString, QString>> CoppieOleDb(const QString& stringa);

/// Where the password stands in a connection string, read by the same reader
/// as the translation: [inizio, fine) of every PWD / Password value as written,
/// quotes or braces included. Never fails: of a string that cannot be read,
/// the text after the first "PWD=" or "Password=" is given too, so that too
/// much is hidden, never too little; `certe` receives how many of the spans,
/// from the first, are values read for certain (the rest is that guess).
QList<QPair<qsizetype, qsizetype>> PosizioniPassword(const QString& stringa, qsizetype* certe = nullptr);

/// A value written into an ODBC string for FreeTDS: in braces when it holds
/// ";", "{", "}" or blanks at its ends, otherwise as it is. FreeTDS 1.3 ends a
/// braced value at the first "};" and reads "}}" as two: the value goes in as
/// it is, and one holding "};" cannot go at all (see ValoreOdbcLeggibile).
QString ValoreOdbc(const QString& valore);
/// False for a value that no ODBC string can bring to FreeTDS whole (it holds "};").
bool ValoreOdbcLeggibile(const QString& valore);

/// `testo` with every secret replaced by "****" (longest first).
QString NascondiSegreti(QString testo, const QStringList& segreti);
