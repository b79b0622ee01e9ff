#pragma once
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QProxyStyle>
#include <QRgb>

#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QStyleOption;

/// Drawings of the style made once and copied after (a line's check box, a
/// field's frame): the style paints them with gradients and antialiased
/// paths at every paint. The few pixels a drawing blends with what is below
/// (its rounded corners) are drawn on the colour found there, when all are of
/// one colour: the copy is then the drawing itself, to the pixel. Elsewhere
/// (a painter scaled, translucent, on no image) the drawing is done anew.
class DisegniCopiati {
public:
    /// Copies at `rect` of `p` what `disegna` paints in a rectangle of that
    /// size at (0, 0); `chiave` holds all else the drawing depends on. False
    /// when it must be drawn as it is.
    bool Copia(QPainter* p, const QRect& rect, const QByteArray& chiave,
               const std::function<void(QPainter*, const QRect&)>& disegna);

    /// The key of what the style reads of an option: its state, the colours of
    /// its palette as they are now and the font's resolution.
    static QByteArray Chiave(const QStyleOption& o);

private:
    struct Forma {
        bool copiabile = false;
        std::vector<QPoint> fusi;                     // pixels blended with what is below
        std::vector<std::pair<QRgb, QImage>> copie;   // drawn on each colour found there
    };
    QHash<QByteArray, Forma> m_forme;
};

/// The window's fields: their frame copied (DisegniCopiati), the rest as the
/// application's style paints it.
class StileCampi : public QProxyStyle {
public:
    /// Null when the application's style cannot be made again by its name.
    static StileCampi* Crea();

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opzione, QPainter* p,
                       const QWidget* widget) const override;

private:
    using QProxyStyle::QProxyStyle;
    mutable DisegniCopiati m_copie;
};
