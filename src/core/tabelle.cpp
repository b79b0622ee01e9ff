#include "core/tabelle.h"

#include "core/errore.h"
#include "core/recordset.h"
#include "core/codici_errore.h"

QString NomeTabella(Tabella t)
{
    return t == Tabella::Prodotti ? QStringLiteral("Prodotti") : QStringLiteral("ProdottiC");
}

QStringList TabelleMancanti(Connessione& conn)
{
    QStringList mancanti;
    for (const char* tabella : {"Prodotti", "ProdottiC", "InventarioReale"}) {
        const QString nome = QLatin1String(tabella);
        try {
            // no row is read: only whether the table is there
            RecordSet rs(conn, QStringLiteral("SELECT COUNT(*) FROM ") + nome + QStringLiteral(" WHERE 1 = 0"));
        } catch (const Errore& e) {
            // SQLite, SQL Server (208), and a server of the same protocol that
            // speaks as PostgreSQL does: the kind says it
            if (e.Tipo() != TipoErrore::OggettoMancante)
                throw;
            mancanti << nome;
        }
    }
    return mancanti;
}
