#pragma once
// The windows laid out in twips, as they were drawn: 15 twips to a pixel at
// scale 1, the whole layout and its fonts grown together where the screen
// has room.
#include <QRect>

class QWidget;

namespace Twips {

/// Pixels per fifteen twips: 1, or more where the screen has room for a
/// larger window (its fonts grow with it).
double Scala();
/// Set once by the main window, before it places its controls.
void ImpostaScala(double scala);
/// The scale for a screen whose free area is `libero`.
double ScalaPerArea(const QRect& libero);

/// Twips in pixels at the scale.
int Pixel(int twips);
/// A point size at the scale.
double Punti(double punti);

/// Geometry in twips of a control placed by Imposta, as last set; the pixel
/// geometry is this scaled and rounded.
QRect Geometria(const QWidget* controllo);
void Imposta(QWidget* controllo, const QRect& twips);

}   // namespace Twips
