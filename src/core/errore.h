#pragma once
#include <QString>
#include <exception>

/// The one exception type of the program: a failing database or file
/// operation throws it with the error's number and description. The trapping
/// procedure catches it and reports it through Modulo::MostraErrore.
class Errore : public std::exception {
public:
    Errore(double numero, QString descrizione)
        : m_numero(numero), m_descrizione(std::move(descrizione)),
          m_utf8(m_descrizione.toUtf8()) {}
    double Numero() const { return m_numero; }
    const QString& Descrizione() const { return m_descrizione; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    double m_numero;
    QString m_descrizione;
    QByteArray m_utf8;
};

/// Numbers for errors that do not come from a database driver.
namespace NumeroErrore {
constexpr double Conversione = 13;      // "Type mismatch": a text that is not a number
constexpr double Overflow = 6;          // a number too large for its type
constexpr double File = 75;             // "Path/File access error"
constexpr double UsoNonValido = 94;     // "Invalid use of Null"
constexpr double Connessione = 3709;    // the connection cannot be used
constexpr double Generico = 440;
constexpr double ConnessionePersa = 3704;  // the link to the server broke and could not be reopened
constexpr double TempoScaduto = -2147217871;  // "Query timeout expired": a lock held elsewhere, a busy server
}
