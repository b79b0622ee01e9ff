#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

class QDateTime;

/// One fixed-width field: the text padded with blanks or cut to `larghezza`,
/// then "|". Shared by the error log, the saved-row log and the export. A
/// control character in the text is written as a blank and "|" as "¦", so
/// that a field never splits its record.
QString CampoFisso(const QString& testo, int larghezza);

/// CampoFisso straight into Windows-1252 bytes, appended to `riga` (the same
/// bytes as InCp1252(CampoFisso(...)), without the strings in between).
void AccodaCampoFisso(QByteArray& riga, QStringView testo, int larghezza);

/// Short date and time of the logs and of the listing's names: dd/MM/yyyy and HH:mm:ss.
QString TestoData(const QDateTime& t);
QString TestoOra(const QDateTime& t);

/// Windows-1252 with "?" for a character outside the code page.
QByteArray InCp1252(const QString& testo);
QString DaCp1252(const QByteArray& byte);

/// Appends the lines, each ended by CR LF, in Windows-1252, opening and closing
/// the file in this call. `esisteva` (when given) tells whether the file was
/// there before. Throws Errore when the file cannot be opened or written; a
/// write that could not be completed leaves the file as it was (its
/// description says "spazio su disco esaurito" when the disk is full).
void AppendiRighe(const QString& percorso, const QStringList& righe, bool* esisteva = nullptr);
