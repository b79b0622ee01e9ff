#pragma once
#include <QDialog>

class Piattaforma;
struct RapportoErrore;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

/// The error dialog: tells the operator that the program met an irreversible
/// error; "&ESCI" appends the report to LogErrori.TXT and ends the program.
class FrmErrore : public QDialog {
    Q_OBJECT
public:
    explicit FrmErrore(Piattaforma& piattaforma, QWidget* parent = nullptr);

    void Timer1_Timer();
    void CmdEsci_Click();

    /// Puts the report on display, with the program's version.
    void Mostra(const RapportoErrore& r);

    /// The two lines of LogErrori.TXT for the report on display.
    static QString RigaIntestazione();
    QString RigaDati() const;

private:
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* lblNumero;
    QLabel* Label4;
    QLabel* lblLinea;
    QLabel* Label6;
    QPlainTextEdit* txtDescrizione;
    QLabel* Label7;
    QLabel* lblVersione;
    QLabel* Label5;
    QLabel* lblForm;
    QLabel* Label8;
    QLabel* lblOggetto;
    QPushButton* CmdEsci;
    QTimer* Timer1;
    Piattaforma& m_piattaforma;
};
