/*
 * Paints a style drawing by copying an image made earlier, when the painter's target and the
 * pixels below allow it, and otherwise leaves the painting to the caller. Copia finds a shape by
 * its key, learns once which of its pixels are not opaque, then picks or makes the copy that suits
 * the colour under those pixels. StileCampi sends the frames of line edits through it and falls
 * back to the ordinary style painting whenever Copia returns false.
 */
#include "ui/inventario/disegni_copiati.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QIODevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

bool DisegniCopiati::Copia(QPainter* p, const QRect& rect, const QByteArray& chiave,
                           const std::function<void(QPainter*, const QRect&)>& disegna)
{
    const QTransform t = p->deviceTransform();
    const QPaintEngine* motore = p->paintEngine();
    const QPaintDevice* d = motore ? motore->paintDevice() : nullptr;
    if (rect.isEmpty() || !d || d->devType() != QInternal::Image || t.type() > QTransform::TxTranslate
        || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()) || p->opacity() != 1.0
        || p->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QImage& schermo = *static_cast<const QImage*>(d);
    const QRect dove = rect.translated(qRound(t.dx()), qRound(t.dy()));
    if ((schermo.format() != QImage::Format_RGB32 && schermo.format() != QImage::Format_ARGB32_Premultiplied)
        || schermo.devicePixelRatio() != 1.0 || !schermo.rect().contains(dove))
        return false;

    const QImage::Format formato = schermo.format();
    // Pixel positions and copies fit one size and one image format, so both join the caller's key.
    QByteArray k = chiave;
    {
        QDataStream s(&k, QIODevice::WriteOnly | QIODevice::Append);
        s << rect.size() << int(formato);
    }
    auto i = m_forme.find(k);
    if (i == m_forme.end()) {
        if (m_forme.size() >= 64)
            m_forme.clear();
        // drawn on nothing, the pixels not left opaque depend on what is below
        Forma f;
        QImage vuota(rect.size(), QImage::Format_ARGB32_Premultiplied);
        vuota.fill(Qt::transparent);
        {
            QPainter q(&vuota);
            disegna(&q, QRect(QPoint(0, 0), rect.size()));
        }
        for (int y = 0; y < vuota.height(); ++y) {
            const QRgb* r = reinterpret_cast<const QRgb*>(vuota.constScanLine(y));
            for (int x = 0; x < vuota.width(); ++x)
                if (qAlpha(r[x]) != 255)
                    f.fusi.emplace_back(x, y);
        }
        // A shape with more blended pixels is stored too, so that later calls return false without
        // the trial drawing.
        f.copiabile = f.fusi.size() <= 64;
        i = m_forme.insert(k, std::move(f));
    }
    Forma& f = *i;
    if (!f.copiabile)
        return false;
    // With no blended pixels this value stays and one copy serves every background. Otherwise the
    // pixels below must be opaque and equal: three of 0xffffffff and one of 0xfff0f0f0 return
    // false.
    QRgb sotto = 0xff000000;
    for (size_t n = 0; n < f.fusi.size(); ++n) {
        const QRgb c = schermo.pixel(dove.topLeft() + f.fusi[n]);
        if (qAlpha(c) != 255 || (n > 0 && c != sotto))
            return false;
        sotto = c;
    }
    auto j = std::find_if(f.copie.begin(), f.copie.end(), [&](const auto& c) { return c.first == sotto; });
    if (j == f.copie.end()) {
        // A ninth background colour is drawn directly; the eight copies already held stay.
        if (f.copie.size() >= 8)
            return false;
        QImage copia(rect.size(), formato);
        copia.fill(QColor::fromRgba(sotto));
        {
            QPainter q(&copia);
            disegna(&q, QRect(QPoint(0, 0), rect.size()));
        }
        // The insertion may move the vector's storage, so j is taken again from its result.
        j = f.copie.emplace(f.copie.end(), sotto, std::move(copia));
    }
    // The painter adds its own translation, hence rect here and not dove, which already includes
    // it.
    p->drawImage(rect.topLeft(), j->second);
    return true;
}

QByteArray DisegniCopiati::Chiave(const QStyleOption& o)
{
    QByteArray k;
    QDataStream s(&k, QIODevice::WriteOnly);
    s << uint(o.state) << o.fontMetrics.fontDpi() << int(o.direction) << int(o.palette.currentColorGroup());
    for (int r = 0; r < QPalette::NColorRoles; ++r)
        s << o.palette.color(QPalette::ColorRole(r)).rgba();
    return k;
}

StileCampi* StileCampi::Crea()
{
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return nullptr;
    // The proxy takes ownership of its base style, so it gets a new instance and not the one the
    // application is using.
    return new StileCampi(base);
}

void StileCampi::drawPrimitive(PrimitiveElement elemento, const QStyleOption* opzione, QPainter* p,
                               const QWidget* widget) const
{
    // a field inside a combo or spin box is drawn by its owner
    const QWidget* padre = widget ? widget->parentWidget() : nullptr;
    const auto* campo = qstyleoption_cast<const QStyleOptionFrame*>(opzione);
    if (elemento == PE_PanelLineEdit && campo && widget && !qobject_cast<const QComboBox*>(padre)
        && !qobject_cast<const QAbstractSpinBox*>(padre)) {
        QByteArray k = DisegniCopiati::Chiave(*opzione);
        {
            QDataStream s(&k, QIODevice::WriteOnly | QIODevice::Append);
            // Chiave covers only the general option; without these, frames of line width 1 and 2
            // would share a copy.
            s << campo->lineWidth << campo->midLineWidth << uint(campo->features) << int(campo->frameShape);
        }
        const bool copiato = m_copie.Copia(p, opzione->rect, k, [&](QPainter* q, const QRect& r) {
            // The drawing may go to an image at (0, 0), so a copy of the option carries that
            // rectangle in place of the widget's.
            QStyleOptionFrame qui(*campo);
            qui.rect = r;
            QProxyStyle::drawPrimitive(elemento, &qui, q, widget);
        });
        if (copiato)
            return;
    }
    QProxyStyle::drawPrimitive(elemento, opzione, p, widget);
}
