// The operating system's part on Linux and the other POSIX systems.
#include "core/sistema_operativo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace SistemaOperativo {

namespace {
int Fd(Maniglia m) { return int(m); }
}   // namespace

// Returns 0 or an errno value; `m` and `creato` are set only on success. A given `temporaneo` is
// opened and emptied if it exists, while an empty one asks for a new unique name.
int CreaTemporaneo(const QString& percorso, const QString& temporaneo, Maniglia& m, QString& creato)
{
    int fd = -1;
    QByteArray nome;
    if (!temporaneo.isEmpty()) {
        nome = QFile::encodeName(temporaneo);
        do {
            fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
    } else {
        const QFileInfo info(percorso);
        // The name sits in the target's own folder because rename() cannot cross file systems: for
        // /dati/a.ini the template is /dati/.a.ini.XXXXXX.
        nome = QFile::encodeName(
            QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
        do {
            // mkostemp writes the name it chose over the X's in `nome`, so `creato` is decoded
            // from that buffer afterwards.
            fd = ::mkostemp(nome.data(), O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        return errno;
    // The rights of the file it replaces, else those a new file gets.
    mode_t modo = 0;
    struct stat st {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) == 0) {
        // The mask drops the file type and keeps the permission bits: 0100640 becomes 0640.
        modo = st.st_mode & 07777;
    } else {
        // umask() can be read only by setting it, so the old mask is put back at once. With 022
        // the mode is 0666 & ~022 = 0644, where mkostemp alone would leave 0600.
        const mode_t maschera = ::umask(0);
        ::umask(maschera);
        modo = 0666 & ~maschera;
    }
    ::fchmod(fd, modo);
    m = fd;
    creato = QFile::decodeName(nome);
    return 0;
}

int ApriLettura(const QString& percorso, Maniglia& m)
{
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(percorso).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    m = fd;
    return 0;
}

// One successful read may give fewer than `n` bytes; with `n` above zero, `letti` at 0 means the
// end of the file.
int Leggi(Maniglia m, char* dati, qsizetype n, qsizetype& letti)
{
    for (;;) {
        const ssize_t r = ::read(Fd(m), dati, size_t(n));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return errno;
        letti = qsizetype(r);
        return 0;
    }
}

int Scrivi(Maniglia m, const char* dati, qsizetype n)
{
    // write() may take only part of the data, so the loop moves on by what was written: 10 bytes
    // with 4 taken leave 6.
    while (n > 0) {
        const ssize_t w = ::write(Fd(m), dati, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        dati += w;
        n -= qsizetype(w);
    }
    return 0;
}

int SuDisco(Maniglia m) { return ::fsync(Fd(m)) == 0 ? 0 : errno; }

int Chiudi(Maniglia m) { return ::close(Fd(m)) == 0 ? 0 : errno; }

int Sostituisci(const QString& da, const QString& a)
{
    return ::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0 ? 0 : errno;
}

// Device and inode together name a file, whatever path leads to it: stat() follows symbolic links,
// so a link and its target give equal bytes.
std::optional<QByteArray> IdentitaFile(const QString& percorso)
{
    struct stat st {};
    if (::stat(QFile::encodeName(percorso).constData(), &st) != 0)
        return std::nullopt;
    const quint64 id[2] = {quint64(st.st_dev), quint64(st.st_ino)};
    return QByteArray(reinterpret_cast<const char*>(id), sizeof id);
}

QString CartellaPacchetto() { return QStringLiteral(CONTAMERCE_CARTELLA_PACCHETTO); }

QString CartellaDatiUtente()
{
    const QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return dati.isEmpty() ? QString() : QDir(dati).filePath(QStringLiteral("contamerce"));
}

QString DescrizioneCartellaDatiUtente() { return QStringLiteral("$XDG_DATA_HOME/contamerce\n                       (~/.local/share/contamerce)"); }

QString CartellaChiaveUtente()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("contamerce"));
}

// False goes with the two functions below, which return no value here.
bool ProtezioneDelSistema() { return false; }

bool ClientSqlServerMicrosoft() { return false; }

std::optional<QByteArray> ProteggiPerUtente(const QByteArray&) { return std::nullopt; }

std::optional<QByteArray> SproteggiPerUtente(const QByteArray&) { return std::nullopt; }

void PreparaUscite() {}

bool SenzaCoreDump()
{
    const rlimit nessuno{0, 0};
    bool ok = ::setrlimit(RLIMIT_CORE, &nessuno) == 0;
#if defined(__linux__)
    // also what a core handler (systemd-coredump, apport) would collect
    ok = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && ok;
#endif
    return ok;
}

qint64 IdProcesso() { return qint64(::getpid()); }

// Signal 0 delivers nothing and only checks that the process exists. The test on `id` comes first
// because kill() takes zero and negative numbers as groups of processes.
bool ProcessoVivo(qint64 id)
{
    // EPERM: there, but another user's
    return id > 0 && (::kill(pid_t(id), 0) == 0 || errno != ESRCH);
}

}   // namespace SistemaOperativo
