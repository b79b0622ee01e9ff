#pragma once
#include <QString>
#include <QVariantList>

/// What differs between SQL Server and the embedded SQLite database.
class Dialetto {
public:
    enum class Tipo { SqlServer,
                      Sqlite };
    explicit Dialetto(Tipo tipo = Tipo::Sqlite) : m_tipo(tipo) {}
    Tipo tipo() const { return m_tipo; }

    /// "SELECT" with a row limit: "SELECT TOP n" on SQL Server, "SELECT" on SQLite.
    QString SelectLimitato(int righe) const;
    /// What follows the query for a row limit: "" on SQL Server, " LIMIT n" on SQLite.
    QString CodaLimite(int righe) const;
    /// Table hint for a locking read inside a transaction:
    /// " WITH (UPDLOCK, HOLDLOCK)" on SQL Server, "" on SQLite (the transaction itself locks).
    QString BloccoLettura() const;
    /// Statement that opens an SQLite transaction that may write: "BEGIN IMMEDIATE"
    /// takes the write lock at once. SQL Server's goes through the ODBC driver (Transazione).
    QString InizioTransazione() const;
    /// After VALUES (...) of an INSERT, to return the new key as its one value:
    /// "; SELECT CAST(SCOPE_IDENTITY() AS bigint)" on SQL Server, " RETURNING <colonna>" on SQLite.
    QString CodaChiave(const QString& colonna) const;
    /// Before the row limit of a SELECT TOP: " ORDER BY <colonna>" on SQL
    /// Server, whose TOP without ORDER BY returns any rows; "" on SQLite, whose
    /// scan (and the split scan that follows it) reads in rowid order.
    QString OrdinePerChiave(const QString& colonna) const;

    /// A condition "colonna LIKE ?" that an index can serve: an equality or a range
    /// is put in front of the LIKE where the pattern allows, so that the index on
    /// the column is searched, not scanned (on SQLite, whose LIKE is ours; on SQL
    /// Server for a pattern without wildcards or a prefix with a digit, since the
    /// test server's LIKE never uses an index). Appends the bound values to
    /// `parametri`, in order.
    QString CondizioneLike(const QString& colonna, const QString& modello,
                           QVariantList& parametri) const;

private:
    Tipo m_tipo;
};
