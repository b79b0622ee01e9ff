/*
 * Shows a connection's state as the colour and text of a label, fed by the CambioStato signal, and
 * turns a mouse release on the label into Cliccato. The text is also the only record of the state:
 * Ok() reads it back, so its string must stay the one Imposta writes.
 */
#include "ui/inventario/indicatore_collegamento.h"

#include "lavori/connessione_principale.h"

#include <QEvent>

IndicatoreCollegamento::IndicatoreCollegamento(ConnessionePrincipale& principale, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("lblTest1"));
    // Without this the label would not fill its own background, and the Window colours set below
    // could stay invisible.
    setAutoFillBackground(true);
    setAlignment(Qt::AlignCenter);
    setToolTip(QStringLiteral("Click per Avviare il TEST"));
    setCursor(Qt::PointingHandCursor);
    InAttesa();
    // the click is seen ahead of the label's own handling, enabled or not
    installEventFilter(this);
    connect(&principale, &ConnessionePrincipale::CambioStato, this, &IndicatoreCollegamento::Imposta);
}

void IndicatoreCollegamento::InAttesa()
{
    // Until the first test has answered the state is not known: neither
    // "OK" nor "NO".
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setText(QStringLiteral("..."));
}

void IndicatoreCollegamento::Imposta(bool ok)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, ok ? QColor(0, 255, 0) : QColor(255, 0, 0));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setText(ok ? QStringLiteral("OK") : QStringLiteral("NO"));
}

bool IndicatoreCollegamento::Ok() const { return text() == QLatin1String("OK"); }

bool IndicatoreCollegamento::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == this && evento->type() == QEvent::MouseButtonRelease)
        Q_EMIT Cliccato();
    // The release is passed on, not swallowed, so the label still handles it.
    return QLabel::eventFilter(oggetto, evento);
}
