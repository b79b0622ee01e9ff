#pragma once
// A Piattaforma over a temporary folder, in a header of its own: only the tests
// that make one see core/piattaforma.h.
#include "core/piattaforma.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PiattaformaProva : public Piattaforma {
public:
    PiattaformaProva();
    QString CartellaProgramma() const override { return m_cartella.path(); }
    QDateTime Adesso() const override { return adesso; }
    void ApriDocumento(const QString& percorso) override { documentiAperti << percorso; }
    void TerminaProcesso() override { ++terminazioni; }
    QStringList IndirizziRicercaPredefiniti() const override { return indirizziPredefiniti; }
    QString CartellaChiaveUtente() const override { return m_chiave.path(); }

    QString Percorso(const QString& nome) const { return m_cartella.filePath(nome); }
    /// Raw bytes of a file of the program's folder ("" when missing).
    QByteArray Leggi(const QString& nome) const;

    QDateTime adesso{QDate(2024, 12, 17), QTime(9, 5, 3)};
    QStringList documentiAperti;
    int terminazioni = 0;
    QStringList indirizziPredefiniti{QStringLiteral("127.0.0.1")};

private:
    QTemporaryDir m_cartella;
    QTemporaryDir m_chiave;
};
