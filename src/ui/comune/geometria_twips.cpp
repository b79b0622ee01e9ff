#include "ui/comune/geometria_twips.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const char* const ProprietaTwips = "contamerceTwips";

double g_scala = 1.0;

}   // namespace

namespace Twips {

double Scala() { return g_scala; }

void ImpostaScala(double scala) { g_scala = scala; }

double ScalaPerArea(const QRect& libero)
{
    // The client area as large as the screen takes it, whole: 1016 x 559
    // pixels at 1, in steps of 5%, never smaller, at most twice. The frame,
    // menu, filter bar and status line take about 20 x 150 around it.
    const double s = std::min((libero.width() - 20) / 1016.0, (libero.height() - 150) / 559.0);
    return std::clamp(std::floor(s * 20) / 20, 1.0, 2.0);
}

int Pixel(int twips) { return int(std::lround(twips * g_scala / 15.0)); }

double Punti(double punti) { return punti * g_scala; }

QRect Geometria(const QWidget* controllo)
{
    return controllo ? controllo->property(ProprietaTwips).toRect() : QRect();
}

void Imposta(QWidget* controllo, const QRect& twips)
{
    controllo->setProperty(ProprietaTwips, twips);
    controllo->setGeometry(Pixel(twips.x()), Pixel(twips.y()), Pixel(twips.width()),
                           Pixel(twips.height()));
}

}   // namespace Twips
