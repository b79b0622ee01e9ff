#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

/// What differs between the operating systems the program runs on, in one
/// place: sistema/posix.cpp and sistema/windows.cpp implement it, and CMake
/// builds the one that fits. Every function that can fail returns 0 or an
/// errno code (ENOSPC, EACCES, ...), the same on every platform, so that the
/// callers say the cause in one set of words.
namespace SistemaOperativo {

/// An open file: a descriptor on POSIX, a HANDLE on Windows; Nessuno when none.
using Maniglia = qintptr;
inline constexpr Maniglia Nessuno = -1;

/// Makes a new, empty file beside `percorso` to be written and then put in
/// its place: named `temporaneo` when given (an earlier one is emptied), else
/// a unique hidden name; `creato` gets the path. It has the access rights of
/// `percorso` when that exists, else those of a new file.
int CreaTemporaneo(const QString& percorso, const QString& temporaneo, Maniglia& m, QString& creato);
/// Opens an existing file to read it.
int ApriLettura(const QString& percorso, Maniglia& m);
/// Reads up to n bytes; `letti` 0 at the end of the file.
int Leggi(Maniglia m, char* dati, qsizetype n, qsizetype& letti);
/// Writes all n bytes.
int Scrivi(Maniglia m, const char* dati, qsizetype n);
/// Whatever was written is on the disk when this returns.
int SuDisco(Maniglia m);
int Chiudi(Maniglia m);
/// `da` takes the name `a` in one step, replacing the file there: a reader
/// sees the old file or the new, never a missing or half one.
int Sostituisci(const QString& da, const QString& a);

/// Tells one file from another that takes its name (the device and the file's
/// number); empty when the file is not there.
std::optional<QByteArray> IdentitaFile(const QString& percorso);

/// Where the installed package keeps its programs: a program run from there
/// keeps the station's files in CartellaDatiUtente().
QString CartellaPacchetto();
/// This user's folder for a station's files ($XDG_DATA_HOME/contamerce,
/// %LOCALAPPDATA%\Contamerce).
QString CartellaDatiUtente();
/// CartellaDatiUtente() as the help names it to the user.
QString DescrizioneCartellaDatiUtente();
/// Folder of the per-user key, for the platforms that protect with one.
QString CartellaChiaveUtente();

/// Whether the system itself protects a secret for its user (DPAPI on
/// Windows); where it does not, the program's own key does.
bool ProtezioneDelSistema();
std::optional<QByteArray> ProteggiPerUtente(const QByteArray& chiaro);
/// Empty when the value was not protected by this user on this kind of system.
std::optional<QByteArray> SproteggiPerUtente(const QByteArray& protetto);

/// Whether a SQL Server is reached through one of Microsoft's ODBC drivers,
/// the one the PC has (Windows), or through FreeTDS (elsewhere).
bool ClientSqlServerMicrosoft();

/// stdout and stderr carry the program's UTF-8 as it is: on Windows without
/// the C library's LF to CR LF, and a console shows it as UTF-8.
void PreparaUscite();

/// No core file of this process (it may hold the password); false when refused.
bool SenzaCoreDump();

/// This process's number, and whether a process with that number is running.
qint64 IdProcesso();
bool ProcessoVivo(qint64 id);

}   // namespace SistemaOperativo
