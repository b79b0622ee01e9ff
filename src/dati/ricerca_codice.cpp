/*
 * Builds and runs the searches that find products by code, handing each row to the caller's
 * RigaCodice while it is being read. The text searches get their condition from the dialect, which
 * also fills the parameters, so SQL and parameters must be kept together. LeggiCodiciCheIniziano
 * reads a limited first part and returns the unlimited statement for the rest; the other readers
 * go through Leggi and return the number of rows.
 */
#include "dati/ricerca_codice.h"

#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/recordset.h"

namespace {

int Leggi(Connessione& conn, const QString& sql, const QVariantList& parametri, const RigaCodice& riga)
{
    int righe = 0;
    LeggiRighe(conn, sql, parametri, [&](const RigaLetta& r) {
        riga(r);
        ++righe;
    });
    return righe;
}

}   // namespace

namespace {

// Starts after the SELECT keyword, because the limited form has to put the dialect's own opening
// in its place.
QString CorpoCodici(const Dialetto& d, const QString& testo, QVariantList& parametri)
{
    return QStringLiteral("IDProdotto, CodInterno, Descrizione FROM Prodotti WHERE ")
        + d.CondizioneLike(QStringLiteral("CodInterno"), testo + QLatin1Char('%'), parametri);
}

}   // namespace

QString SqlCodiciCheIniziano(const Dialetto& d, const QString& testo, QVariantList& parametri)
{
    return QStringLiteral("SELECT ") + CorpoCodici(d, testo, parametri);
}

PrimiCodici LeggiCodiciCheIniziano(Connessione& conn, const QString& testo, int limite,
                                   const RigaCodice& riga)
{
    const Dialetto& d = conn.dialetto();
    PrimiCodici esito;
    // Building the body also fills esito.parametri, so it has to come before TestiDellaColonna
    // works on them.
    const QString corpo = CorpoCodici(d, testo, esito.parametri) + d.OrdinePerChiave(QStringLiteral("IDProdotto"));
    conn.TestiDellaColonna(esito.parametri, QStringLiteral("Prodotti"), QStringLiteral("CodInterno"));
    // one row past the limit tells whether the worker has more to read
    LeggiRighe(conn, d.SelectLimitato(limite + 1) + QLatin1Char(' ') + corpo + d.CodaLimite(limite + 1),
               esito.parametri, [&](const RigaLetta& r) {
                   // With limite 50 up to 51 rows are asked for: the 51st only sets altre, is not
                   // handed on, and righe stays at 50.
                   if (esito.righe == limite) {
                       esito.altre = true;
                       return;
                   }
                   riga(r);
                   ++esito.righe;
               });
    // The same body and order without the limit, to be run with esito.parametri; it starts again
    // from the first row.
    esito.sqlElenco = QStringLiteral("SELECT ") + corpo;
    return esito;
}

int LeggiPassaggioCodice(Connessione& conn, PassaggioCodice passaggio, const QString& testo,
                         const RigaCodice& riga)
{
    const bool prodotti = passaggio == PassaggioCodice::BarcodeProdotti;
    // BarcodeProdotti searches Barcode in Prodotti, CodiceEliminati searches CodInterno in
    // ProdottiC, and any other step searches Barcode in ProdottiC.
    const QString colonna = passaggio == PassaggioCodice::CodiceEliminati ? QStringLiteral("CodInterno")
                                                                          : QStringLiteral("Barcode");
    QVariantList parametri;
    // Here testo is passed as it is, with no % appended, unlike the search by beginning.
    const QString condizione = conn.dialetto().CondizioneLike(colonna, testo, parametri);
    const QString tabella = prodotti ? QStringLiteral("Prodotti") : QStringLiteral("ProdottiC");
    conn.TestiDellaColonna(parametri, tabella, colonna);
    const QString sql = QStringLiteral("SELECT IDProdotto, CodInterno, Descrizione FROM ") + tabella
        + QStringLiteral(" WHERE ") + condizione;
    return Leggi(conn, sql, parametri, riga);
}

int LeggiProdottoZero(Connessione& conn, const RigaCodice& riga)
{
    return Leggi(conn,
                 QStringLiteral("SELECT IDProdotto, CodInterno, Descrizione FROM Prodotti WHERE IDProdotto = 0"),
                 {}, riga);
}
