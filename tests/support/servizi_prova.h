#pragma once
// The services of a station as main() builds them, on a test's platform, with
// the error reports handed to the test. For the tests that link the ui.
#include "core/log_salva_riga.h"
#include "core/parametri.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "ui/comune/servizi.h"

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

/// One station's services, on a platform that outlives them.
struct ServiziProva {
    ServiziProva(Piattaforma& p, std::function<void(const RapportoErrore&)> suErrore)
        : piattaforma(p), segnalatore(p, std::move(suErrore)), parametri(p, segnalatore), log(p, segnalatore),
          principale(p, parametri)
    {
    }
    ServiziProva(const ServiziProva&) = delete;
    ServiziProva& operator=(const ServiziProva&) = delete;

    /// What the main window is built with.
    Servizi servizi() { return Servizi{piattaforma, parametri, principale, log, segnalatore}; }

    Piattaforma& piattaforma;
    SegnalatoreProva segnalatore;
    Parametri parametri;
    LogSalvaRiga log;
    ConnessionePrincipale principale;
};
