#include "ui/inventario/digitazione_anticipata.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

DigitazioneAnticipata::DigitazioneAnticipata(QWidget* finestra) : QObject(finestra), m_finestra(finestra) {}

void DigitazioneAnticipata::Fine()
{
    if (--m_lavori > 0 || m_tasti.empty() || m_consegnaInCorso || m_consegnaPianificata)
        return;
    // Delivered from the event loop, not from inside the handler that did the
    // work; keys that come in before then queue up behind.
    PianificaConsegna();
}

void DigitazioneAnticipata::PianificaConsegna()
{
    m_consegnaPianificata = true;
    QMetaObject::invokeMethod(this, &DigitazioneAnticipata::Consegna, Qt::QueuedConnection);
}

void DigitazioneAnticipata::Scarta()
{
    // keys still in the window system's queue join the others first
    if (m_lavori > 0)
        QCoreApplication::processEvents();
    m_tasti.clear();
}

bool DigitazioneAnticipata::eventFilter(QObject* oggetto, QEvent* evento)
{
    if ((evento->type() != QEvent::KeyPress && evento->type() != QEvent::KeyRelease) || !oggetto->isWidgetType())
        return false;
    if (evento == m_consegnato || (m_lavori == 0 && m_tasti.empty()))
        return false;
    auto* w = static_cast<QWidget*>(oggetto);
    if (w->window() != m_finestra)
        return false;   // a message box up meanwhile takes its own keys
    // Only at its first receiver: a key the field ignores travels on to the
    // parents, and the work it started may be over by then.
    QWidget* fuoco = QApplication::focusWidget();
    if (fuoco ? w != fuoco : w != m_finestra)
        return false;
    const auto* k = static_cast<QKeyEvent*>(evento);
    m_tasti.push_back({k->type(), k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                       k->nativeModifiers(), k->text(), k->isAutoRepeat(), k->count()});
    if (m_lavori == 0 && !m_consegnaInCorso && !m_consegnaPianificata)
        PianificaConsegna();
    return true;
}

void DigitazioneAnticipata::Consegna()
{
    m_consegnaPianificata = false;
    if (m_consegnaInCorso)
        return;
    m_consegnaInCorso = true;
    // One at a time: a key that starts a save or a search (an Enter) is done
    // with it before the next goes; work that goes on after its handler
    // returns stops the delivery until it ends.
    while (m_lavori == 0 && !m_tasti.empty()) {
        const Tasto t = m_tasti.front();
        m_tasti.pop_front();
        QWidget* destinazione = m_finestra->focusWidget();
        if (!destinazione)
            destinazione = m_finestra;
        QKeyEvent e(t.tipo, t.tasto, t.modificatori, t.scanCode, t.virtualKey, t.modificatoriNativi, t.testo,
                    t.ripetuto, static_cast<quint16>(t.conteggio));
        const QEvent* prima = m_consegnato;
        m_consegnato = &e;
        QCoreApplication::sendEvent(destinazione, &e);
        m_consegnato = prima;
    }
    m_consegnaInCorso = false;
}
