#pragma once
#include <QString>

/// Per-user protection of a stored secret: the system's own where it has one
/// (DPAPI on Windows), else a libsodium secret box with the key in a file only
/// the user can read, in `cartellaChiave`.
class Protezione {
public:
    explicit Protezione(QString cartellaChiave);
    /// The protected form: a prefix, then printable text. Empty stays empty.
    QString Proteggi(const QString& valore) const;
    /// A protected value unprotected; a plain value (no prefix) is returned as
    /// it is; a protected value that cannot be opened reads as "".
    QString Sproteggi(const QString& valore) const;
    static bool Protetto(const QString& valore);
    /// The prefix of what Proteggi makes on this platform.
    static QString PrefissoPiattaforma();
private:
    QString m_cartella;
};
