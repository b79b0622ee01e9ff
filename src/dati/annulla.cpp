#include "dati/annulla.h"

#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/recordset.h"

namespace {

/// GiacenzaReale of the row, or no value when the row is not there.
std::optional<double> Totale(Connessione& conn, qint64 chiave, const QString& blocco = {})
{
    const RecordSet rs(conn,
                       QStringLiteral("SELECT GiacenzaReale FROM InventarioReale") + blocco
                           + QStringLiteral(" WHERE IDInventarioReale = ?"),
                       {chiave});
    if (rs.Vuoto())
        return std::nullopt;
    const QVariant v = rs.Valore(0);
    if (v.isNull())
        throw Errore(NumeroErrore::UsoNonValido, QStringLiteral("Utilizzo non valido di Null"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw Errore(NumeroErrore::Conversione, QStringLiteral("Tipo non corrispondente"));
    return d;
}

}   // namespace

EsitoAnnullo AnnullaConteggio(Connessione& conn, const UltimoConteggio& u)
{
    EsitoAnnullo esito;
    Transazione tr(conn);
    const std::optional<double> ora = Totale(conn, u.chiave, conn.dialetto().BloccoLettura());
    if (!ora)
        return esito;   // deleted meanwhile: nothing to take back
    // compared and subtracted as the column's decimal, never as float
    const QString decimale = conn.ParametroDecimale(QStringLiteral("InventarioReale"), QStringLiteral("GiacenzaReale"));
    if (u.nuovaRiga && *ora == u.totale) {
        // Bound to the total as read: should another station add to the row
        // after all, the row stays and the subtraction below runs instead.
        conn.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = ? "
                                   "AND GiacenzaReale = %1")
                        .arg(decimale),
                    {u.chiave, *ora});
        if (!Totale(conn, u.chiave)) {
            tr.Conferma();
            esito.tipo = EsitoAnnullo::Rimossa;
            return esito;
        }
    }
    conn.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale - %1 "
                               "WHERE IDInventarioReale = ?")
                    .arg(decimale),
                {u.quantita, u.chiave});
    const std::optional<double> dopo = Totale(conn, u.chiave);
    if (!dopo)
        return esito;
    tr.Conferma();
    esito.tipo = EsitoAnnullo::Sottratto;
    esito.totale = *dopo;
    return esito;
}
