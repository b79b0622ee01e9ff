#pragma once
#include <QString>

/// What a failure means for the program, decided once where the driver's
/// error becomes an Errore (ClassificaErrore), never again from its text.
enum class TipoErrore {
    Altro,               // anything else: the error report
    ConnessionePersa,    // the link broke or the connection cannot be used any more: reopen
    Occupato,            // another station holds the lock (lock time-out 1222, SQLite busy)
    NessunaRisposta,     // the server did not answer within the command time-out
    Deadlock,            // chosen as a deadlock's victim: the server rolled the transaction back
    Rifiutato,           // refused by the database: a trigger's THROW, a constraint, a key
    Troncamento,         // a text or number longer than its column
    OggettoMancante,     // a table, column or procedure that is not there
    Conversione,         // a value that does not convert to the column's type
    TransazioneChiusa,   // the server had ended the transaction already (3902, 3903)
    Interrotta,          // cancelled by the program
};

/// Numbers for errors that do not come from a database driver.
namespace NumeroErrore {
constexpr int Conversione = 13;     // "Type mismatch": a text that is not a number
constexpr int Overflow = 6;         // a number too large for its type
constexpr int File = 75;            // "Path/File access error"
constexpr int UsoNonValido = 94;    // "Invalid use of Null"
constexpr int Connessione = 3709;   // the connection cannot be used
constexpr int Generico = 440;
constexpr int ConnessionePersa = 3704;      // the link to the server broke and could not be reopened
constexpr int TempoScaduto = -2147217871;   // "Query timeout expired": the server did not answer
constexpr int BloccoScaduto = 1222;         // another station held the lock for the whole wait (SQL Server's own number)
constexpr int Interrotta = 3712;            // the operation was cancelled
}

/// The kind of a database driver's error: its native number, its SQLSTATE
/// ("" when the driver gave none) and text, on SQL Server or on SQLite. The
/// text decides only where neither number nor SQLSTATE does (a driver that
/// reports everything under one number).
TipoErrore ClassificaErrore(int numero, const QString& sqlstate, const QString& testo, bool sqlite);
