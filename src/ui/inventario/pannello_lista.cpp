/*
 * Shows the counted rows with their check mark buttons and totals. Data goes from
 * ModelloInventario through FiltroLista, which sorts and narrows it, to the view. Callers speak in
 * line numbers of the model, and IndiceLista and RigaLista translate between those and the view's
 * indexes, so a line keeps its number however the list is sorted or filtered. The controls stand
 * in two layers laid over the same area, each masked to its own controls. Cieco has to come before
 * ImpostaColonne, which reads its flag, and AllargaColonne after it, since it starts from the
 * widths set there.
 */
#include "ui/inventario/pannello_lista.h"

#include "core/numeri.h"
#include "ui/comune/sfondo.h"
#include "ui/inventario/filtro_lista.h"
#include "ui/comune/geometria_twips.h"
#include "ui/inventario/lista_modello.h"
#include "ui/inventario/vista_conteggi.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolBar>

#include <array>

namespace {

// One entry of the column table: a title in UTF-8 (one has an accent) and a width in twips, where
// 0 means that the column exists in the model but is hidden. The position in the table is the
// column's number in ModelloInventario, so entries can't be reordered on their own.
struct ColonnaLista {
    const char* intestazione;
    int twips;
};

// Header and width of the sixteen columns, in their order.
constexpr std::array<ColonnaLista, ModelloInventario::NumeroColonne> Colonne{{
    {"Descrizione", 4000},
    {"ID", 500},
    {"UM", 600},
    {"Qtà Reale", 800},
    {"Qta Tarvino", 800},
    {"PrezzoP", 800},
    {"CodInterno", 1200},
    {"Barcode", 0},
    {"IDCategoria", 0},
    {"Categoria", 0},
    {"Data Inv.", 1000},
    {"Modifica", 0},
    {"IVA", 0},
    {"PrezzoAcq.", 600},
    {"IdTarvino", 1000},
    {"IdEliminato", 1000},
}};

// A twip is 1/1440 of an inch, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips.
constexpr double TwipsPerPixel = 15.0;

/// The counted list draws its selection only while it has the focus, as a
/// list view does by default; otherwise the row just saved, which is also
/// selected, would hide its highlight colours under the selection's.
class DelegatoLista : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opzione, const QModelIndex& indice) const override
    {
        // The base class fills in the state, so the flag can be cleared only after it. Just the
        // drawing changes: the row stays selected in the selection model.
        QStyledItemDelegate::initStyleOption(opzione, indice);
        if (opzione->widget && !opzione->widget->hasFocus())
            opzione->state &= ~QStyle::State_Selected;
    }
};

// Labels paint their text with WindowText, line edits with Text and buttons with ButtonText;
// setting the three roles lets one call serve any of these widgets.
void ColoreTesto(QWidget* w, const QColor& colore)
{
    Sfondo(w, colore, {QPalette::Text, QPalette::WindowText, QPalette::ButtonText});
}

}   // namespace

PannelloLista::PannelloLista(QWidget* area) : QWidget(area)
{
    setObjectName(QStringLiteral("pannelloLista"));
    setGeometry(area->rect());
    const QColor blu(0, 0, 192);
    QFont grassetto = font();
    grassetto.setBold(true);
    // Left, top, width and height are in twips, measured from the parent's corner; both layers
    // start at the area's corner, so these are the area's coordinates too.
    auto posa = [](QWidget* w, const char* nome, int l, int t, int lar, int alt) {
        w->setObjectName(QString::fromLatin1(nome));
        Twips::Imposta(w, QRect(l, t, lar, alt));
    };

    lvwProdotti = new VistaConteggi(this);
    posa(lvwProdotti, "lvwProdotti", 120, 2160, 12255, 5415);
    m_modello = new ModelloInventario(this);
    // sorting and the filter sit between the lines and the view
    m_filtro = new FiltroLista(m_modello, this);
    lvwProdotti->setModel(m_filtro);
    // setItemDelegate does not take ownership; the view as parent is what deletes the delegate.
    lvwProdotti->setItemDelegate(new DelegatoLista(lvwProdotti));
    connect(lvwProdotti, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { Q_EMIT RigaCliccata(RigaLista(i)); });

    // covers the area as this panel does
    m_piede = new QWidget(area);
    m_piede->setObjectName(QStringLiteral("piedeLista"));
    m_piede->setGeometry(area->rect());
    cmdSelezionaTutto = new QPushButton(QStringLiteral("Seleziona Tutto"), m_piede);
    posa(cmdSelezionaTutto, "cmdSelezionaTutto", 120, 7680, 1335, 195);
    cmdDeselezionaTutto = new QPushButton(QStringLiteral("Deseleziona Tutto"), m_piede);
    posa(cmdDeselezionaTutto, "cmdDeselezionaTutto", 1440, 7680, 1455, 195);
    QFont piccolo = font();
    // Font sizes follow the same scale as the geometry: 6.75 points at scale 1, 10.125 at 1.5.
    piccolo.setPointSizeF(6.75 * Twips::Scala());
    cmdSelezionaTutto->setFont(piccolo);
    cmdDeselezionaTutto->setFont(piccolo);
    // Signal to signal: the panel passes the click on and marks no rows itself.
    connect(cmdSelezionaTutto, &QPushButton::clicked, this, &PannelloLista::SelezionaTutto);
    connect(cmdDeselezionaTutto, &QPushButton::clicked, this, &PannelloLista::DeselezionaTutto);

    // --- totals ---------------------------------------------------------------
    auto etichetta = [&](const char* nome, const QString& testo, int l, int t, int lar, int alt) {
        auto* e = new QLabel(testo, m_piede);
        posa(e, nome, l, t, lar, alt);
        return e;
    };
    auto campo = [&](const char* nome, int l, int t, int lar, int alt) {
        auto* c = new QLineEdit(m_piede);
        posa(c, nome, l, t, lar, alt);
        return c;
    };
    Label1 = etichetta("Label1", QStringLiteral("TOT MAG"), 360, 8040, 945, 285);
    TxtTotStatistico = campo("TxtTotStatistico", 1320, 8040, 1935, 285);
    Label2 = etichetta("Label2", QStringLiteral("TOT REALE"), 3960, 8040, 1065, 285);
    TxtTotReale = campo("TxtTotReale", 5040, 8040, 1935, 285);
    Label3 = etichetta("Label3", QStringLiteral("TOT DIFF."), 7560, 8040, 945, 285);
    TxtDiff = campo("TxtDiff", 8520, 8040, 2055, 285);
    for (QLabel* l : {Label1, Label2, Label3}) {
        l->setFont(grassetto);
        ColoreTesto(l, blu);
    }
    for (QLineEdit* t : {TxtTotStatistico, TxtTotReale, TxtDiff}) {
        t->setReadOnly(true);
        t->setFont(grassetto);
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setFocusPolicy(Qt::ClickFocus);   // the mouse only
    }

    // Where "TOT MAG" stands, shown instead of it in a blind count.
    lblConteggioCieco = new QLabel(QStringLiteral("Conteggio cieco"), m_piede);
    lblConteggioCieco->setObjectName(QStringLiteral("lblConteggioCieco"));
    // As wide as "TOT MAG" and its field together: 360 + 2895 = 3255, the right edge of
    // TxtTotStatistico (1320 + 1935).
    Twips::Imposta(lblConteggioCieco, QRect(360, 8040, 2895, 285));
    // Font and palette are copied from Label1, so this must stay after the loop that makes the
    // labels bold and blue.
    lblConteggioCieco->setFont(Label1->font());
    lblConteggioCieco->setPalette(Label1->palette());
    lblConteggioCieco->hide();

    // Until a connection is stored, where the list stands: what to do first.
    lblPrimoAvvio = new QLabel(this);
    lblPrimoAvvio->setObjectName(QStringLiteral("lblPrimoAvvio"));
    // Inset within the list: from (120, 2160) sized 12255 x 5415 to (720, 2760) sized 11055 x
    // 3615. Being created after the list, the label is stacked above it.
    Twips::Imposta(
        lblPrimoAvvio, Twips::Geometria(lvwProdotti).adjusted(600, 600, -600, -1200));
    lblPrimoAvvio->setWordWrap(true);
    lblPrimoAvvio->setAlignment(Qt::AlignCenter);
    lblPrimoAvvio->setTextFormat(Qt::RichText);
    // Without its own background the rows beneath would show through the text.
    lblPrimoAvvio->setAutoFillBackground(true);
    lblPrimoAvvio->setFrameShape(QFrame::StyledPanel);
    {
        QFont f = font();
        f.setPointSizeF(11 * Twips::Scala());
        lblPrimoAvvio->setFont(f);
    }
    lblPrimoAvvio->setText(QStringLiteral(
        "<p><b>Nessun collegamento al database configurato.</b></p>"
        "<p>Scegli <b>Configurazione &gt; Configura Connessione SQL</b>, scrivi server, utente, password "
        "e database del negozio, premi <b>TESTA e SALVA</b> e poi <b>ESCI</b>; infine fai clic sul "
        "riquadro rosso <b>NO</b> qui in alto.</p>"
        "<p>Per una prova senza server, con un database di prova fatto da contamerce-database, scrivi "
        "come stringa di connessione <tt>Provider=SQLite;Data Source=demo.db</tt></p>"));
    lblPrimoAvvio->hide();

    // the controls under the rest of the area take their clicks
    for (QWidget* strato : {static_cast<QWidget*>(this), m_piede}) {
        QRegion controlli;
        // Hidden children count as well, so lblConteggioCieco is already inside the mask when
        // Cieco shows it.
        for (const QWidget* w : strato->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            controlli += w->geometry();
        // The mask limits painting as well as the mouse, and it is computed once: a child added or
        // moved outside it later would be neither seen nor clicked unless the mask is set again.
        strato->setMask(controlli);
    }
}

// With thirty results the search panel ends at 360 + 7695 = 8055 twips, past the top of the
// buttons at 7680, so the footer has to be stacked above it.
void PannelloLista::AlzaPiede() { m_piede->raise(); }

void PannelloLista::MettiFiltro(QToolBar* barra)
{
    barra->addWidget(new QLabel(QStringLiteral(" Filtro elenco contati: "), barra));
    txtFiltroLista = new QLineEdit(barra);
    txtFiltroLista->setObjectName(QStringLiteral("txtFiltroLista"));
    txtFiltroLista->setClearButtonEnabled(true);
    txtFiltroLista->setPlaceholderText(QStringLiteral("descrizione, codice o barcode"));
    txtFiltroLista->setFixedWidth(320);
    barra->addWidget(txtFiltroLista);
    // The filter is applied at each change of the text, without its outer spaces: " pane "
    // searches for "pane".
    connect(txtFiltroLista, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_filtro->ImpostaTesto(t.trimmed()); });
}

void PannelloLista::MettiStato(QStatusBar* stato)
{
    lblAggiornamento = new QLabel(stato);
    lblAggiornamento->setObjectName(QStringLiteral("lblAggiornamento"));
    // A permanent widget is not covered by the status bar's temporary messages.
    stato->addPermanentWidget(lblAggiornamento);
}

void PannelloLista::MostraAggiornamento(const QString& testo)
{
    // The label exists only after MettiStato; before that the text is dropped.
    if (lblAggiornamento)
        lblAggiornamento->setText(testo);
}

void PannelloLista::ImpostaColonne()
{
    QStringList intestazioni;
    for (const ColonnaLista& c : Colonne)
        intestazioni << QString::fromUtf8(c.intestazione);
    // The model needs its columns first: the header has no sections to hide or resize until then.
    m_modello->ImpostaColonne(intestazioni);

    // A list of a hundred thousand lines: fixed row heights (VistaConteggi)
    // and widths, so that the view never measures lines that are not on screen.
    lvwProdotti->setSortingEnabled(false);
    QHeaderView* h = lvwProdotti->header();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < int(Colonne.size()); ++i) {
        // At scale 1, 500 twips give 33.3 and so 33 pixels; at scale 1.5 they give 50. A width of
        // 0 stays 0 at any scale and hides the column.
        const int pixel = qRound(Colonne[size_t(i)].twips * Twips::Scala() / TwipsPerPixel);
        lvwProdotti->setColumnHidden(i, pixel == 0);
        if (pixel > 0)
            h->resizeSection(i, pixel);
    }
    // After the loop, because the loop shows every column that has a width, this one included (800
    // twips).
    if (m_cieco)
        lvwProdotti->setColumnHidden(ModelloInventario::QtaTarvino, true);
}

// To be called once: a second call would connect the handler again, and one click would then move
// two steps.
void PannelloLista::Ordinabile()
{
    // A click on a header sorts by it, a second one the other way round, a
    // third goes back to the table's order.
    QHeaderView* h = lvwProdotti->header();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    connect(h, &QHeaderView::sectionClicked, this, [this, h](int colonna) {
        // The filter itself holds the sort state, so the three steps need no field of their own.
        const int prima = m_filtro->sortColumn();
        const Qt::SortOrder verso = m_filtro->sortOrder();
        if (prima == colonna && verso == Qt::DescendingOrder) {
            m_filtro->sort(-1);
            h->setSortIndicatorShown(false);
        } else {
            // Another column starts again from ascending: after two clicks on column 3, a click on
            // column 10 sorts ascending by 10.
            const Qt::SortOrder nuovo = prima == colonna ? Qt::DescendingOrder : Qt::AscendingOrder;
            m_filtro->sort(colonna, nuovo);
            h->setSortIndicator(colonna, nuovo);
            h->setSortIndicatorShown(true);
        }
        // Sorting moves the current row elsewhere, so the view follows it; with no current row the
        // scroll position is left alone.
        if (const QModelIndex i = lvwProdotti->currentIndex(); i.isValid())
            lvwProdotti->scrollTo(i);
    });
}

void PannelloLista::AllargaColonne()
{
    // Each column at least as wide as its title and the texts of its first
    // lines (a date, a code, a quantity): the widths above are the least.
    // The description keeps its width and shows "..." at its end.
    QHeaderView* h = lvwProdotti->header();
    const QFontMetrics titolo(h->font());
    const QFontMetrics testo(lvwProdotti->font());
    // Rows are taken from the filter, so these are the first ones in the order shown. With an
    // empty list the titles alone decide.
    const int righe = qMin(m_filtro->rowCount(), 200);
    for (int c = 0; c < int(Colonne.size()); ++c) {
        if (lvwProdotti->isColumnHidden(c) || c == ModelloInventario::Descrizione)
            continue;
        // In pixels: a title 60 wide asks for 84 and a text 90 wide for 104, so a column of 53
        // becomes 104.
        int serve = titolo.horizontalAdvance(QString::fromUtf8(Colonne[size_t(c)].intestazione)) + 24;
        for (int r = 0; r < righe; ++r)
            serve = qMax(serve, testo.horizontalAdvance(m_filtro->index(r, c).data().toString()) + 14);
        // Columns grow and never shrink here, so a column the user dragged wider keeps its width.
        if (h->sectionSize(c) < serve)
            h->resizeSection(c, serve);
    }
}

QModelIndex PannelloLista::IndiceLista(int riga, int colonna) const
{
    if (riga < 0 || riga >= m_modello->rowCount())
        return {};
    return m_filtro->mapFromSource(m_modello->index(riga, colonna));
}

int PannelloLista::RigaLista(const QModelIndex& vista) const
{
    if (!vista.isValid())
        return -1;
    // Indexes of the filter are mapped back to the model, while one that belongs to another model
    // is taken as the model's own, since mapToSource accepts the filter's indexes alone.
    const QModelIndex i = vista.model() == m_filtro ? m_filtro->mapToSource(vista) : vista;
    return i.isValid() ? i.row() : -1;
}

int PannelloLista::RigaCorrente() const { return RigaLista(lvwProdotti->currentIndex()); }

void PannelloLista::RendiCorrente(int riga, bool mostra)
{
    if (const QModelIndex i = IndiceLista(riga); i.isValid()) {
        // Moves the current index and selects the whole row in one call. For a hidden line this is
        // skipped, and the earlier current row and selection stay.
        lvwProdotti->selectionModel()->setCurrentIndex(i,
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (mostra)
            lvwProdotti->scrollTo(i);
    }
}

void PannelloLista::ScorriA(int riga)
{
    if (const QModelIndex i = IndiceLista(riga); i.isValid())
        lvwProdotti->scrollTo(i);
}

// The index handed to the view is invalid when the line is out of range or hidden by the filter.
void PannelloLista::PreparaSalto(int riga) { lvwProdotti->PreparaSalto(IndiceLista(riga)); }

void PannelloLista::MostraTotali(double statistico, double reale)
{
    TxtTotStatistico->setText(TestoNumero(statistico));
    TxtTotReale->setText(TestoNumero(reale));
    // Last, because FormattaNumero can throw; TxtDiff then keeps its earlier text. The difference
    // is positive when TOT MAG is the larger: 120 and 112.5 give 7.5.
    TxtDiff->setText(FormattaNumero(statistico - reale, 2));
}

void PannelloLista::SvuotaTotali()
{
    for (QLineEdit* t : {TxtTotStatistico, TxtTotReale, TxtDiff})
        t->clear();
}

QString PannelloLista::TestoTotaleReale() const { return TxtTotReale->text(); }

// Hides the footer's controls at once, but the column just through m_cieco, at the next
// ImpostaColonne. MostraTotali goes on writing the hidden fields.
void PannelloLista::Cieco()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, TxtTotStatistico, Label3, TxtDiff})
        w->hide();
    lblConteggioCieco->show();
    m_cieco = true;
}

void PannelloLista::MostraPrimoAvvio(bool mostra) { lblPrimoAvvio->setVisible(mostra); }

QList<QWidget*> PannelloLista::GiroTab() const
{
    QList<QWidget*> giro{lvwProdotti, cmdSelezionaTutto, cmdDeselezionaTutto};
    // The filter field exists only after MettiFiltro. The totals are left out because they take
    // the focus by mouse alone.
    if (txtFiltroLista)
        giro << txtFiltroLista;
    return giro;
}
