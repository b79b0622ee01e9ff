#pragma once
#include "core/segnalatore.h"

class ConnessionePrincipale;
class Piattaforma;
class QWidget;

/// "DataBase SQL non Connesso Correttamente!!"
extern const QString TestoNonConnesso;

/// The message of the connection check, also for a link that broke during an
/// action and could not be reopened: a box over `finestra`.
void MessaggioNonConnesso(QWidget* finestra);

/// A warning ("Attenzione!!", OK) over `finestra` that the operator closes.
void Attenzione(QWidget* finestra, const QString& testo);

/// The connection check of an action: when the main connection is not open
/// and cannot be opened again, enables `finestra`, shows MessaggioNonConnesso
/// and returns false.
bool ConnessioneAperta(ConnessionePrincipale& principale, QWidget* finestra);

/// The program's error reporter: a trapped error names the active window and
/// its focused control and goes to the error dialog (FrmErrore), whose button
/// ends the program; a lost link is not irreversible and gets
/// MessaggioNonConnesso instead, as the next action opens it again.
class SegnalatoreFinestra : public SegnalatoreErrori {
public:
    explicit SegnalatoreFinestra(Piattaforma& piattaforma) : m_piattaforma(piattaforma) {}
    /// FrmErrore over the active window; without a window system, the
    /// standard error.
    void MostraErrore(const RapportoErrore& r) override;
    void Segnala(const Errore& e, short linea = 0, const QString& etichetta = {}) override;

private:
    Piattaforma& m_piattaforma;
};
