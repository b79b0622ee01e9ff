#pragma once
#include <QPersistentModelIndex>
#include <QTableView>

#include <memory>
#include <optional>
#include <vector>

class QImage;
class QPainter;
class QTimer;
class RigheDipinte;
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
    ~VistaConteggi() override;

    /// The column headers.
    QHeaderView* header() const { return horizontalHeader(); }

    void setModel(QAbstractItemModel* modello) override;

    /// A cell's text laid out once and kept for the paints after, its
    /// rectangles placed once per column and state, a check box drawn once
    /// per look and copied, a whole line painted once and copied while its
    /// cells and the view's look stay (on, the default); off, the style
    /// does all at every paint. The same pixels.
    void RicordaTesti(bool si);
    bool RicordaTesti() const;

    /// Paints beforehand, a line per turn of the event loop, the lines
    /// scrollTo(indice) would bring on screen, and lays out the texts of
    /// `indice`'s own line in the highlight's bold: the jump then copies
    /// them. Another call drops what is left of the one before.
    void PreparaSalto(const QModelIndex& indice);
    /// Texts laid out so far (each paint finds the rest kept).
    quint64 TestiComposti() const;
    /// Lines painted whole so far to be copied after.
    quint64 RigheDipinteInTutto() const;

protected:
    /// Up, Down, Page and Home/End move by lines as in a list view; Left and
    /// Right scroll the columns.
    QModelIndex moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori) override;
    void changeEvent(QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    bool viewportEvent(QEvent* evento) override;

private:
    friend class RigheDipinte;
    StileLista* m_stile = nullptr;
    std::unique_ptr<RigheDipinte> m_righe;
    QPersistentModelIndex m_sopra;   // the cell under the mouse, as the view marks it
    std::vector<quint64> m_timbri;   // a stamp per line, new at each change of it
    quint64 m_ultimoTimbro = 0;
    void Rintimbra();
    QTimer* m_preparazione = nullptr;
    QPersistentModelIndex m_salto;
    int m_prossima = 0, m_ultima = -1;
    struct Aspetto;
    struct ChiaveRiga;
    bool AspettoAttuale(QPainter& p, Aspetto& a);
    std::optional<size_t> ChiaveDi(int riga, const Aspetto& a, ChiaveRiga& k) const;
    QImage DipingiRiga(int riga, const Aspetto& a) const;
    const QImage* RigaDipinta(int riga, const Aspetto& a);
    void PreparaRiga();
    int m_scostamentoPrima = 0;   // of the lines, before a line is put in or taken out
    void PrimaDelCambio();
    void DopoIlCambio(int primaRiga);
    bool SoloBarraVerticale();
    void AdattaAltezzaRighe();
};
