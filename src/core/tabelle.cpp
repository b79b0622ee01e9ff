#include "core/tabelle.h"

#include "core/connessione.h"
#include "core/recordset.h"

QStringList TabelleMancanti(Connessione& conn)
{
    QStringList mancanti;
    for (const char* tabella : {"Prodotti", "ProdottiC", "InventarioReale"}) {
        const QString nome = QLatin1String(tabella);
        try {
            // no row is read: only whether the table is there
            RecordSet rs(conn, QStringLiteral("SELECT COUNT(*) FROM ") + nome + QStringLiteral(" WHERE 1 = 0"));
        } catch (const Errore& e) {
            // SQLite, SQL Server (error 208), and a server of the same protocol
            // that speaks as PostgreSQL does
            const QString& d = e.Descrizione();
            const bool manca = e.Numero() == 208 || d.contains(QLatin1String("no such table"), Qt::CaseInsensitive)
                || d.contains(QLatin1String("Invalid object name"), Qt::CaseInsensitive)
                || (d.contains(QLatin1String("relation"), Qt::CaseInsensitive)
                    && d.contains(QLatin1String("does not exist"), Qt::CaseInsensitive));
            if (!manca)
                throw;
            mancanti << nome;
        }
    }
    return mancanti;
}
