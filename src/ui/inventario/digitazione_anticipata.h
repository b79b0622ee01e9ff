#pragma once
// The type-ahead of the main window: keys typed while a save, a search or a
// reload is at work wait, and reach the window afterwards.
#include <QEvent>
#include <QObject>
#include <QString>

#include <deque>

class QWidget;

/// Holds the keys that reach `finestra` while work runs (Lavoro). They wait,
/// in their order, and once the last Lavoro is over they reach the field that
/// has the focus then: the one they would have reached had the work been
/// instant (after a save, txtCodice). Fed by the window's preview of the
/// application's events (eventFilter).
class DigitazioneAnticipata : public QObject {
    Q_OBJECT
public:
    explicit DigitazioneAnticipata(QWidget* finestra);

    /// Held for the length of a save, a search or a reload.
    class Lavoro {
    public:
        explicit Lavoro(DigitazioneAnticipata& d) : m_d(d) { m_d.Inizio(); }
        ~Lavoro() { m_d.Fine(); }
        Lavoro(const Lavoro&) = delete;
        Lavoro& operator=(const Lavoro&) = delete;

    private:
        DigitazioneAnticipata& m_d;
    };
    void Inizio() { ++m_lavori; }
    void Fine();
    bool InCorso() const { return m_lavori > 0; }
    /// Keys waiting for the work to end (or for their turn).
    int InAttesa() const { return int(m_tasti.size()); }
    /// Drops the keys waiting: a save or search that failed on a busy or lost
    /// database keeps the window as it was, and its message comes first.
    void Scarta();

    /// True when the key event `evento` of `oggetto` is held back.
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    struct Tasto {
        QEvent::Type tipo;
        int tasto;
        Qt::KeyboardModifiers modificatori;
        quint32 scanCode, virtualKey, modificatoriNativi;
        QString testo;
        bool ripetuto;
        int conteggio;
    };
    void Consegna();
    void PianificaConsegna();

    QWidget* m_finestra;
    int m_lavori = 0;
    std::deque<Tasto> m_tasti;
    bool m_consegnaInCorso = false;
    bool m_consegnaPianificata = false;
    const QEvent* m_consegnato = nullptr;   // the key being delivered goes through
};
