/*
 * Helpers for entry fields: two classify a key press without changing anything, the third marks a
 * field and selects its text, so that the next character typed replaces it.
 */
#include "ui/comune/campi.h"

#include <QColor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

bool TastoDecimaleTastierino(const QKeyEvent& tasto)
{
    // KP_Decimal comes as Key_Period, KP_Separator as Key_Comma, by layout
    return tasto.modifiers().testFlag(Qt::KeypadModifier)
        && (tasto.key() == Qt::Key_Period || tasto.key() == Qt::Key_Comma);
}

bool TastoInvio(int tasto) { return tasto == Qt::Key_Return || tasto == Qt::Key_Enter; }

void EvidenziaCampo(QLineEdit* campo)
{
    if (!campo)
        return;
    // Only the Base role changes; the field's other palette colours stay.
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, QColor(255, 128, 0));
    campo->setPalette(p);
    campo->setCursorPosition(0);
    campo->setSelection(0, int(campo->text().size()));
}
