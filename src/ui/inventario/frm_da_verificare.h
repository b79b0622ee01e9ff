#pragma once
#include <QDialog>

class RipresaGiornale;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

/// "Conteggi da verificare": the counts of the station's journal that could not
/// be applied by themselves (an unknown code, a product deleted meanwhile, a
/// quantity the database refused, a lost answer that the row's total cannot
/// tell). Each is applied to a product the operator names, or discarded.
class FrmDaVerificare : public QDialog {
    Q_OBJECT
public:
    FrmDaVerificare(RipresaGiornale& ripresa, QWidget* parent = nullptr);

    /// Reads the list again from the journal.
    void Aggiorna();

private:
    void Applica();
    void Scarta();
    qint64 VoceScelta() const;   // 0 when no line is chosen

    RipresaGiornale& m_ripresa;
    QTableWidget* lstDaVerificare = nullptr;
    QLineEdit* txtCodiceProdotto = nullptr;
    QLabel* lblEsito = nullptr;
    QPushButton* cmdApplica = nullptr;
    QPushButton* cmdScarta = nullptr;
    QPushButton* cmdChiudi = nullptr;
};
