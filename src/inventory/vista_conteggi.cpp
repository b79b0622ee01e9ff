#include "inventory/vista_conteggi.h"

#include <QEvent>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

/// A table fills a selected line under its cells; a list view leaves the
/// whole background to the delegate, which paints the selection only while
/// the list has the focus (see DelegatoLista): the saved line keeps its colours.
class StileLista : public QProxyStyle {
public:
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
        QProxyStyle::drawPrimitive(elemento, opzione, p, widget);
    }
};

} // namespace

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
    auto* stile = new StileLista;
    stile->setParent(this);
    setStyle(stile);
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
