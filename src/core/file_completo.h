#pragma once
#include <QByteArray>
#include <QString>

#include "core/sistema_operativo.h"

/// A file written whole or not at all. The content goes into a temporary file
/// beside it, which takes the file's name only when complete (an atomic
/// rename); until then, and after any failure, the file is as it was: missing,
/// or with its earlier content. `accoda` keeps that earlier content and puts
/// the new after it. Writes are buffered; memory stays the same whatever the
/// size of the file.
///
/// Every failure throws Errore with NumeroErrore::File and a description that
/// names the file and the cause in Italian ("spazio su disco esaurito", ...).
class FileCompleto {
public:
    /// temporaneo: the name of the temporary file, when it has one of its own.
    FileCompleto(const QString& percorso, bool accoda, const QString& temporaneo = {});
    /// Without Conferma() the temporary file is removed and the file stays as it was.
    ~FileCompleto();
    FileCompleto(const FileCompleto&) = delete;
    FileCompleto& operator=(const FileCompleto&) = delete;

    /// Whether the file was there when this one was opened.
    bool Esisteva() const { return m_esisteva; }
    void Scrivi(const char* dati, qsizetype n);
    void Scrivi(const QByteArray& dati) { Scrivi(dati.constData(), dati.size()); }
    /// Writes out what is buffered, to the disk, and puts the file in place.
    void Conferma();

    /// The cause of an operating-system error, in the operator's words.
    static QString Causa(int codice);

private:
    void Svuota();
    [[noreturn]] void Fallito(int codice, const QString& cosa);
    void Chiudi();

    QString m_percorso;
    QString m_temporaneo;
    SistemaOperativo::Maniglia m_file = SistemaOperativo::Nessuno;
    bool m_esisteva = false;
    QByteArray m_buffer;
    qsizetype m_usati = 0;
};
