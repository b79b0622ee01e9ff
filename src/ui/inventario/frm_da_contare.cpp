/*
 * Shows the products left to count and hands back the one chosen. Aggiorna reads the summary, then
 * gives ModelloDaContare a loader bound to the current table and filter and fetches the first
 * page; the view asks for the others through canFetchMore and fetchMore as it scrolls. Typing
 * reaches Aggiorna through a timer, the check box directly. Double click, Conta and Enter in the
 * list end in Scegli, which fills m_scelta and accepts the dialog.
 */
#include "ui/inventario/frm_da_contare.h"

#include "ui/comune/campi.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/segnalatore.h"
#include "core/numeri.h"
#include "core/tabelle.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// ModelloDaContare

ModelloDaContare::ModelloDaContare(QObject* parent) : QAbstractTableModel(parent) {}

void ModelloDaContare::Imposta(Caricatore caricatore, std::function<void(const Errore&)> suErrore)
{
    beginResetModel();
    m_caricatore = std::move(caricatore);
    m_suErrore = std::move(suErrore);
    m_righe.clear();
    // Without a loader the list is finished from the start, so fetchMore does not call an empty
    // std::function, which would throw.
    m_finito = !m_caricatore;
    endResetModel();
}

int ModelloDaContare::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloDaContare::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : NumeroColonne;
}

QVariant ModelloDaContare::data(const QModelIndex& indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_righe.size())
        return {};
    const DaContare::Prodotto& p = m_righe.at(indice.row());
    // Relies on the order of Colonna: Giacenza and Valore come last, so the comparison picks out
    // the two number columns.
    if (ruolo == Qt::TextAlignmentRole)
        return indice.column() >= Giacenza ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (ruolo != Qt::DisplayRole)
        return {};
    switch (indice.column()) {
    case Codice: return p.codice;
    case Barcode: return p.barcode;
    case Descrizione: return p.descrizione;
    case Giacenza: return TestoNumero(p.giacenza);
    case Valore: return FormattaNumero(p.valore(), 2) + QStringLiteral(" €");
    default: return {};
    }
}

QVariant ModelloDaContare::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole)
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    static const char* const Titoli[NumeroColonne] = {"CodInterno", "Barcode", "Descrizione",
                                                      "Giacenza", "Valore acquisto"};
    return sezione >= 0 && sezione < NumeroColonne ? QString::fromUtf8(Titoli[sezione]) : QVariant();
}

bool ModelloDaContare::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_finito;
}

// Pages go by key, not by offset: the loader gets the id of the last row held, or 0 for the first
// page, and must return rows in rising id order, or some would be skipped or repeated. With 450
// products the pages hold 200, 200 and 50 rows, and the short one ends the list. With 400 the
// third page comes back empty and ends it.
void ModelloDaContare::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_finito)
        return;
    QVector<DaContare::Prodotto> pagina;
    try {
        pagina = m_caricatore(m_righe.isEmpty() ? 0 : m_righe.last().id, RighePagina);
    } catch (const Errore& e) {
        // Set before the callback, so a view that asks for more while the error is being reported
        // does not start the same failing read again. The rows already read stay in the list.
        m_finito = true;
        if (m_suErrore)
            m_suErrore(e);
        return;
    }
    if (pagina.size() < RighePagina)
        m_finito = true;
    // An empty page must not reach beginInsertRows: after 400 rows it would announce 400 to 399,
    // which is no valid range.
    if (pagina.isEmpty())
        return;
    const int primo = int(m_righe.size());
    // The last row is inclusive: 50 rows added to 200 are announced as 200 to 249.
    beginInsertRows({}, primo, primo + int(pagina.size()) - 1);
    m_righe += pagina;
    endInsertRows();
}

// ---------------------------------------------------------------------------
// FrmDaContare

FrmDaContare::FrmDaContare(Connessione& conn, SegnalatoreErrori& segnalatore, bool cieco, QWidget* parent)
    : QDialog(parent), m_conn(conn), m_segnalatore(segnalatore), m_cieco(cieco)
{
    setObjectName(QStringLiteral("frmDaContare"));
    setWindowTitle(QStringLiteral("Da contare"));
    resize(900, 600);

    auto* filtro = new QLabel(QStringLiteral("Filtro (descrizione o codice)"), this);
    txtFiltro = new QLineEdit(this);
    txtFiltro->setObjectName(QStringLiteral("txtFiltro"));
    txtFiltro->setClearButtonEnabled(true);
    filtro->setBuddy(txtFiltro);
    chkEliminati = new QCheckBox(QStringLiteral("Prodotti eliminati"), this);
    chkEliminati->setObjectName(QStringLiteral("chkEliminati"));

    lvwDaContare = new QTableView(this);
    lvwDaContare->setObjectName(QStringLiteral("lvwDaContare"));
    m_modello = new ModelloDaContare(this);
    lvwDaContare->setModel(m_modello);
    lvwDaContare->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwDaContare->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwDaContare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwDaContare->setWordWrap(false);
    lvwDaContare->verticalHeader()->hide();
    // fixed heights: the view never measures rows it has not fetched
    lvwDaContare->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvwDaContare->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* h = lvwDaContare->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->resizeSection(ModelloDaContare::Codice, 110);
    h->resizeSection(ModelloDaContare::Barcode, 120);
    h->resizeSection(ModelloDaContare::Descrizione, 380);
    h->resizeSection(ModelloDaContare::Giacenza, 90);
    h->setStretchLastSection(true);
    // The blind count hides the columns only; the model still holds stock and value, and
    // ProdottoRiga returns them.
    lvwDaContare->setColumnHidden(ModelloDaContare::Giacenza, m_cieco);
    lvwDaContare->setColumnHidden(ModelloDaContare::Valore, m_cieco);
    lvwDaContare->installEventFilter(this);

    lblRiepilogo = new QLabel(this);
    lblRiepilogo->setObjectName(QStringLiteral("lblRiepilogo"));
    QFont grassetto = lblRiepilogo->font();
    grassetto.setBold(true);
    lblRiepilogo->setFont(grassetto);
    cmdConta = new QPushButton(QStringLiteral("Conta"), this);
    cmdConta->setObjectName(QStringLiteral("cmdConta"));
    cmdChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    // Buttons in a QDialog are autoDefault unless told otherwise, and an Enter that reaches the
    // dialog would click one of them.
    cmdConta->setAutoDefault(false);
    cmdChiudi->setAutoDefault(false);

    auto* riga1 = new QHBoxLayout;
    riga1->addWidget(filtro);
    riga1->addWidget(txtFiltro, 1);
    riga1->addWidget(chkEliminati);
    auto* riga3 = new QHBoxLayout;
    riga3->addWidget(lblRiepilogo, 1);
    riga3->addWidget(cmdConta);
    riga3->addWidget(cmdChiudi);
    auto* l = new QVBoxLayout(this);
    l->addLayout(riga1);
    l->addWidget(lvwDaContare, 1);
    l->addLayout(riga3);

    // A count over a million products per keystroke would make typing wait.
    m_ritardoFiltro = new QTimer(this);
    m_ritardoFiltro->setObjectName(QStringLiteral("ritardoFiltro"));
    m_ritardoFiltro->setSingleShot(true);
    m_ritardoFiltro->setInterval(250);
    connect(m_ritardoFiltro, &QTimer::timeout, this, &FrmDaContare::Aggiorna);
    // Each change starts the timer afresh: keys at 0, 100 and 200 ms give one reading, at about
    // 450 ms.
    connect(txtFiltro, &QLineEdit::textChanged, m_ritardoFiltro, qOverload<>(&QTimer::start));
    connect(chkEliminati, &QCheckBox::toggled, this, &FrmDaContare::Aggiorna);
    connect(lvwDaContare, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { Scegli(i.row()); });
    connect(cmdConta, &QPushButton::clicked, this, [this] {
        const QModelIndex i = lvwDaContare->currentIndex();
        Scegli(i.isValid() ? i.row() : -1);
    });
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::reject);
    txtFiltro->installEventFilter(this);

    Aggiorna();
}

Tabella FrmDaContare::TabellaScelta() const
{
    return chkEliminati->isChecked() ? Tabella::ProdottiC : Tabella::Prodotti;
}

void FrmDaContare::Aggiorna()
{
    // Called by the check box or a key while the timer runs, this reading already covers the typed
    // text; the timeout would only repeat it.
    m_ritardoFiltro->stop();
    const QString filtro = txtFiltro->text().trimmed();
    const Tabella tabella = TabellaScelta();
    Connessione& conn = m_conn;
    auto segnala = [this](const Errore& e) { m_segnalatore.Segnala(e, 0, QStringLiteral("(Da contare)")); };
    if (!conn.Aperta()) {
        // The empty loader clears the old rows and leaves nothing for the view to fetch while the
        // connection is closed.
        m_modello->Imposta({}, {});
        lblRiepilogo->setText(QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const DaContare::Riepilogo r = DaContare::Rimasti(conn, tabella, filtro);
        QString testo = QStringLiteral("Da contare: %1 %2")
                            .arg(FormattaNumero(double(r.prodotti), 0).chopped(1),
                                 r.prodotti == 1 ? QStringLiteral("prodotto") : QStringLiteral("prodotti"));
        if (!m_cieco)
            testo += QStringLiteral(", valore %1 €").arg(FormattaNumero(r.valore, 2));
        lblRiepilogo->setText(testo);
    } catch (const Errore& e) {
        // Override cursors stack, so every set needs its restore. The wait cursor comes off while
        // the error is reported and goes back on for the page below; the last line of the method
        // takes it off for good.
        lblRiepilogo->clear();
        QApplication::restoreOverrideCursor();
        segnala(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Table and filter are captured by value: the pages fetched later by scrolling continue the
    // same query, even if the text in the box has changed meanwhile and the timer has not fired
    // yet. The connection is captured by reference and must outlive the model's use of the loader.
    m_modello->Imposta(
        [&conn, tabella, filtro](qint64 dopo, int righe) {
            return DaContare::Pagina(conn, tabella, filtro, dopo, righe);
        },
        segnala);
    // the first page now, so the window opens with its rows
    if (m_modello->canFetchMore({}))
        m_modello->fetchMore({});
    // With the first line current, Enter or Conta works without an arrow key or a click first.
    if (m_modello->rowCount() > 0)
        lvwDaContare->setCurrentIndex(m_modello->index(0, 0));
    QApplication::restoreOverrideCursor();
}

// Callers pass -1 when no line is current, and the range check turns that into no action. The
// table is read from the check box only now; it still matches the rows because toggling it runs
// Aggiorna at once. Code and description are copied into m_scelta, so the choice does not depend
// on the model's rows afterwards.
void FrmDaContare::Scegli(int riga)
{
    if (riga < 0 || riga >= m_modello->rowCount())
        return;
    const DaContare::Prodotto& p = m_modello->ProdottoRiga(riga);
    m_scelta = {p.id, TabellaScelta(), p.codice, p.descrizione};
    accept();
}

bool FrmDaContare::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The keyboard alone: Down or Enter in the filter goes to the list (of
    // what is typed, not of the last filter), Enter there loads the product.
    if (oggetto == txtFiltro && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        if (tasto == Qt::Key_Down || tasto == Qt::Key_PageDown || tasto == Qt::Key_Return
            || tasto == Qt::Key_Enter) {
            // A running timer means the rows are older than the text. Reading now keeps a quick
            // Enter from leading to a line of the previous filter.
            if (m_ritardoFiltro->isActive())
                Aggiorna();
            lvwDaContare->setFocus(Qt::TabFocusReason);
            const QModelIndex i = lvwDaContare->currentIndex();
            if (i.isValid())
                lvwDaContare->selectionModel()->select(
                    i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // The key stops here, so neither the field nor the dialog acts on it as well.
            return true;
        }
    }
    if (oggetto == lvwDaContare && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent*>(evento)->key();
        if (TastoInvio(tasto)) {
            const QModelIndex i = lvwDaContare->currentIndex();
            Scegli(i.isValid() ? i.row() : -1);
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
