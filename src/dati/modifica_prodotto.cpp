/*
 * Corrects one product's barcode, prices and description, reading the row with the dialect's lock
 * clause and updating it in the same transaction, so that the row found is the row written.
 */
#include "dati/modifica_prodotto.h"

#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/recordset.h"
#include "core/tabelle.h"

bool CorreggiProdotto(Connessione& conn, Tabella daTabella, const QVariant& chiave, const CorrezioneProdotto& c,
                      const std::function<void()>& letta)
{
    const QString tabella = NomeTabella(daTabella);
    Transazione transazione(conn);
    const RecordSet rs(conn,
                       QStringLiteral("Select * FROM ") + tabella + conn.dialetto().BloccoLettura()
                           + QStringLiteral(" WHERE IdProdotto = ?"),
                       {chiave});
    // Leaves before letta and the update, with the transaction not confirmed.
    if (rs.Vuoto())
        return false;
    if (letta)
        letta();
    conn.Esegui(QStringLiteral("UPDATE ") + tabella
                    + QStringLiteral(" SET Barcode = ?, PrezzoPubblico = ?,"
                                     " PrezzoAcquisto = ?, descrizione = ?"
                                     " WHERE IdProdotto = ?"),
                {conn.Testo(c.barcode, tabella, QStringLiteral("Barcode")), c.prezzoPubblico, c.prezzoAcquisto,
                 conn.Testo(c.descrizione, tabella, QStringLiteral("Descrizione")), chiave});
    // Comes after the update has returned: if Esegui throws, this line is not reached and true is
    // not returned.
    transazione.Conferma();
    return true;
}
