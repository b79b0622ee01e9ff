#pragma once
// The services of a station as main() builds them, on a test's platform, with
// the error reports handed to the test. For the tests that link the ui.
#include "core/log_salva_riga.h"
#include "core/parametri.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/servizi.h"

#include <functional>
#include <memory>

struct RapportoErrore;
class SegnalatoreProva;

/// One station's services, on a platform that outlives them. The reporter is
/// a SegnalatoreProva (support/segnalatore_prova.h), behind a pointer so that
/// a test that only keeps the reports does not see the window's reporter.
struct ServiziProva {
    ServiziProva(Piattaforma& p, std::function<void(const RapportoErrore&)> suErrore);
    ~ServiziProva();
    ServiziProva(const ServiziProva&) = delete;
    ServiziProva& operator=(const ServiziProva&) = delete;

    /// What the main window is built with.
    Servizi servizi();

private:
    std::unique_ptr<SegnalatoreProva> m_segnalatore;

public:
    Piattaforma& piattaforma;
    SegnalatoreProva& segnalatore;
    Parametri parametri;
    LogSalvaRiga log;
    ConnessionePrincipale principale;
};
