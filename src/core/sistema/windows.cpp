// The operating system's part on Windows.
#include "core/sistema_operativo.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <dpapi.h>

namespace SistemaOperativo {

namespace {

HANDLE Handle(Maniglia m) { return reinterpret_cast<HANDLE>(m); }

std::wstring Nativo(const QString& percorso)
{
    return QDir::toNativeSeparators(QFileInfo(percorso).absoluteFilePath()).toStdWString();
}

// Windows' codes in the errno words the callers share.
int DaWindows(DWORD e)
{
    switch (e) {
    case ERROR_SUCCESS: return 0;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_DIRECTORY: return EISDIR;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    default: return EIO;
    }
}

int Ultimo() { return DaWindows(GetLastError()); }

QString Ambiente(const char* nome)
{
    const QString v = qEnvironmentVariable(nome);
    return v.isEmpty() ? QString() : QDir::fromNativeSeparators(v);
}

// Binds the protected values to this program: another program of the same user
// that calls CryptUnprotectData without it gets nothing.
const char EntropiaProtezione[] = "Contamerce term.ini";

DATA_BLOB Blob(const QByteArray& b)
{
    DATA_BLOB d;
    d.cbData = DWORD(b.size());
    d.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(b.constData()));
    return d;
}

// Under mingw, the end of a thread that Qt did not start (a std::thread)
// crashes in a DLL's thread storage in two cases: a plugin DLL loaded first by
// that thread, and the JIT stack a QRegularExpression grew on it. The SQL
// drivers the helpers open are loaded here, on the main thread, and
// QRegularExpression runs without JIT.
void PreparaFili()
{
    const QString nome = QStringLiteral("contamerce-caricamento");
    for (const QString& driver : {QStringLiteral("QSQLITE"), QStringLiteral("QODBC")}) {
        QSqlDatabase::addDatabase(driver, nome);
        QSqlDatabase::removeDatabase(nome);
    }
}
Q_COREAPP_STARTUP_FUNCTION(PreparaFili)
// Before main(): Qt reads it once, at the first expression it compiles.
[[maybe_unused]] const bool SenzaJit = [] {
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    return true;
}();

}   // namespace

int CreaTemporaneo(const QString& percorso, const QString& temporaneo, Maniglia& m, QString& creato)
{
    // A new file takes the rights the folder gives its files, as the file it replaces had.
    const QFileInfo info(percorso);
    for (int tentativo = 0; tentativo < 100; ++tentativo) {
        const QString nome = !temporaneo.isEmpty()
            ? temporaneo
            : QDir(info.absolutePath())
                  .filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.')
                            + QString::number(QRandomGenerator::global()->generate(), 36));
        const HANDLE h = CreateFileW(Nativo(nome).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     temporaneo.isEmpty() ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m = reinterpret_cast<Maniglia>(h);
            creato = nome;
            return 0;
        }
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS || !temporaneo.isEmpty())
            return DaWindows(e);
    }
    return EEXIST;
}

int ApriLettura(const QString& percorso, Maniglia& m)
{
    const HANDLE h = CreateFileW(Nativo(percorso).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return Ultimo();
    m = reinterpret_cast<Maniglia>(h);
    return 0;
}

int Leggi(Maniglia m, char* dati, qsizetype n, qsizetype& letti)
{
    DWORD r = 0;
    if (!ReadFile(Handle(m), dati, DWORD(qMin<qsizetype>(n, 1 << 30)), &r, nullptr))
        return Ultimo();
    letti = qsizetype(r);
    return 0;
}

int Scrivi(Maniglia m, const char* dati, qsizetype n)
{
    while (n > 0) {
        DWORD w = 0;
        if (!WriteFile(Handle(m), dati, DWORD(qMin<qsizetype>(n, 1 << 30)), &w, nullptr))
            return Ultimo();
        if (w == 0)
            return EIO;
        dati += w;
        n -= qsizetype(w);
    }
    return 0;
}

int SuDisco(Maniglia m) { return FlushFileBuffers(Handle(m)) ? 0 : Ultimo(); }

int Chiudi(Maniglia m) { return CloseHandle(Handle(m)) ? 0 : Ultimo(); }

int Sostituisci(const QString& da, const QString& a)
{
    const std::wstring wda = Nativo(da), wa = Nativo(a);
    // A reader that has the file open without sharing its deletion (an editor,
    // the antivirus) holds the replacement back for a moment: look again a few times.
    for (int tentativo = 0;; ++tentativo) {
        if (MoveFileExW(wda.c_str(), wa.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD e = GetLastError();
        if ((e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION) || tentativo >= 50)
            return DaWindows(e);
        Sleep(20);
    }
}

std::optional<QByteArray> IdentitaFile(const QString& percorso)
{
    const HANDLE h = CreateFileW(Nativo(percorso).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION i{};
    const bool ok = GetFileInformationByHandle(h, &i);
    CloseHandle(h);
    if (!ok)
        return std::nullopt;
    const quint32 id[3] = {i.dwVolumeSerialNumber, i.nFileIndexHigh, i.nFileIndexLow};
    return QByteArray(reinterpret_cast<const char*>(id), sizeof id);
}

QString CartellaPacchetto()
{
    const QString programmi = Ambiente("ProgramW6432").isEmpty() ? Ambiente("ProgramFiles") : Ambiente("ProgramW6432");
    return programmi.isEmpty() ? QString() : QDir(programmi).filePath(QStringLiteral("Contamerce"));
}

QString CartellaDatiUtente()
{
    QString locale = Ambiente("LOCALAPPDATA");
    if (locale.isEmpty())
        locale = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return locale.isEmpty() ? QString() : QDir(locale).filePath(QStringLiteral("Contamerce"));
}

QString DescrizioneCartellaDatiUtente() { return QStringLiteral("%LOCALAPPDATA%\\Contamerce"); }

QString CartellaChiaveUtente() { return CartellaDatiUtente(); }

bool ProtezioneDelSistema() { return true; }

bool ClientSqlServerMicrosoft() { return true; }

std::optional<QByteArray> ProteggiPerUtente(const QByteArray& chiaro)
{
    const QByteArray entropia(EntropiaProtezione);
    DATA_BLOB in = Blob(chiaro), sale = Blob(entropia), out{};
    if (!CryptProtectData(&in, L"Contamerce", &sale, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray r(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return r;
}

std::optional<QByteArray> SproteggiPerUtente(const QByteArray& protetto)
{
    const QByteArray entropia(EntropiaProtezione);
    DATA_BLOB in = Blob(protetto), sale = Blob(entropia), out{};
    if (!CryptUnprotectData(&in, nullptr, &sale, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    QByteArray r(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return r;
}

void PreparaUscite()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

// Windows writes no core file of its own.
bool SenzaCoreDump() { return true; }

qint64 IdProcesso() { return qint64(GetCurrentProcessId()); }

bool ProcessoVivo(qint64 id)
{
    if (id <= 0)
        return false;
    const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(id));
    if (!h)
        return GetLastError() == ERROR_ACCESS_DENIED;   // there, but not ours to look at
    DWORD codice = 0;
    const bool vivo = GetExitCodeProcess(h, &codice) && codice == STILL_ACTIVE;
    CloseHandle(h);
    return vivo;
}

}   // namespace SistemaOperativo
