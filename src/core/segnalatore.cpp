/*
 * Joins a trapped error's number, step and labelled description into one report for MostraErrore.
 */
#include "core/segnalatore.h"

#include "core/errore.h"
#include "core/rapporto_errore.h"

void SegnalatoreErrori::Segnala(const Errore& e, short linea, const QString& etichetta)
{
    MostraErrore(RapportoErrore{double(e.Numero()), linea, e.Descrizione() + etichetta, {}, {}});
}
