#pragma once
#include <QString>
#include <exception>

// Its kinds and the program's own numbers are in codici_errore.h: a file that
// only throws or catches an Errore does not see them.
enum class TipoErrore;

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
