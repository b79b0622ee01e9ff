#pragma once
#include <QPalette>
#include <QWidget>

#include <initializer_list>

/// Paints `colore` into the roles of the control's palette: by default its
/// background whatever the control (field, label, button).
inline void Sfondo(QWidget* w, const QColor& colore,
                   std::initializer_list<QPalette::ColorRole> ruoli = {QPalette::Base, QPalette::Window,
                                                                       QPalette::Button})
{
    QPalette p = w->palette();
    for (const QPalette::ColorRole r : ruoli)
        p.setColor(r, colore);
    w->setPalette(p);
}
