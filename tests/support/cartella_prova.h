#pragma once
// A temporary folder for the files of a test (its SQLite database, a log): what
// a test needs of the program's folder when it needs no Piattaforma.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class CartellaProva {
public:
    CartellaProva();
    QString CartellaProgramma() const { return m_cartella.path(); }
    QString Percorso(const QString& nome) const { return m_cartella.filePath(nome); }
    /// Raw bytes of a file of the folder ("" when missing).
    QByteArray Leggi(const QString& nome) const;

private:
    QTemporaryDir m_cartella;
};
