#pragma once
#include "dati/da_contare.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class Errore;
class Connessione;
class SegnalatoreErrori;

/// The products not counted yet, read a page at a time as the view scrolls
/// (by IDProdotto, after the last one read), so a million of them cost no
/// more to open than one page.
class ModelloDaContare : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna { Codice,
                   Barcode,
                   Descrizione,
                   Giacenza,
                   Valore,
                   NumeroColonne };
    using Caricatore = std::function<QVector<DaContare::Prodotto>(qint64 dopoId, int righe)>;
    static constexpr int RighePagina = 200;

    explicit ModelloDaContare(QObject* parent = nullptr);

    /// Starts again from the first page with `caricatore`; a failing page
    /// ends the list and goes to `suErrore`.
    void Imposta(Caricatore caricatore, std::function<void(const Errore&)> suErrore);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const DaContare::Prodotto& ProdottoRiga(int riga) const { return m_righe.at(riga); }

private:
    Caricatore m_caricatore;
    std::function<void(const Errore&)> m_suErrore;
    QVector<DaContare::Prodotto> m_righe;
    bool m_finito = true;
};

/// "Da contare": what is left to count, its number and value, a filter by
/// description or code, Prodotti or (on the check box) ProdottiC. A double
/// click or Enter on a product closes it with that product chosen.
class FrmDaContare : public QDialog {
    Q_OBJECT
public:
    /// `cieco` hides the book stock and its value (blind count).
    FrmDaContare(Connessione& conn, SegnalatoreErrori& segnalatore, bool cieco, QWidget* parent = nullptr);

    struct Scelta {
        qint64 id = 0;
        Tabella tabella{};   // Prodotti
        QString codice;
        QString descrizione;
    };
    /// The product chosen, once the dialog was accepted.
    const Scelta& scelta() const { return m_scelta; }

    /// Reads the list and its summary again (the filter's timer calls it).
    void Aggiorna();

    ModelloDaContare* modello() const { return m_modello; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    // controls (objectName() is the same name; tests find them by it)
    QLineEdit* txtFiltro = nullptr;
    QCheckBox* chkEliminati = nullptr;
    QTableView* lvwDaContare = nullptr;
    QLabel* lblRiepilogo = nullptr;
    QPushButton* cmdConta = nullptr;
    QPushButton* cmdChiudi = nullptr;

    void Scegli(int riga);
    Tabella TabellaScelta() const;

    Connessione& m_conn;
    SegnalatoreErrori& m_segnalatore;
    bool m_cieco;
    ModelloDaContare* m_modello = nullptr;
    QTimer* m_ritardoFiltro = nullptr;
    Scelta m_scelta;
};
