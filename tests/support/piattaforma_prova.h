#pragma once
// A Piattaforma over a temporary folder, in a header of its own: only the tests
// that make one see core/piattaforma.h (a test that needs only the folder makes
// a CartellaProva).
#include "core/piattaforma.h"
#include "support/cartella_prova.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class PiattaformaProva : public Piattaforma {
public:
    QString CartellaProgramma() const override { return m_cartella.CartellaProgramma(); }
    QDateTime Adesso() const override { return adesso; }
    void ApriDocumento(const QString& percorso) override { documentiAperti << percorso; }
    void TerminaProcesso() override { ++terminazioni; }
    QStringList IndirizziRicercaPredefiniti() const override { return indirizziPredefiniti; }
    QString CartellaChiaveUtente() const override { return m_chiave.path(); }

    QString Percorso(const QString& nome) const { return m_cartella.Percorso(nome); }
    /// Raw bytes of a file of the program's folder ("" when missing).
    QByteArray Leggi(const QString& nome) const { return m_cartella.Leggi(nome); }

    QDateTime adesso{QDate(2024, 12, 17), QTime(9, 5, 3)};
    QStringList documentiAperti;
    int terminazioni = 0;
    QStringList indirizziPredefiniti{QStringLiteral("127.0.0.1")};

private:
    CartellaProva m_cartella;
    QTemporaryDir m_chiave;
};
