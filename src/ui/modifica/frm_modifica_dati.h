#pragma once
#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class ConnessionePrincipale;
class SegnalatoreErrori;
enum class Tabella : quint8;

/// What the dialog takes from the main window when it opens: the detail
/// fields of the product on display and the product id of the selected
/// result row.
struct DatiModificaProdotto {
    QString codice;           // TxtDetCodiceLoro
    QString descrizione;      // txtDescrizione1
    QString barcode;          // TxtBarcode
    QString prezzoVendita;    // txtPrVe1
    QString prezzoAcquisto;   // txtPrezAcquisto
    qint64 idScelto = 0;      // IDProdotto of the selected row of ListProdotti
    Tabella tabella{};        // the table of the product on display ({}: Prodotti)
};

/// The product edit dialog: corrects barcode, description and prices of a
/// product in Prodotti or ProdottiC. Shown modally over the main window.
class FrmModificaDati : public QDialog {
    Q_OBJECT
public:
    /// `pulisciRicerca` is the main window's side of CmdEsci: it empties
    /// ListProdotti, txtCodice and txtNome.
    FrmModificaDati(ConnessionePrincipale& principale, SegnalatoreErrori& segnalatore, const DatiModificaProdotto& dati,
                    std::function<void()> pulisciRicerca, QWidget* parent = nullptr);
    ~FrmModificaDati() override;

    void cmdSalva_Click();
    void CmdEsci_Click();

    /// Closing by Escape or by the close box goes the way of CmdEsci.
    void reject() override;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    // --- controls (objectName() is the same name; tests find them by it) ----
    QLabel* Label1 = nullptr;   // "Codice Prodotto"
    QLabel* lblCodice = nullptr;
    QLabel* Label2 = nullptr;   // "Descrizione"
    QLabel* lblDescrizione = nullptr;
    QLabel* Label3 = nullptr;   // "Barcode Fornitore"
    QLineEdit* txtBarcodeForn = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label4 = nullptr;   // "Codice"
    QLineEdit* TxtDetCodiceLoro = nullptr;
    QLabel* Label5 = nullptr;   // "Descrizione"
    QLineEdit* txtDescrizione1 = nullptr;
    QLabel* Label6 = nullptr;   // "Prezzo Ven.1"
    QLineEdit* txtPrVe1 = nullptr;
    QLabel* Label7 = nullptr;   // "Prezzo Acq 1"
    QLineEdit* txtPrAcq1 = nullptr;
    QLabel* Label8 = nullptr;   // "BarCode"
    QLineEdit* txtBarcodeForn2 = nullptr;
    QPushButton* cmdSalva = nullptr;
    QPushButton* CmdEsci = nullptr;

    void CostruisciFinestra();
    void Form_Load();
    void Form_Activate();
    void Campo_GotFocus(QLineEdit* campo, bool perMouse);
    void Campo_LostFocus(QLineEdit* campo);
    /// True when the typed character is refused.
    bool Prezzo_KeyPress(QLineEdit* campo, const QKeyEvent* tasto);
    void Prezzo_LostFocus(QLineEdit* campo);
    /// The caption of a price field, as the messages name it.
    QString NomePrezzo(const QLineEdit* campo) const;
    void Campo_KeyUp(QLineEdit* campo, int tasto);

    ConnessionePrincipale& m_principale;
    SegnalatoreErrori& m_segnalatore;
    DatiModificaProdotto m_dati;
    std::function<void()> m_pulisciRicerca;
    bool m_attivato = false;
    QObject* m_invioPremutoIn = nullptr;   // the field that saw the last Enter press
};
