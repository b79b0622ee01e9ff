#pragma once
#include <QString>
#include <exception>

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

/// The one exception type of the program: a failing database or file
/// operation throws it with the error's number, its kind and description. The
/// trapping procedure catches it and reports it to the error reporter
/// (SegnalatoreErrori::Segnala).
class Errore : public std::exception {
public:
    /// The kind is the one of the program's own number (NumeroErrore) when not given.
    Errore(int numero, QString descrizione);
    Errore(int numero, QString descrizione, TipoErrore tipo)
        : m_numero(numero), m_tipo(tipo), m_descrizione(std::move(descrizione)), m_utf8(m_descrizione.toUtf8())
    {
    }
    int Numero() const { return m_numero; }
    TipoErrore Tipo() const { return m_tipo; }
    const QString& Descrizione() const { return m_descrizione; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    int m_numero;
    TipoErrore m_tipo;
    QString m_descrizione;
    QByteArray m_utf8;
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
