#pragma once
// The main window's tall buttons.
#include <QIcon>
#include <QPushButton>

/// A tall button: its picture above the caption, the caption wrapped.
class PulsanteImmagine : public QPushButton {
public:
    PulsanteImmagine(const QString& testo, const QIcon& icona, QWidget* parent)
        : QPushButton(testo, parent), m_icona(icona) {}

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QIcon m_icona;
};
