#pragma once
// The counted list panel of the main window: its view, model, filter and totals.
#include <QModelIndex>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class FiltroLista;
class ModelloInventario;
class VistaConteggi;

/// The counted rows (lvwProdotti over ModelloInventario, sorted and filtered
/// by FiltroLista), the buttons of the check marks and the three totals under
/// them. It covers the client area, as its controls stand in the area's
/// coordinates, and takes the mouse over its controls only; the buttons and
/// the totals are in a layer of their own over it (AlzaPiede).
class PannelloLista : public QWidget {
    Q_OBJECT
public:
    explicit PannelloLista(QWidget* area);

    ModelloInventario* modello() const { return m_modello; }
    FiltroLista* filtro() const { return m_filtro; }

    /// The sixteen columns, their titles and widths (the book stock's hidden
    /// in a blind count); sorting by a click on a title once the columns are
    /// there (Ordinabile).
    void ImpostaColonne();
    void Ordinabile();
    /// The columns widened to their title and to the texts of the first lines.
    void AllargaColonne();
    /// The index the view shows for line `riga` of the model (invalid when
    /// the filter hides it); the line of an index of the view.
    QModelIndex IndiceLista(int riga, int colonna = 0) const;
    int RigaLista(const QModelIndex& vista) const;
    /// The model's line of the view's current index, -1 when none.
    int RigaCorrente() const;
    /// Line `riga` current and selected, scrolled to when `mostra`; nothing
    /// for a line the filter hides.
    void RendiCorrente(int riga, bool mostra);
    /// Line `riga` scrolled to, nothing else.
    void ScorriA(int riga);
    /// The lines a save of line `riga` will jump to get their texts laid out.
    void PreparaSalto(int riga);

    /// The totals; throws Errore for a difference FormattaNumero cannot write
    /// (the other two are shown).
    void MostraTotali(double statistico, double reale);
    void SvuotaTotali();
    QString TestoTotaleReale() const;
    /// A blind count: the book stock, its total and the difference are not shown.
    void Cieco();
    /// Where the list stands, what to do while no connection is stored.
    void MostraPrimoAvvio(bool mostra);
    /// The buttons and the totals over the area's other controls (the search
    /// panel, which grows over the list down to them).
    void AlzaPiede();
    /// The text field that narrows the list, with its caption, in `barra`.
    void MettiFiltro(QToolBar* barra);
    /// In `stato`, on its right: when the list was last compared whole, on a long list.
    void MettiStato(QStatusBar* stato);
    void MostraAggiornamento(const QString& testo);
    /// The controls in the order the Tab key goes through them.
    QList<QWidget*> GiroTab() const;

Q_SIGNALS:
    /// A click on line `riga` of the model.
    void RigaCliccata(int riga);
    void SelezionaTutto();
    void DeselezionaTutto();

private:
    VistaConteggi* lvwProdotti = nullptr;
    QPushButton* cmdSelezionaTutto = nullptr;
    QPushButton* cmdDeselezionaTutto = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* TxtTotStatistico = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TxtTotReale = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* TxtDiff = nullptr;
    QLabel* lblConteggioCieco = nullptr;
    QLabel* lblPrimoAvvio = nullptr;
    QLineEdit* txtFiltroLista = nullptr;   // narrows the lines by text
    QLabel* lblAggiornamento = nullptr;    // when the list was last compared whole
    ModelloInventario* m_modello = nullptr;
    FiltroLista* m_filtro = nullptr;
    QWidget* m_piede = nullptr;   // the buttons and the totals
    bool m_cieco = false;
};
