#pragma once
// The number fields' helpers shared by the windows.

class QKeyEvent;
class QLineEdit;

/// The numeric keypad's decimal key, whatever the layout makes of it: the
/// fields that take a decimal type "," for it.
bool TastoDecimaleTastierino(const QKeyEvent& tasto);

/// Enter, of the main keys or of the keypad.
bool TastoInvio(int tasto);

/// Colours marking the field being typed into.
void EvidenziaCampo(QLineEdit* campo);
