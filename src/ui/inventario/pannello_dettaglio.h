#pragma once
// The detail panel of the main window: the fields of the product loaded for a count.
#include <QWidget>

class QLabel;
class QLineEdit;
class ModelloInventario;
class SessioneConteggio;
struct ProdottoCaricato;

/// The column of labels and read-only fields on the right of the main window
/// (TxtBarcode ... txtProdeliminto, and the hidden TxtIdInvReale), filled from
/// the session's loaded product: as a load shows it, or, for a line of the
/// counted list picked, as the list shows that line; empty when none is
/// loaded. It covers the client area, as its fields stand in the area's
/// coordinates, and takes the mouse over its fields only.
class PannelloDettaglio : public QWidget {
    Q_OBJECT
public:
    PannelloDettaglio(QWidget* area, const SessioneConteggio& sessione, const ModelloInventario& lista);

    /// txtQtaReale: the quantity already counted of the product, where the
    /// session has none to say ("?": not known while the database is away).
    void ImpostaContato(const QString& testo);
    /// Every field empty; the barcode stays with `conservaBarcode`.
    void Svuota(bool conservaBarcode = false);
    /// The description bar says "Prodotto non trovato", in red, or no more.
    void SegnaNonTrovato(bool nonTrovato);
    /// A blind count: the book stock is not shown (its field keeps its text).
    void NascondiGiacenza(bool nascondi);

    /// The texts the product edit starts from.
    QString TestoCodice() const;
    QString TestoDescrizione() const;
    QString TestoBarcode() const;
    QString TestoPrezzoPubblico() const;
    QString TestoPrezzoAcquisto() const;
    /// TxtIdInvReale: the key of the counted line picked, "" when none.
    QString TestoChiaveRiga() const;

private:
    void MostraSessione();
    /// The fields of product `p`, as a load shows them.
    void Mostra(const ProdottoCaricato& p);
    /// The fields of line `riga` of the counted list, as the list shows them.
    void MostraRiga(int riga);

    const SessioneConteggio& m_sessione;
    const ModelloInventario& m_lista;
    QLabel* Barcode = nullptr;
    QLineEdit* TxtBarcode = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* TxtDetCodiceLoro = nullptr;
    QLabel* Label14 = nullptr;
    QLineEdit* txtDescrizione1 = nullptr;
    QLabel* Label34 = nullptr;
    QLineEdit* txtQta = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* txtQtaReale = nullptr;
    QLabel* Label25 = nullptr;
    QLineEdit* txtPrVe1 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* txtPrezAcquisto = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* TxtIdProdotto = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* txtProdeliminto = nullptr;
    QLineEdit* TxtIdInvReale = nullptr;
};
