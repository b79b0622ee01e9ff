/*
 * Paints a push button in two passes: the style draws an empty button, then the picture and the
 * wrapped caption go over it, one above the other.
 */
#include "ui/inventario/pulsante_immagine.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void PulsanteImmagine::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Only the option's copy is emptied: text() still gives the caption drawn below.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, opt);
    const QRect area = rect().adjusted(4, 4, -4, -4);
    QRect zonaTesto = area;
    int allineamento = Qt::AlignCenter;
    if (!m_icona.isNull()) {
        // Half the area's height, capped at 32: a height of 40 gives 20, leaving the rest to the
        // caption.
        const int lato = qMin(32, area.height() / 2);
        const QRect zonaIcona(area.left(), area.top() + 4, area.width(), lato);
        m_icona.paint(&p, zonaIcona, Qt::AlignCenter,
                      isEnabled() ? QIcon::Normal : QIcon::Disabled);
        zonaTesto.setTop(zonaIcona.bottom() + 4);
        allineamento = Qt::AlignHCenter | Qt::AlignTop;
    }
    p.drawItemText(zonaTesto, allineamento | Qt::TextWordWrap | Qt::TextShowMnemonic,
                   palette(), isEnabled(), text(), QPalette::ButtonText);
    // Comes last, so the picture and caption cannot cover it.
    if (hasFocus()) {
        QStyleOptionFocusRect fr;
        fr.initFrom(this);
        fr.rect = area;
        p.drawPrimitive(QStyle::PE_FrameFocusRect, fr);
    }
}
