#pragma once
#include <QString>
#include <QVariant>
#include <optional>

// The program's only number forms, Italian convention ("," before the
// decimals, "." between thousands).

/// Display form for money and totals: grouped thousands, exactly `decimali`
/// decimals, halves to even on the decimal digits of the text. A QLineEdit*
/// inside the variant is not accepted: callers pass its text. Throws Errore
/// (NumeroErrore::Conversione) for a text that is not a number.
QString FormattaNumero(const QVariant& valore, int decimali);
/// The number FormattaNumero writes, rounded as it rounds (0 for what it
/// writes as zero): what a field in that form is read back as. Throws as it does.
double ValoreFormattato(const QVariant& valore, int decimali);

/// Default number text: decimal comma, no grouping, only the decimals needed,
/// 15 significant digits (12,5; 3; -0,25).
QString TestoNumero(double valore);
/// The number TestoNumero writes: `valore` to 15 significant digits.
double ValoreTestoNumero(double valore);
/// The same for a variant: Null gives "", a text is returned as it is.
QString TestoValore(const QVariant& valore);

/// Leading-number reading: blanks skipped wherever they stand, digits with at
/// most one "." as decimal point and an optional exponent, stops at the first
/// character that cannot continue the number; 0 when there is none.
double NumeroIniziale(const QString& testo);

/// Strict reading of a number typed by the operator: optional sign, "." only
/// between groups of three digits, "," before the decimals. "1.000" is one
/// thousand, "1.5" and "0.750" are not numbers (a first group never starts
/// with 0). Blanks at the ends are ignored.
std::optional<double> LeggiNumero(const QString& testo);
