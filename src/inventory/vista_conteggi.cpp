#include "inventory/vista_conteggi.h"

#include <QEvent>
#include <QHeaderView>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

/// The key of a cell's text as laid out: what the layout depends on.
struct ChiaveTesto {
    QString testo;
    QFont font;
    int larghezza;
    Qt::Alignment allineamento;
    Qt::LayoutDirection direzione;
    Qt::TextElideMode elisione;
    bool operator==(const ChiaveTesto& o) const
    {
        return larghezza == o.larghezza && allineamento == o.allineamento && direzione == o.direzione
               && elisione == o.elisione && testo == o.testo && font == o.font;
    }
};

struct HashTesto {
    size_t operator()(const ChiaveTesto& k) const
    {
        return qHashMulti(0, k.testo, k.larghezza, int(k.allineamento), int(k.direzione));
    }
};

/// A cell's text laid out once, elided as the style elides it when wider than
/// its room. Over more lines the style lays it out at every paint.
struct TestoComposto {
    std::unique_ptr<QTextLayout> layout;
    QSize ingombro;   // its bounding rectangle, rounded as the style rounds it
    bool diretto = false;
};

/// What a check box's drawing depends on: its size, state, the colours the
/// style takes from the palette and the font's resolution.
struct ChiaveSpunta {
    QSize dimensione;
    uint stato;
    qreal dpi;
    QImage::Format formato;
    std::array<QRgb, 5> colori;
    bool operator==(const ChiaveSpunta& o) const
    {
        return dimensione == o.dimensione && stato == o.stato && dpi == o.dpi && formato == o.formato
               && colori == o.colori;
    }
};

/// A check box's drawing: the pixels it blends with what is below, and its
/// copies drawn on each colour found there.
struct FormaSpunta {
    bool copiabile = false;
    std::vector<QPoint> fusi;
    std::vector<std::pair<QRgb, QImage>> copie;
};

struct HashSpunta {
    size_t operator()(const ChiaveSpunta& k) const
    {
        return qHashMulti(0, k.dimensione.width(), k.dimensione.height(), k.stato, k.colori[3], k.colori[0]);
    }
};

} // namespace

/// A table fills a selected line under its cells; a list view leaves the
/// whole background to the delegate, which paints the selection only while
/// the list has the focus (see DelegatoLista): the saved line keeps its colours.
///
/// The common style lays a cell's text out five times at every paint (three
/// times to place the check box and the text, which do not depend on it in a
/// table, once to elide it and once to draw it). Here the rectangles are
/// asked without the text, and a text of one line is laid out once and kept,
/// then drawn by the same calls at the same place: the same pixels.
class StileLista : public QProxyStyle {
public:
    bool testiInMemoria = true;

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opzione, QPainter* p,
                       const QWidget* widget) const override
    {
        const auto* riga = qstyleoption_cast<const QStyleOptionViewItem*>(opzione);
        if (elemento == PE_PanelItemViewRow && riga && (riga->state & State_Selected)) {
            QStyleOptionViewItem senza(*riga);
            senza.state &= ~State_Selected;
            QProxyStyle::drawPrimitive(elemento, &senza, p, widget);
            return;
        }
        if (elemento == PE_IndicatorItemViewItemCheck && riga && testiInMemoria && Spunta(*riga, p, widget))
            return;
        QProxyStyle::drawPrimitive(elemento, opzione, p, widget);
    }

    QRect subElementRect(SubElement elemento, const QStyleOption* opzione, const QWidget* widget) const override
    {
        const auto* cella = qstyleoption_cast<const QStyleOptionViewItem*>(opzione);
        if (cella && (elemento == SE_ItemViewItemCheckIndicator || elemento == SE_ItemViewItemDecoration
                      || elemento == SE_ItemViewItemText)
            && RettangoliSenzaTesto(*cella)) {
            QStyleOptionViewItem senza(*cella);
            senza.text.clear();
            return QProxyStyle::subElementRect(elemento, &senza, widget);
        }
        return QProxyStyle::subElementRect(elemento, opzione, widget);
    }

    void drawControl(ControlElement elemento, const QStyleOption* opzione, QPainter* p,
                     const QWidget* widget) const override
    {
        const auto* cella = qstyleoption_cast<const QStyleOptionViewItem*>(opzione);
        if (elemento != CE_ItemViewItem || !cella || !TestoDiretto(*cella, widget)) {
            QProxyStyle::drawControl(elemento, opzione, p, widget);
            return;
        }
        // the text's rectangle asked of the copy without it: one copy, not two
        QStyleOptionViewItem senza(*cella);
        senza.text.clear();
        const int margine = proxy()->pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = QProxyStyle::subElementRect(SE_ItemViewItemText, &senza, widget)
                               .adjusted(margine, 0, -margine, 0);
        const TestoComposto& t = Composto(*cella, area.width());
        if (!t.diretto) {
            QProxyStyle::drawControl(elemento, opzione, p, widget);
            return;
        }
        // background, check box and focus as the style paints them, then the text
        QProxyStyle::drawControl(elemento, &senza, p, widget);
        QPalette::ColorGroup gruppo = (cella->state & State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (gruppo == QPalette::Normal && !(cella->state & State_Active))
            gruppo = QPalette::Inactive;
        p->save();
        p->setClipRect(cella->rect);
        p->setPen(cella->palette.color(gruppo, (cella->state & State_Selected) ? QPalette::HighlightedText
                                                                                : QPalette::Text));
        const QRect posto = QStyle::alignedRect(Qt::LayoutDirectionAuto, cella->displayAlignment, t.ingombro, area);
        t.layout->draw(p, QPointF(area.x(), posto.top()));
        p->restore();
    }

private:
    /// The check box of a line drawn once per look and copied after: the
    /// style paints it with gradients and antialiased paths at every line.
    /// The few pixels it blends with what is below (its corners) are drawn
    /// on the colour found there, when all are of one colour: the copy is
    /// then the drawing itself, to the pixel.
    bool Spunta(const QStyleOptionViewItem& o, QPainter* p, const QWidget* widget) const
    {
        const QTransform t = p->deviceTransform();
        const QPaintEngine* motore = p->paintEngine();
        const QPaintDevice* d = motore ? motore->paintDevice() : nullptr;
        if (o.rect.isEmpty() || !d || d->devType() != QInternal::Image || t.type() > QTransform::TxTranslate
            || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy()) || p->opacity() != 1.0
            || p->compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        const QImage& schermo = *static_cast<const QImage*>(d);
        const QRect dove = o.rect.translated(qRound(t.dx()), qRound(t.dy()));
        if ((schermo.format() != QImage::Format_RGB32 && schermo.format() != QImage::Format_ARGB32_Premultiplied)
            || schermo.devicePixelRatio() != 1.0 || !schermo.rect().contains(dove))
            return false;

        ChiaveSpunta k{o.rect.size(), uint(o.state), o.fontMetrics.fontDpi(), schermo.format(), {}};
        const QPalette::ColorRole ruoli[] = {QPalette::Base, QPalette::Window, QPalette::WindowText,
                                              QPalette::Text, QPalette::Highlight};
        for (size_t i = 0; i < std::size(ruoli); ++i)
            k.colori[i] = o.palette.color(ruoli[i]).rgba();
        auto i = m_spunte.find(k);
        if (i == m_spunte.end()) {
            if (m_spunte.size() >= 64)
                m_spunte.clear();
            i = m_spunte.emplace(k, Forma(o, widget)).first;
        }
        FormaSpunta& f = i->second;
        if (!f.copiabile)
            return false;
        QRgb sotto = 0xff000000;
        for (size_t n = 0; n < f.fusi.size(); ++n) {
            const QRgb c = schermo.pixel(dove.topLeft() + f.fusi[n]);
            if (qAlpha(c) != 255 || (n > 0 && c != sotto))
                return false;
            sotto = c;
        }
        auto j = std::find_if(f.copie.begin(), f.copie.end(), [&](const auto& c) { return c.first == sotto; });
        if (j == f.copie.end()) {
            if (f.copie.size() >= 8)
                return false;
            QImage copia(o.rect.size(), schermo.format());
            copia.fill(QColor::fromRgba(sotto));
            Disegna(o, widget, copia);
            j = f.copie.emplace(f.copie.end(), sotto, std::move(copia));
        }
        p->drawImage(o.rect.topLeft(), j->second);
        return true;
    }

    void Disegna(const QStyleOptionViewItem& o, const QWidget* widget, QImage& su) const
    {
        QPainter q(&su);
        QStyleOptionViewItem qui(o);
        qui.rect.moveTo(0, 0);
        QProxyStyle::drawPrimitive(PE_IndicatorItemViewItemCheck, &qui, &q, widget);
    }

    /// Which pixels of the drawing depend on what is below: drawn on nothing,
    /// those not left opaque.
    FormaSpunta Forma(const QStyleOptionViewItem& o, const QWidget* widget) const
    {
        FormaSpunta f;
        QImage vuota(o.rect.size(), QImage::Format_ARGB32_Premultiplied);
        vuota.fill(Qt::transparent);
        Disegna(o, widget, vuota);
        for (int y = 0; y < vuota.height(); ++y) {
            const QRgb* r = reinterpret_cast<const QRgb*>(vuota.constScanLine(y));
            for (int x = 0; x < vuota.width(); ++x)
                if (qAlpha(r[x]) != 255)
                    f.fusi.emplace_back(x, y);
        }
        f.copiabile = f.fusi.size() <= 16;
        return f;
    }

    /// Beside the check box, all the cell's width to the text: its
    /// rectangles do not depend on it.
    static bool RettangoliSenzaTesto(const QStyleOptionViewItem& c)
    {
        return !c.text.isEmpty() && c.showDecorationSelected && !(c.features & QStyleOptionViewItem::WrapText)
               && (c.decorationPosition == QStyleOptionViewItem::Left
                   || c.decorationPosition == QStyleOptionViewItem::Right);
    }

    /// A cell the common style would paint text last, on one line.
    bool TestoDiretto(const QStyleOptionViewItem& c, const QWidget* widget) const
    {
        if (!testiInMemoria || !RettangoliSenzaTesto(c)
            || (c.state & (State_HasFocus | State_Editing)) || !widget)
            return false;
        return StileComune();
    }

    /// The base style paints items the common way (asked once: it is fixed).
    bool StileComune() const
    {
        if (!m_stileComune) {
            const QString base = baseStyle()->name();
            m_stileComune = base.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
                || base.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
        }
        return *m_stileComune;
    }

    const TestoComposto& Composto(const QStyleOptionViewItem& c, int larghezza) const
    {
        ChiaveTesto k{c.text, c.font, larghezza, c.displayAlignment, c.direction, c.textElideMode};
        auto i = m_testi.find(k);
        if (i != m_testi.end())
            return i->second;
        if (m_testi.size() >= 4096)
            m_testi.clear();
        TestoComposto t;
        QTextOption o;
        o.setWrapMode(QTextOption::ManualWrap);
        o.setTextDirection(c.direction);
        o.setAlignment(QStyle::visualAlignment(c.direction, c.displayAlignment));
        const auto componi = [&](const QString& testo) {
            auto l = std::make_unique<QTextLayout>(testo, c.font);
            l->setTextOption(o);
            // its glyphs kept: without, every paint shapes the text again
            l->setCacheEnabled(true);
            qreal altezza = 0;
            l->beginLayout();
            for (QTextLine r = l->createLine(); r.isValid(); r = l->createLine()) {
                r.setLineWidth(larghezza);
                r.setPosition(QPointF(0, altezza));
                altezza += r.height();
            }
            l->endLayout();
            return l;
        };
        t.layout = componi(c.text);
        // placed by the whole text's height, drawn elided as the style elides one line
        t.ingombro = t.layout->boundingRect().size().toSize();
        if (t.layout->lineCount() == 1) {
            t.diretto = true;
            if (t.layout->lineAt(0).naturalTextWidth() > larghezza) {
                if (c.text.contains(QChar(0x9c)))   // a text with its shorter variants
                    t.diretto = false;
                else
                    t.layout = componi(QFontMetrics(c.font).elidedText(c.text, c.textElideMode, larghezza));
                t.diretto = t.diretto && t.layout->lineCount() == 1;
            }
        }
        return m_testi.emplace(std::move(k), std::move(t)).first->second;
    }

    mutable std::unordered_map<ChiaveTesto, TestoComposto, HashTesto> m_testi;
    mutable std::unordered_map<ChiaveSpunta, FormaSpunta, HashSpunta> m_spunte;
    mutable std::optional<bool> m_stileComune;
};

VistaConteggi::VistaConteggi(QWidget* parent) : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false); // Tab leaves the list, as from a list view
    setCornerButtonEnabled(false);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    m_stile = new StileLista;
    m_stile->setParent(this);
    setStyle(m_stile);
    QHeaderView* righe = verticalHeader();
    righe->hide();
    righe->setSectionResizeMode(QHeaderView::Fixed);
    righe->setMinimumSectionSize(1);
    QHeaderView* colonne = horizontalHeader();
    colonne->setHighlightSections(false);
    colonne->setSectionsMovable(true);
    colonne->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AdattaAltezzaRighe();
}

void VistaConteggi::RicordaTesti(bool si)
{
    m_stile->testiInMemoria = si;
    viewport()->update();
}

bool VistaConteggi::RicordaTesti() const { return m_stile->testiInMemoria; }

void VistaConteggi::setModel(QAbstractItemModel* modello)
{
    if (QAbstractItemModel* prima = model())
        disconnect(prima, nullptr, this, nullptr);
    QTableView::setModel(modello);
    if (!modello)
        return;
    // After the table view's own connections: the line headers have counted
    // the lines again when DopoIlCambio runs.
    connect(modello, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { PrimaDelCambio(); });
    connect(modello, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& padre, int primo) {
        if (!padre.isValid())
            DopoIlCambio(primo);
    });
    connect(modello, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { PrimaDelCambio(); });
    connect(modello, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& padre, int primo) {
        if (!padre.isValid())
            DopoIlCambio(primo);
    });
}

void VistaConteggi::PrimaDelCambio()
{
    // The line headers would tell the table that the count changed, and the
    // table would repaint every line on screen: DopoIlCambio does its part.
    verticalHeader()->blockSignals(true);
}

void VistaConteggi::DopoIlCambio(int primaRiga)
{
    QHeaderView* righe = verticalHeader();
    righe->blockSignals(false);
    updateGeometries();
    // the first line on screen may be another one now; at the bottom the last
    // line sits on the lower edge, as the table puts it when it scrolls there
    const QScrollBar* barra = verticalScrollBar();
    if (verticalScrollMode() != ScrollPerItem)
        righe->setOffset(barra->value());
    else if (barra->maximum() > 0 && barra->value() == barra->maximum())
        righe->setOffsetToLastSection();
    else
        righe->setOffsetToSectionPosition(barra->value());
    // the lines from the first one moved down to the bottom
    const int n = model() ? model()->rowCount(rootIndex()) : 0;
    int y = 0;
    if (primaRiga < n)
        y = rowViewportPosition(primaRiga);
    else if (n > 0)
        y = rowViewportPosition(n - 1) + rowHeight(n - 1);
    const QRect area = viewport()->rect();
    viewport()->update(QRect(area.left(), qMax(area.top(), y), area.width(), area.height()));
}

void VistaConteggi::AdattaAltezzaRighe()
{
    // the height of a line with its check box, as a list view gives its lines
    QStyleOptionViewItem o;
    initViewItemOption(&o);
    o.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    o.text = QStringLiteral("Xg");
    const int h = style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), this).height();
    verticalHeader()->setDefaultSectionSize(qMax(1, h));
}

void VistaConteggi::changeEvent(QEvent* evento)
{
    QTableView::changeEvent(evento);
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
        AdattaAltezzaRighe();
}

QModelIndex VistaConteggi::moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori)
{
    const QModelIndex attuale = currentIndex();
    switch (azione) {
    case MoveLeft:
    case MoveRight: {
        QScrollBar* b = horizontalScrollBar();
        b->setValue(b->value() + (azione == MoveLeft ? -b->singleStep() : b->singleStep()));
        return attuale;
    }
    case MoveHome:
    case MoveEnd: {
        const int n = model() ? model()->rowCount(rootIndex()) : 0;
        if (n == 0)
            return {};
        return model()->index(azione == MoveHome ? 0 : n - 1, attuale.isValid() ? attuale.column() : 0,
                              rootIndex());
    }
    default:
        return QTableView::moveCursor(azione, modificatori);
    }
}
