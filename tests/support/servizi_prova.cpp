/*
 * Builds one station's services on a given platform: the reporter first, since the settings and
 * the log take it, then the connection, which takes the settings.
 */
#include "support/servizi_prova.h"

#include "support/segnalatore_prova.h"

ServiziProva::ServiziProva(Piattaforma& p, std::function<void(const RapportoErrore&)> suErrore)
    : m_segnalatore(std::make_unique<SegnalatoreProva>(p, std::move(suErrore))), piattaforma(p),
      segnalatore(*m_segnalatore), parametri(p, segnalatore), log(p, segnalatore), principale(p, parametri)
{
}

ServiziProva::~ServiziProva() = default;

Servizi ServiziProva::servizi()
{
    return Servizi{piattaforma, parametri, principale, log, segnalatore};
}
