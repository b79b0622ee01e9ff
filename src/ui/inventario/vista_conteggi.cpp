#include "ui/inventario/vista_conteggi.h"

#include "ui/inventario/disegni_copiati.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QTimer>

#include <QPaintEngine>
#include <QPaintEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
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

}   // namespace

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
        if (cella && (elemento == SE_ItemViewItemCheckIndicator || elemento == SE_ItemViewItemDecoration || elemento == SE_ItemViewItemText)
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
                Composto(c, AreaTesto(senza, widget).width());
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
        const QRect area = AreaTesto(senza, widget);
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
        p->setPen(cella->palette.color(gruppo, (cella->state & State_Selected) ? QPalette::HighlightedText : QPalette::Text));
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

    /// Where the style draws a cell's text: `senza` is the cell without it.
    QRect AreaTesto(const QStyleOptionViewItem& senza, const QWidget* widget) const
    {
        const int margine = proxy()->pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
        return RettangoliCella(senza, widget).testo.translated(senza.rect.topLeft()).adjusted(margine, 0, -margine, 0);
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

    /// A cell's check box, icon and text rectangles without its text, as the
    /// style places them, from the cell's top left: the same for every cell
    /// of a column in the same state, and the style lays them out for each.
    const Rettangoli& RettangoliCella(const QStyleOptionViewItem& c, const QWidget* widget) const
    {
        ChiaveRettangoli k{c.rect.size(), uint(c.state), uint(c.features),
                           c.decorationSize, int(c.decorationPosition), uint(c.displayAlignment),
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

/// The view's look a kept line was painted in: when it changes, every kept
/// line goes.
struct VistaConteggi::Aspetto {
    struct Colonna {
        int logica, x, larghezza;
        bool operator==(const Colonna&) const = default;
    };
    QImage::Format formato = QImage::Format_Invalid;   // of the last paint's device: in each line's key
    qreal rapporto = 0;                                // device pixels to a pixel
    int larghezza = 0;
    std::vector<Colonna> colonne;   // those on screen, left to right
    QColor fondo;
    bool fuoco = false;
    bool alterna = false;
    QStyleOptionViewItem base;   // what the view's paint starts every cell from
    QItemSelection selezione;    // at this paint; its lines are painted where they are

    bool operator==(const Aspetto& o) const
    {
        const QStyleOptionViewItem& b = base;
        const QStyleOptionViewItem& c = o.base;
        return rapporto == o.rapporto && larghezza == o.larghezza && colonne == o.colonne
            && fondo == o.fondo && fuoco == o.fuoco && alterna == o.alterna && b.state == c.state
            && b.features == c.features && b.direction == c.direction && b.displayAlignment == c.displayAlignment
            && b.decorationAlignment == c.decorationAlignment && b.decorationPosition == c.decorationPosition
            && b.decorationSize == c.decorationSize && b.textElideMode == c.textElideMode
            && b.showDecorationSelected == c.showDecorationSelected && b.locale == c.locale
            && b.font == c.font && b.palette == c.palette && b.palette.resolveMask() == c.palette.resolveMask();
    }
};

/// What a line's pixels depend on besides the look: its contents, by the
/// stamp the line got when the model last said it changed.
struct VistaConteggi::ChiaveRiga {
    quint64 timbro = 0;
    QImage::Format formato = QImage::Format_Invalid;
    int altezza = 0;
    bool alternata = false;
    bool operator==(const ChiaveRiga&) const = default;
};

/// Lines painted whole, kept to be copied: a line that comes back on screen
/// as it was (the list scrolled, a line put in above it, the jump of a save)
/// costs a copy instead of its texts and check box drawn again.
class RigheDipinte {
public:
    struct Riga {
        size_t impronta;
        VistaConteggi::ChiaveRiga chiave;
        QImage immagine;
    };

    const QImage* Trova(size_t impronta, const VistaConteggi::ChiaveRiga& k)
    {
        auto [da, a] = m_indice.equal_range(impronta);
        for (auto i = da; i != a; ++i) {
            if (i->second->chiave == k) {
                m_righe.splice(m_righe.begin(), m_righe, i->second);
                return &i->second->immagine;
            }
        }
        return nullptr;
    }

    const QImage& Metti(size_t impronta, VistaConteggi::ChiaveRiga k, QImage immagine, size_t capienza)
    {
        while (!m_righe.empty() && m_righe.size() >= capienza) {
            const auto ultima = std::prev(m_righe.end());
            auto [da, a] = m_indice.equal_range(ultima->impronta);
            for (auto i = da; i != a; ++i) {
                if (i->second == ultima) {
                    m_indice.erase(i);
                    break;
                }
            }
            m_righe.pop_back();
        }
        m_righe.push_front(Riga{impronta, std::move(k), std::move(immagine)});
        m_indice.emplace(impronta, m_righe.begin());
        ++dipinte;
        return m_righe.front().immagine;
    }

    void Svuota()
    {
        m_indice.clear();
        m_righe.clear();
        aspetto = {};
    }

    VistaConteggi::Aspetto aspetto;   // of the lines kept
    quint64 dipinte = 0;

private:
    std::list<Riga> m_righe;   // the most recently used first
    std::unordered_multimap<size_t, std::list<Riga>::iterator> m_indice;
};

VistaConteggi::VistaConteggi(QWidget* parent) : QTableView(parent), m_righe(std::make_unique<RigheDipinte>())
{
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);   // Tab leaves the list, as from a list view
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

VistaConteggi::~VistaConteggi() = default;

quint64 VistaConteggi::TestiComposti() const { return m_stile->composti; }

quint64 VistaConteggi::RigheDipinteInTutto() const { return m_righe->dipinte; }

bool VistaConteggi::AspettoAttuale(QPainter& p, Aspetto& a)
{
    // Copied only where the copy is the pixels: onto an image at whole
    // device pixels, left to right, lines in their own order, the common
    // style painting the cells.
    const QAbstractItemModel* m = model();
    const QPaintEngine* motore = p.paintEngine();
    const QPaintDevice* d = motore ? motore->paintDevice() : nullptr;
    if (!m || !d || d->devType() != QInternal::Image || !m_stile->testiInMemoria || !m_stile->StileComune()
        || isRightToLeft() || verticalHeader()->sectionsMoved() || verticalHeader()->sectionsHidden()
        || !viewport()->autoFillBackground())
        return false;
    const qreal rapporto = viewport()->devicePixelRatio();
    const QTransform t = p.deviceTransform();
    if (rapporto != std::round(rapporto) || t.type() > QTransform::TxScale || t.m11() != rapporto
        || t.m22() != rapporto || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
        return false;
    const QBrush fondo = viewport()->palette().brush(viewport()->backgroundRole());
    if (fondo.style() != Qt::SolidPattern || !fondo.color().isValid() || fondo.color().alpha() != 255)
        return false;
    a.formato = static_cast<const QImage*>(d)->format();
    a.rapporto = rapporto;
    a.larghezza = viewport()->width();
    a.fondo = fondo.color();
    a.fuoco = hasFocus() || viewport()->hasFocus();
    a.alterna = alternatingRowColors();
    const QHeaderView* colonne = horizontalHeader();
    int prima = colonne->visualIndexAt(0);
    int ultima = colonne->visualIndexAt(colonne->viewport()->width());
    if (prima < 0)
        prima = 0;
    if (ultima < 0)
        ultima = colonne->count() - 1;
    for (int v = prima; v <= ultima; ++v) {
        const int c = colonne->logicalIndex(v);
        if (!colonne->isSectionHidden(c))
            a.colonne.push_back({c, columnViewportPosition(c), columnWidth(c)});
    }
    initViewItemOption(&a.base);
    if (const QItemSelectionModel* s = selectionModel())
        a.selezione = s->selection();
    if (m_timbri.size() != size_t(m->rowCount(rootIndex())))
        Rintimbra();
    return true;
}

std::optional<size_t> VistaConteggi::ChiaveDi(int riga, const Aspetto& a, ChiaveRiga& k) const
{
    // The style rounds a selected cell's frame and a focus frame where they
    // fall, to the last bit: such a line is painted where it is.
    if (a.fuoco && currentIndex().row() == riga)
        return std::nullopt;
    for (const QItemSelectionRange& r : a.selezione)
        if (r.top() <= riga && riga <= r.bottom())
            return std::nullopt;
    if (riga < 0 || size_t(riga) >= m_timbri.size())
        return std::nullopt;
    k.timbro = m_timbri[size_t(riga)];
    k.formato = a.formato;
    k.altezza = rowHeight(riga);
    k.alternata = a.alterna && (riga & 1);
    return size_t(k.timbro);
}

QImage VistaConteggi::DipingiRiga(int riga, const Aspetto& a) const
{
    const int altezza = rowHeight(riga);
    QImage immagine(QSize(a.larghezza, altezza) * a.rapporto, a.formato);
    immagine.setDevicePixelRatio(a.rapporto);
    immagine.fill(a.fondo);
    QPainter p(&immagine);
    // as a painter on the view starts
    p.setPen(QPen(viewport()->palette().brush(viewport()->foregroundRole()), 1));
    p.setBackground(a.fondo);
    p.setFont(viewport()->font());
    p.setLayoutDirection(viewport()->layoutDirection());
    QStyleOptionViewItem o = a.base;
    if (a.alterna) {
        if (riga & 1)
            o.features |= QStyleOptionViewItem::Alternate;
        else
            o.features &= ~QStyleOptionViewItem::Alternate;
    }
    const QAbstractItemModel* m = model();
    // each cell as the table view's own paint does it (never selected nor
    // with the focus here: see ChiaveDi)
    for (const Aspetto::Colonna& c : a.colonne) {
        const QModelIndex i = m->index(riga, c.logica, rootIndex());
        if (!i.isValid())
            continue;
        QStyleOptionViewItem cella = o;
        cella.rect = QRect(c.x, 0, c.larghezza, altezza);
        if (o.state & QStyle::State_Enabled) {
            QPalette::ColorGroup gruppo = QPalette::Normal;
            if (!(m->flags(i) & Qt::ItemIsEnabled)) {
                cella.state &= ~QStyle::State_Enabled;
                gruppo = QPalette::Disabled;
            }
            cella.palette.setCurrentColorGroup(gruppo);
        }
        style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cella, &p, this);
        itemDelegateForIndex(i)->paint(&p, cella, i);
    }
    return immagine;
}

const QImage* VistaConteggi::RigaDipinta(int riga, const Aspetto& a)
{
    ChiaveRiga k;
    const std::optional<size_t> impronta = ChiaveDi(riga, a, k);
    if (!impronta)
        return nullptr;
    if (const QImage* gia = m_righe->Trova(*impronta, k))
        return gia;
    // two screens of lines and a few: the one shown and the one a jump goes to
    const int h = qMax(1, verticalHeader()->defaultSectionSize());
    const size_t capienza = size_t(qMax(32, 2 * (viewport()->height() / h + 3)));
    return &m_righe->Metti(*impronta, std::move(k), DipingiRiga(riga, a), capienza);
}

void VistaConteggi::paintEvent(QPaintEvent* evento)
{
    QRegion resto = evento->region();
    {
        QPainter p(viewport());
        Aspetto a;
        if (AspettoAttuale(p, a)) {
            if (!(a == m_righe->aspetto))
                m_righe->Svuota();
            m_righe->aspetto = std::move(a);
            const Aspetto& aspetto = m_righe->aspetto;
            const int n = model()->rowCount(rootIndex());
            std::vector<int> righe;
            for (const QRect& r : evento->region()) {
                const int su = rowAt(r.top());
                if (su < 0)
                    continue;   // below the last line
                int giu = rowAt(r.bottom());
                if (giu < 0)
                    giu = n - 1;
                for (int i = su; i <= giu; ++i)
                    righe.push_back(i);
            }
            std::sort(righe.begin(), righe.end());
            righe.erase(std::unique(righe.begin(), righe.end()), righe.end());
            // the line's background is in its copy
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (int r : righe) {
                // the line under the mouse is painted as the view paints it
                if (isRowHidden(r) || (m_sopra.isValid() && m_sopra.row() == r && m_sopra.model() == model()))
                    continue;
                if (const QImage* copia = RigaDipinta(r, aspetto)) {
                    const int y = rowViewportPosition(r);
                    p.drawImage(QPoint(0, y), *copia);
                    resto -= QRect(0, y, aspetto.larghezza, rowHeight(r));
                }
            }
        }
    }
    if (resto.isEmpty())
        return;
    QPaintEvent parte(resto);
    QTableView::paintEvent(&parte);
}

bool VistaConteggi::viewportEvent(QEvent* evento)
{
    const bool fatto = QTableView::viewportEvent(evento);
    // the cell the view paints as under the mouse, followed as the view follows it
    switch (evento->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_sopra = indexAt(static_cast<QHoverEvent*>(evento)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_sopra = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return fatto;
}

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
    // The other lines painted whole, as they are, in the look of the last
    // paint (one that differs at the jump drops them). That lays out their
    // texts in the plain font, but for a cell with a font of its own: the
    // line saved before loses its bold.
    bool dipinta = false;
    if (r != m_salto.row() && m_righe->aspetto.formato != QImage::Format_Invalid && !isRowHidden(r)
        && m_timbri.size() == size_t(model()->rowCount(rootIndex()))) {
        m_righe->aspetto.selezione = selectionModel() ? selectionModel()->selection() : QItemSelection();
        dipinta = RigaDipinta(r, m_righe->aspetto) != nullptr;
    }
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
        if (dipinta && !i.data(Qt::FontRole).isValid())
            continue;
        o.rect = QRect(columnViewportPosition(c), 0, columnWidth(c), rowHeight(r));
        itemDelegateForIndex(i)->paint(&p, o, i);
    }
    m_stile->soloComporre.reset();
}

void VistaConteggi::RicordaTesti(bool si)
{
    m_stile->testiInMemoria = si;
    m_righe->Svuota();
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
    connect(modello, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& padre, int primo, int ultimo) {
        if (padre.isValid())
            return;
        if (size_t(primo) <= m_timbri.size() && ultimo >= primo) {
            const auto i = m_timbri.insert(m_timbri.begin() + primo, size_t(ultimo - primo + 1), 0);
            std::generate(i, i + (ultimo - primo + 1), [this] { return ++m_ultimoTimbro; });
        } else {
            Rintimbra();
        }
        DopoIlCambio(primo);
    });
    connect(modello, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { PrimaDelCambio(); });
    connect(modello, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& padre, int primo, int ultimo) {
        if (padre.isValid())
            return;
        if (primo >= 0 && ultimo >= primo && size_t(ultimo) < m_timbri.size())
            m_timbri.erase(m_timbri.begin() + primo, m_timbri.begin() + ultimo + 1);
        else
            Rintimbra();
        DopoIlCambio(primo);
    });
    // A line's stamp changes with every change the model tells of it: its
    // painted copy is then never found again.
    connect(modello, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& da, const QModelIndex& a) {
                if (da.parent().isValid() || !da.isValid() || !a.isValid())
                    return;
                if (size_t(a.row()) >= m_timbri.size()) {
                    Rintimbra();
                    return;
                }
                for (int r = qMax(0, da.row()); r <= a.row(); ++r)
                    m_timbri[size_t(r)] = ++m_ultimoTimbro;
            });
    const auto tutte = [this] { Rintimbra(); };
    connect(modello, &QAbstractItemModel::modelReset, this, tutte);
    connect(modello, &QAbstractItemModel::layoutChanged, this, tutte);
    connect(modello, &QAbstractItemModel::rowsMoved, this, tutte);
    connect(modello, &QAbstractItemModel::columnsInserted, this, tutte);
    connect(modello, &QAbstractItemModel::columnsRemoved, this, tutte);
    connect(modello, &QAbstractItemModel::columnsMoved, this, tutte);
    Rintimbra();
}

void VistaConteggi::Rintimbra()
{
    m_timbri.resize(model() ? size_t(model()->rowCount(rootIndex())) : 0);
    for (quint64& t : m_timbri)
        t = ++m_ultimoTimbro;
}

void VistaConteggi::PrimaDelCambio()
{
    // The line headers would tell the table that the count changed, and the
    // table would repaint every line on screen: DopoIlCambio does its part.
    verticalHeader()->blockSignals(true);
    m_scostamentoPrima = verticalHeader()->offset();
}

void VistaConteggi::DopoIlCambio(int primaRiga)
{
    QHeaderView* righe = verticalHeader();
    righe->blockSignals(false);
    if (!SoloBarraVerticale())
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
    // The lines moved (at the bottom by a part of one: the last one no longer
    // on the lower edge), those above too: the window keeps their pixels
    // where they were, and a scroll after would carry them on.
    if (righe->offset() != m_scostamentoPrima)
        y = area.top();
    viewport()->update(QRect(area.left(), qMax(area.top(), y), area.width(), area.height()));
}

bool VistaConteggi::SoloBarraVerticale()
{
    // A line put in or taken out changes only the vertical bar's range, as
    // the table's geometry update sets it; only when the bar comes or goes
    // is the whole update needed.
    QScrollBar* barra = verticalScrollBar();
    const QHeaderView* righe = verticalHeader();
    if (verticalScrollMode() != ScrollPerItem || righe->sectionsHidden() || barra->maximum() <= 0
        || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded)
        return false;
    const int altezza = viewport()->height();
    int inVista = 0;
    for (int h = 0, r = righe->count() - 1; r >= 0; --r) {
        h += righe->sectionSize(righe->logicalIndex(r));
        if (h > altezza)
            break;
        ++inVista;
    }
    inVista = qMax(inVista, 1);
    const int massimo = righe->count() - inVista;
    if (massimo <= 0)
        return false;
    // The bar stays: the area's answer to a new range (laying both bars out
    // again, which repaints the horizontal one) is not needed. Without the
    // value moving, no one else needs telling.
    const bool fermo = barra->value() <= massimo;
    const QSignalBlocker zitto(fermo ? barra : nullptr);
    barra->setRange(0, massimo);
    barra->setPageStep(inVista);
    barra->setSingleStep(1);
    return true;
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
    m_righe->Svuota();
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
