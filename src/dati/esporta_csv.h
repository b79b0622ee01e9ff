#pragma once
// The counted rows for a spreadsheet: CSV as an Italian spreadsheet opens it.
#include <QByteArray>
#include <QString>

struct RigheInventario;

namespace EsportaCsv {

/// UTF-8 with a BOM, ";" between fields, "," before decimals, CR LF: one
/// line per counted row (book, counted and difference quantities and their
/// values at purchase price), then the three totals.
QByteArray Testo(const RigheInventario& righe);

/// A text field: quoted when it holds ";", quotes or a line break; a text
/// that a spreadsheet would run as a formula (= + - @ first) gets a leading
/// apostrophe, so a product description can never compute anything.
QString CampoTesto(const QString& testo);
/// A number rounded to `decimali` decimals with ",", its zeros at the end
/// dropped down to `minimi` decimals (-1: all `decimali` kept).
QString CampoNumero(double valore, int decimali, int minimi = -1);
/// CampoNumero's text written at `uscita` (CampoNumeroMassimo bytes of room)
/// without a string: its length, or -1 for a value it leaves to CampoNumero
/// (not finite, 10^19 or more once scaled, over 8 decimals).
int ScriviCampoNumero(char* uscita, double valore, int decimali, int minimi = -1);
inline constexpr int CampoNumeroMassimo = 32;
/// A quantity as the database keeps it: 3 decimals at most, only those needed
/// (a difference of sums carries no rounding noise).
QString CampoQuantita(double valore);
/// A unit price: 2 decimals, up to the 4 of its column when it has them.
QString CampoPrezzo(double valore);

/// Writes `dati` whole or not at all (temporary file renamed into place);
/// throws Errore.
void ScriviFile(const QString& percorso, const QByteArray& dati);

}   // namespace EsportaCsv
