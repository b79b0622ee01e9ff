#pragma once
// A barcode scanner for the window tests: keys come in through the window
// system's path (the focus window, then its focused widget) whatever the
// program is doing at the moment, as a real scanner's do.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>

class LettoreProva : public QObject {
public:
    LettoreProva() = default;
    ~LettoreProva() override
    {
        if (m_filo.joinable())
            m_filo.join();
    }

    /// The key events of a text: a press and its release per character,
    /// "\n" for Enter; `tastierino` marks them as keys of the numeric keypad.
    static QList<QKeyEvent*> Tasti(const QString& testo, bool tastierino = false)
    {
        QList<QKeyEvent*> tasti;
        const Qt::KeyboardModifiers m = tastierino ? Qt::KeypadModifier : Qt::NoModifier;
        for (const QChar c : testo) {
            int tasto;
            QString t(c);
            if (c == QLatin1Char('\n')) {
                tasto = Qt::Key_Return;
                t = QStringLiteral("\r");
            } else if (c.isDigit()) {
                tasto = Qt::Key_0 + c.digitValue();
            } else if (c == QLatin1Char(',')) {
                tasto = Qt::Key_Comma;
            } else if (c == QLatin1Char('.')) {
                tasto = Qt::Key_Period;
            } else {
                tasto = c.toUpper().unicode();
            }
            tasti << new QKeyEvent(QEvent::KeyPress, tasto, m, t)
                  << new QKeyEvent(QEvent::KeyRelease, tasto, m, t);
        }
        return tasti;
    }

    /// Every key of `testo` queued at once, before the window has seen any:
    /// the harshest a scanner can be.
    void TuttoInsieme(const QString& testo, bool tastierino = false)
    {
        for (QKeyEvent* e : Tasti(testo, tastierino))
            QCoreApplication::postEvent(this, e);
    }

    /// The keys of `testo` from a thread of their own, one character every
    /// `intervalloMs`, while the window does what it does.
    void AllaVelocita(const QString& testo, int intervalloMs = 1)
    {
        m_finito = false;
        // made here: an event made in another thread would make its input
        // device there
        QList<QKeyEvent*> tasti = Tasti(testo);
        m_filo = std::thread([this, tasti, intervalloMs] {
            const auto passo = std::chrono::milliseconds(intervalloMs);
            auto quando = std::chrono::steady_clock::now();
            for (qsizetype i = 0; i + 1 < tasti.size(); i += 2) {
                QCoreApplication::postEvent(this, tasti[i]);
                QCoreApplication::postEvent(this, tasti[i + 1]);
                quando += passo;
                std::this_thread::sleep_until(quando);
            }
            m_finito = true;
        });
    }

    bool Finito() const { return m_finito; }
    int Consegnati() const { return m_consegnati; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return QObject::event(e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (QWindow* w = QGuiApplication::focusWindow()) {
            QKeyEvent copia(k->type(), k->key(), k->modifiers(), k->text());
            QCoreApplication::sendEvent(w, &copia);
        }
        ++m_consegnati;
        return true;
    }

private:
    std::thread m_filo;
    std::atomic<bool> m_finito{true};
    int m_consegnati = 0;
};
