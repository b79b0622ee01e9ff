#pragma once
#include <QLabel>

class ConnessionePrincipale;

/// lblTest1: the state of the main connection, green "OK" or red "NO", grey
/// "..." until the first test answers; a click asks for a test. It follows
/// every change the connection reports (a link found broken, or reopened).
class IndicatoreCollegamento : public QLabel {
    Q_OBJECT
public:
    IndicatoreCollegamento(ConnessionePrincipale& principale, QWidget* parent);

    void Imposta(bool ok);
    void InAttesa();
    /// It shows "OK".
    bool Ok() const;

Q_SIGNALS:
    /// The operator asked for a test of the connection.
    void Cliccato();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
};
