/*
 * Builds the INSERT's column names, "?" marks and values by walking Colonne in one order with one
 * filter, so the nth of each belongs to the same column.
 */
#include "dati/colonne_inventario.h"

#include "core/codici_errore.h"
#include "core/errore.h"

#include <QStringList>

namespace InventarioReale {

namespace {

QString Elenco(bool soloInserite, bool segnaposti)
{
    QStringList parti;
    for (const Colonna& c : Colonne)
        if (c.inserita || !soloInserite)
            parti << (segnaposti ? QStringLiteral("?") : QString::fromLatin1(c.nome));
    return parti.join(QStringLiteral(", "));
}

}   // namespace

QString ElencoColonne() { return Elenco(false, false); }
QString ElencoInserite() { return Elenco(true, false); }
QString SegnapostiInseriti() { return Elenco(true, true); }

QVariantList ValoriInseriti(const std::array<QVariant, NumeroColonne>& valori)
{
    QVariantList v;
    for (size_t i = 0; i < Colonne.size(); ++i) {
        // Skipped before the check below, so the key's entry may stay unset: 17 columns give 16
        // values.
        if (!Colonne[i].inserita)
            continue;
        // An entry left unassigned is an invalid QVariant and stops here; a typed Null is valid
        // and passes.
        if (!valori[i].isValid())
            throw Errore(
                NumeroErrore::Generico,
                QStringLiteral("Manca il valore della colonna %1.").arg(QLatin1String(Colonne[i].nome)));
        v << valori[i];
    }
    return v;
}

}   // namespace InventarioReale
