#pragma once
// The Piattaforma of the benchmarks: a folder of their own, nothing opened,
// discovery on 127.0.0.1 only; the lookup of a window's controls; message
// boxes answered.
#include "core/piattaforma.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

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

/// A control of a window by its objectName, looked up once per window, out of
/// the loops that are timed; without it the benchmark cannot go on.
template <class T>
T* Controllo(QObject* finestra, const char* nome)
{
    T* c = finestra->findChild<T*>(QString::fromLatin1(nome));
    if (!c) {
        std::fprintf(stderr, "controllo %s non trovato\n", nome);
        std::exit(1);
    }
    return c;
}

/// Accepts every message box (an export's closing message) as soon as it is
/// up, for as long as it lives.
class AccettaMessaggi {
public:
    AccettaMessaggi()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->accept();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};
