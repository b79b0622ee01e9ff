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
/// A number with "," and `decimali` fixed decimals, or as few as needed (-1).
QString CampoNumero(double valore, int decimali = -1);

/// Writes `dati` whole or not at all (temporary file renamed into place);
/// throws Errore.
void ScriviFile(const QString& percorso, const QByteArray& dati);

} // namespace EsportaCsv
