#pragma once
// Short tones that answer a scan, made here (no sound files), on the
// default audio output. No output device is not an error: nothing sounds.
#include <QObject>
#include <QByteArray>
#include <functional>

class QAudioSink;
class QBuffer;

class Suoni : public QObject {
    Q_OBJECT
public:
    /// InAttesa: a count kept on the station, the database away.
    enum class Suono { Trovato,
                       Salvato,
                       NonTrovato,
                       Rifiutato,
                       InAttesa };

    explicit Suoni(QObject* parent = nullptr);
    ~Suoni() override;

    /// Suoni=0 in term.ini turns them off.
    bool attivi = true;
    /// Sees every sound asked for while they are on (tests).
    std::function<void(Suono)> SuSuono;

    /// Plays it at once, cutting short the one still playing.
    void Suona(Suono s);
    /// Looks for the output and opens it without a sound, so that the first
    /// one does not wait for that (a few milliseconds).
    void Prepara();

    /// 16-bit mono PCM at `Campionamento` Hz of the sound.
    static QByteArray Campioni(Suono s);
    static constexpr int Campionamento = 22050;

private:
    bool Uscita();   // made at the first need; false without a device

    QAudioSink* m_uscita = nullptr;
    QBuffer* m_buffer = nullptr;
    QByteArray m_dati;
    bool m_senzaUscita = false;   // looked for a device once and found none
};
