#pragma once
// The window's error reporter with the dialog left out, for the tests that
// link the ui.
#include "ui/comune/segnalatore_finestra.h"

#include <functional>

/// The window's reporter with the dialog left out: a report goes to
/// `SuErrore` (the dialog when it is empty); the active window and control are
/// named and a lost link gets its message box, as in the program.
class SegnalatoreProva : public SegnalatoreFinestra {
public:
    SegnalatoreProva(Piattaforma& piattaforma, std::function<void(const RapportoErrore&)> suErrore)
        : SegnalatoreFinestra(piattaforma), SuErrore(std::move(suErrore))
    {
    }
    void MostraErrore(const RapportoErrore& r) override
    {
        if (SuErrore)
            SuErrore(r);
        else
            SegnalatoreFinestra::MostraErrore(r);
    }
    std::function<void(const RapportoErrore&)> SuErrore;
};
