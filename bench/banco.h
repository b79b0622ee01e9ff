#pragma once
// The Piattaforma of the benchmarks: a folder of their own, nothing opened,
// discovery on 127.0.0.1 only.
#include "core/piattaforma.h"

#include <QDateTime>
#include <QStringList>

class PiattaformaBanco : public Piattaforma {
public:
    explicit PiattaformaBanco(QString cartella) : m_cartella(std::move(cartella)) {}
    QString CartellaProgramma() const override { return m_cartella; }
    QDateTime Adesso() const override { return adesso.isValid() ? adesso : QDateTime::currentDateTime(); }
    void ApriDocumento(const QString&) override {}
    void TerminaProcesso() override {}
    QStringList IndirizziRicercaPredefiniti() const override { return {QStringLiteral("127.0.0.1")}; }
    QString CartellaChiaveUtente() const override { return m_cartella; }

    QDateTime adesso;   // the clock stands still here when set

private:
    QString m_cartella;
};
