#pragma once
#include <QCursor>
#include <QGuiApplication>

#include <utility>

/// The busy pointer while the database is at work, put back on every way out
/// (or earlier, by Normale, before a message box).
class PuntatoreOccupato {
public:
    PuntatoreOccupato() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PuntatoreOccupato() { Normale(); }
    PuntatoreOccupato(const PuntatoreOccupato&) = delete;
    PuntatoreOccupato& operator=(const PuntatoreOccupato&) = delete;
    void Normale()
    {
        if (std::exchange(m_attivo, false))
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_attivo = true;
};
