#pragma once
#include <QPersistentModelIndex>
#include <QTableView>

class QTimer;
class StileLista;

/// The view of the counted list: a report list (column headers, whole lines
/// selected, no grid, no line headers, lines of one height) on a table view.
/// A tree view lays every line out again when one is put in or taken out,
/// which at a hundred thousand lines costs more than the save itself; here a
/// line put in or taken out repaints only the lines it moves.
class VistaConteggi : public QTableView {
    Q_OBJECT
public:
    explicit VistaConteggi(QWidget* parent = nullptr);

    /// The column headers.
    QHeaderView* header() const { return horizontalHeader(); }

    void setModel(QAbstractItemModel* modello) override;

    /// A cell's text laid out once and kept for the paints after, its
    /// rectangles placed once per column and state, a check box drawn once
    /// per look and copied (on, the default); off, the style does all at
    /// every paint. The same pixels.
    void RicordaTesti(bool si);
    bool RicordaTesti() const;

    /// Lays out beforehand, a line per turn of the event loop, the texts of
    /// the lines scrollTo(indice) would bring on screen, `indice`'s own line
    /// in the highlight's bold: the jump then paints them without shaping.
    /// Another call drops what is left of the one before.
    void PreparaSalto(const QModelIndex& indice);
    /// Texts laid out so far (each paint finds the rest kept).
    quint64 TestiComposti() const;

protected:
    /// Up, Down, Page and Home/End move by lines as in a list view; Left and
    /// Right scroll the columns.
    QModelIndex moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori) override;
    void changeEvent(QEvent* evento) override;

private:
    StileLista* m_stile = nullptr;
    QTimer* m_preparazione = nullptr;
    QPersistentModelIndex m_salto;
    int m_prossima = 0, m_ultima = -1;
    void PreparaRiga();
    void PrimaDelCambio();
    void DopoIlCambio(int primaRiga);
    void AdattaAltezzaRighe();
};
