#include "ui/inventario/suoni.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <cmath>
#include <algorithm>
#include <vector>
#include <numbers>

namespace {

struct Nota {
    double hertz;   // 0 is a pause
    int ms;
};

void Aggiungi(QByteArray& pcm, const Nota& n)
{
    const int campioni = Suoni::Campionamento * n.ms / 1000;
    const int rampa = Suoni::Campionamento / 200;   // 5 ms in and out: no click
    for (int i = 0; i < campioni; ++i) {
        double v = 0;
        if (n.hertz > 0) {
            const double inviluppo = std::min({1.0, double(i) / rampa, double(campioni - i) / rampa});
            v = 0.35 * inviluppo * std::sin(2 * std::numbers::pi * n.hertz * i / Suoni::Campionamento);
        }
        const auto s = static_cast<qint16>(std::lround(v * 32767));
        pcm.append(static_cast<char>(s & 0xff));
        pcm.append(static_cast<char>((s >> 8) & 0xff));
    }
}

}   // namespace

Suoni::Suoni(QObject* parent) : QObject(parent) {}

Suoni::~Suoni()
{
    if (m_uscita)
        m_uscita->stop();
}

QByteArray Suoni::Campioni(Suono s)
{
    std::vector<Nota> note;
    switch (s) {
    case Suono::Trovato: note = {{1400, 60}}; break;                                           // one short high blip
    case Suono::Salvato: note = {{880, 70}, {0, 20}, {1320, 90}}; break;                       // rising pair
    case Suono::NonTrovato: note = {{300, 280}}; break;                                        // one long low tone
    case Suono::Rifiutato: note = {{520, 110}, {0, 40}, {260, 180}}; break;                    // falling pair
    case Suono::InAttesa: note = {{660, 50}, {0, 30}, {660, 50}, {0, 30}, {660, 50}}; break;   // three even blips
    }
    QByteArray pcm;
    for (const Nota& n : note)
        Aggiungi(pcm, n);
    return pcm;
}

bool Suoni::Uscita()
{
    if (m_senzaUscita)
        return false;
    if (!m_uscita) {
        const QAudioDevice uscita = QMediaDevices::defaultAudioOutput();
        QAudioFormat formato;
        formato.setSampleRate(Campionamento);
        formato.setChannelCount(1);
        formato.setSampleFormat(QAudioFormat::Int16);
        if (uscita.isNull() || !uscita.isFormatSupported(formato)) {
            m_senzaUscita = true;
            return false;
        }
        m_uscita = new QAudioSink(uscita, formato, this);
        m_buffer = new QBuffer(this);
    }
    return true;
}

void Suoni::Prepara()
{
    if (attivi)
        Uscita();
}

void Suoni::Suona(Suono s)
{
    if (!attivi)
        return;
    if (SuSuono)
        SuSuono(s);
    if (!Uscita())
        return;
    // Windows' sink fails when stopped without having started
    if (m_uscita->state() != QAudio::StoppedState)
        m_uscita->stop();
    m_buffer->close();
    m_dati = Campioni(s);
    m_buffer->setData(m_dati);
    m_buffer->open(QIODevice::ReadOnly);
    m_uscita->start(m_buffer);
    if (m_uscita->error() == QAudio::OpenError) {
        // an output that said yes to the format and then refused it (no sound
        // card behind it): the tones stay silent from now on
        m_uscita->deleteLater();
        m_uscita = nullptr;
        m_senzaUscita = true;
    }
}
