#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

/// Everything outside the process: tests replace it with their own.
class Piattaforma {
public:
    virtual ~Piattaforma() = default;
    /// The folder that holds the program and every file it reads or writes.
    virtual QString CartellaProgramma() const = 0;
    /// The current local date and time.
    virtual QDateTime Adesso() const = 0;
    /// Opens a document with the desktop's default program; the result is not used.
    virtual void ApriDocumento(const QString& percorso) = 0;
    /// Ends the process (the error dialog's button).
    virtual void TerminaProcesso() = 0;
    /// Addresses that server discovery asks when term.ini names none:
    /// the broadcast addresses of the machine's own networks.
    virtual QStringList IndirizziRicercaPredefiniti() const = 0;
    /// Folder of the per-user key that protects stored passwords.
    virtual QString CartellaChiaveUtente() const = 0;

    /// A file of the program's folder.
    QString PercorsoFile(const QString& nome) const;
};

/// No core file of this process: the connection string it holds, password
/// and all, must not land on a disk when the program crashes or is killed
/// with SIGABRT (on Linux: not dumpable, core size limit 0). Called first
/// thing by main. False when the system refused.
bool SenzaCoreDump();

/// The program's folder a station starts with, or why there is none.
struct SceltaCartella {
    QString cartella;
    QString errore;   ///< in the program's words; set when cartella is empty
};

/// The folder rule: richiesta (--cartella) when given, and it must exist; else the
/// executable's folder when this user can write there (a copied folder) and it is not
/// cartellaPacchetto, where the installed package keeps its programs; else cartellaDati,
/// made when missing.
SceltaCartella ScegliCartellaProgramma(const QString& richiesta, const QString& cartellaEseguibile,
                                       const QString& cartellaPacchetto, const QString& cartellaDati);
