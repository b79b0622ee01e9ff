#pragma once
#include <QString>

class Piattaforma;
class SegnalatoreErrori;

// The line scramble of term.ini; see parametri.cpp for the choice of K.
QString CodificaRiga(const QString& riga);
QString DecodificaRiga(const QString& riga);

/// The station's settings: the keys of term.ini in the program's folder, one
/// line each, the connection string and its password protected for this user.
/// A file that cannot be read or written goes to the error reporter: the key
/// read is then empty, the write false.
class Parametri {
public:
    Parametri(Piattaforma& piattaforma, SegnalatoreErrori& segnalatore)
        : m_piattaforma(piattaforma), m_segnalatore(segnalatore)
    {
    }
    /// The value of `chiave` (letter case and surrounding spaces aside); ""
    /// when term.ini does not hold it.
    QString Leggi(const QString& chiave);
    /// Replaces every line of `chiave`, or adds one at the end; the file is
    /// never left half written.
    bool Scrivi(const QString& chiave, const QString& valore);
    /// How long Scrivi waits for another writer of term.ini before it
    /// reports that it could not write.
    int AttesaBloccoMs = 5000;

private:
    Piattaforma& m_piattaforma;
    SegnalatoreErrori& m_segnalatore;
};
