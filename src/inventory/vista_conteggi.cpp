#include "inventory/vista_conteggi.h"

#include "inventory/disegni_copiati.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QTimer>

#include <memory>
#include <optional>
#include <unordered_map>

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

/// What the style's placing of a cell's check box, icon and text depends on,
/// its text aside.
struct ChiaveRettangoli {
    QSize dimensione;
    uint stato;
    uint caratteristiche;
    QSize decorazione;
    int posizioneDecorazione;
    uint allineamento;
    uint allineamentoDecorazione;
    int direzione;
    bool senzaIcona;
    bool decorazioneSelezionata;
    QFont font;
    bool operator==(const ChiaveRettangoli& o) const
    {
        return dimensione == o.dimensione && stato == o.stato && caratteristiche == o.caratteristiche
               && decorazione == o.decorazione && posizioneDecorazione == o.posizioneDecorazione
               && allineamento == o.allineamento && allineamentoDecorazione == o.allineamentoDecorazione
               && direzione == o.direzione && senzaIcona == o.senzaIcona
               && decorazioneSelezionata == o.decorazioneSelezionata && font == o.font;
    }
};

struct HashRettangoli {
    size_t operator()(const ChiaveRettangoli& k) const
    {
        return qHashMulti(0, k.dimensione.width(), k.dimensione.height(), k.stato, k.caratteristiche);
    }
};

struct Rettangoli {
    QRect spunta, decorazione, testo;
};

/// The column headers. The common header, a view of the same model and its
/// selection, repaints itself whole when a line is selected, which it shows
/// only with its sections highlighted.
class Intestazione : public QHeaderView {
public:
    using QHeaderView::QHeaderView;

protected:
    QRegion visualRegionForSelection(const QItemSelection& selezione) const override
    {
        return highlightSections() ? QHeaderView::visualRegionForSelection(selezione) : QRegion();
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
    /// While set, a cell's paint only lays its text out, in this font.
    std::optional<QFont> soloComporre;
    mutable quint64 composti = 0;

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
            && (cella->text.isEmpty() || RettangoliSenzaTesto(*cella))) {
            if (!testiInMemoria) {
                QStyleOptionViewItem senza(*cella);
                senza.text.clear();
                return QProxyStyle::subElementRect(elemento, &senza, widget);
            }
            const Rettangoli& r = RettangoliCella(*cella, widget);
            const QRect& q = elemento == SE_ItemViewItemCheckIndicator ? r.spunta
                : elemento == SE_ItemViewItemDecoration                ? r.decorazione
                                                                       : r.testo;
            return q.translated(cella->rect.topLeft());
        }
        return QProxyStyle::subElementRect(elemento, opzione, widget);
    }

    void drawControl(ControlElement elemento, const QStyleOption* opzione, QPainter* p,
                     const QWidget* widget) const override
    {
        const auto* cella = qstyleoption_cast<const QStyleOptionViewItem*>(opzione);
        if (soloComporre) {
            if (elemento == CE_ItemViewItem && cella && TestoDiretto(*cella, widget)) {
                QStyleOptionViewItem c(*cella);
                c.font = *soloComporre;
                QStyleOptionViewItem senza(c);
                senza.text.clear();
                const int margine = proxy()->pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
                Composto(c, RettangoliCella(senza, widget).testo.width() - 2 * margine);
            }
            return;
        }
        if (elemento != CE_ItemViewItem || !cella || !TestoDiretto(*cella, widget)) {
            QProxyStyle::drawControl(elemento, opzione, p, widget);
            return;
        }
        // the text's rectangle asked of the copy without it: one copy, not two
        QStyleOptionViewItem senza(*cella);
        senza.text.clear();
        const int margine = proxy()->pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = RettangoliCella(senza, widget).testo.translated(cella->rect.topLeft())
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
    /// The check box of a line drawn once per look and copied after.
    bool Spunta(const QStyleOptionViewItem& o, QPainter* p, const QWidget* widget) const
    {
        return m_spunte.Copia(p, o.rect, DisegniCopiati::Chiave(o), [&](QPainter* q, const QRect& r) {
            QStyleOptionViewItem qui(o);
            qui.rect = r;
            QProxyStyle::drawPrimitive(PE_IndicatorItemViewItemCheck, &qui, q, widget);
        });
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

    /// A cell's check box, icon and text rectangles without its text, as the
    /// style places them, from the cell's top left: the same for every cell
    /// of a column in the same state, and the style lays them out for each.
    const Rettangoli& RettangoliCella(const QStyleOptionViewItem& c, const QWidget* widget) const
    {
        ChiaveRettangoli k{c.rect.size(),         uint(c.state),        uint(c.features),
                           c.decorationSize,      int(c.decorationPosition), uint(c.displayAlignment),
                           uint(c.decorationAlignment), int(c.direction), c.icon.isNull(),
                           c.showDecorationSelected, c.font};
        auto i = m_rettangoli.find(k);
        if (i != m_rettangoli.end())
            return i->second;
        if (m_rettangoli.size() >= 1024)
            m_rettangoli.clear();
        QStyleOptionViewItem senza(c);
        senza.text.clear();
        const QPoint o = c.rect.topLeft();
        Rettangoli r{QProxyStyle::subElementRect(SE_ItemViewItemCheckIndicator, &senza, widget).translated(-o),
                     QProxyStyle::subElementRect(SE_ItemViewItemDecoration, &senza, widget).translated(-o),
                     QProxyStyle::subElementRect(SE_ItemViewItemText, &senza, widget).translated(-o)};
        return m_rettangoli.emplace(std::move(k), r).first->second;
    }

    const TestoComposto& Composto(const QStyleOptionViewItem& c, int larghezza) const
    {
        ChiaveTesto k{c.text, c.font, larghezza, c.displayAlignment, c.direction, c.textElideMode};
        auto i = m_testi.find(k);
        if (i != m_testi.end())
            return i->second;
        if (m_testi.size() >= 4096)
            m_testi.clear();
        ++composti;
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
    mutable DisegniCopiati m_spunte;
    mutable std::unordered_map<ChiaveRettangoli, Rettangoli, HashRettangoli> m_rettangoli;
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
    // the table's own header is clickable
    auto* intestazione = new Intestazione(Qt::Horizontal, this);
    intestazione->setSectionsClickable(true);
    setHorizontalHeader(intestazione);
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
    m_preparazione = new QTimer(this);
    m_preparazione->setInterval(0);
    connect(m_preparazione, &QTimer::timeout, this, &VistaConteggi::PreparaRiga);
}

quint64 VistaConteggi::TestiComposti() const { return m_stile->composti; }

void VistaConteggi::PreparaSalto(const QModelIndex& indice)
{
    m_preparazione->stop();
    m_salto = QPersistentModelIndex();
    const int n = model() ? model()->rowCount(rootIndex()) : 0;
    const int h = verticalHeader()->defaultSectionSize();
    if (!indice.isValid() || indice.model() != model() || n == 0 || h <= 0 || !m_stile->testiInMemoria)
        return;
    // Where scrollTo puts a line out of sight: at the top from above, at the
    // bottom from below. A line more either side costs little here.
    const int intere = qMax(1, viewport()->height() / h);
    const int prima = rowAt(0);
    const int r = indice.row();
    if (prima >= 0 && r >= prima && r < prima + intere)
        return;   // no jump: the lines on screen are laid out already
    const int cima = prima < 0 || r < prima ? r : r - intere + 1;
    m_prossima = qMax(0, cima - 1);
    m_ultima = qMin(n - 1, cima + intere + 1);
    m_salto = indice;
    m_preparazione->start();
}

void VistaConteggi::PreparaRiga()
{
    // a line per turn: a key typed meanwhile waits no more than one line
    if (!m_salto.isValid() || m_prossima > m_ultima || !model()
        || m_prossima >= model()->rowCount(rootIndex())) {
        m_preparazione->stop();
        m_salto = QPersistentModelIndex();
        return;
    }
    const int r = m_prossima++;
    QStyleOptionViewItem o;
    initViewItemOption(&o);
    // the font a line's paint gets: the view's, the saved line's bold on it
    QFont grassetto;
    grassetto.setBold(true);
    m_stile->soloComporre = r == m_salto.row() ? grassetto.resolve(o.font) : o.font;
    QImage nulla(1, 1, QImage::Format_RGB32);
    QPainter p(&nulla);
    const int ultimaColonna = columnAt(viewport()->width() - 1);
    const int colonne = model()->columnCount(rootIndex());
    for (int c = qMax(0, columnAt(0)); c < colonne && (ultimaColonna < 0 || c <= ultimaColonna); ++c) {
        if (isColumnHidden(c))
            continue;
        const QModelIndex i = model()->index(r, c, rootIndex());
        o.rect = QRect(columnViewportPosition(c), 0, columnWidth(c), rowHeight(r));
        itemDelegateForIndex(i)->paint(&p, o, i);
    }
    m_stile->soloComporre.reset();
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
