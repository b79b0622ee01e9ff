/*
 * Builds and runs the SQL that tells how many products are counted or left, what their book stock
 * is worth, and which uncounted ones come next. Totals go through one reader that expects a count
 * and then a sum; pages of products have their own. Statements and parameter lists are built
 * apart, so question marks and values must keep the same order. No state is kept between calls: a
 * page starts from the id the caller passes.
 */
#include "dati/da_contare.h"

#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/recordset.h"
#include "core/tabelle.h"

namespace DaContare {

namespace {

QString ColonnaContato(Tabella t)
{
    return t == Tabella::Prodotti ? QStringLiteral("IDProdottoTarvino")
                                  : QStringLiteral("IDProdottoEliminato");
}

// An anti-join that the index on the counted row's product id serves: one
// seek per product, never a scan of InventarioReale.
QString NonContato(Tabella t)
{
    // A Null in the other table's column counts as 0. A row with IDProdottoTarvino 0 and
    // IDProdottoEliminato 57 belongs to product 57 of ProdottiC; without the second test it would
    // make product 0 of Prodotti look counted.
    return QStringLiteral(" NOT EXISTS (SELECT 1 FROM InventarioReale i WHERE i.")
        + ColonnaContato(t) + QStringLiteral(" = p.IDProdotto AND COALESCE(i.")
        + ColonnaContato(t == Tabella::Prodotti ? Tabella::ProdottiC : Tabella::Prodotti)
        + QStringLiteral(", 0) = 0)");
}

// The brackets keep the OR from undoing the conditions before it. Both question marks take the
// same pattern, which ParametriFiltro gives twice.
const QString CondizioneFiltro = QStringLiteral(" AND (p.Descrizione LIKE ? OR p.CodInterno LIKE ?)");

// Float on both sides: decimals of a million products summed as decimal
// come back as text through ODBC.
const QString Valore = QStringLiteral(
    "SUM(CAST(COALESCE(p.Giacenza, 0) AS float) * CAST(COALESCE(p.PrezzoAcquisto, 0) AS float))");

Riepilogo LeggiRiepilogo(Connessione& conn, const QString& sql, const QVariantList& parametri)
{
    Riepilogo r;
    // An aggregate without GROUP BY gives one row even when no product matches; its sum is then
    // Null, which reads as 0.
    LeggiRighe(conn, sql, parametri, [&](const RigaLetta& riga) {
        r.prodotti = riga.Intero(0);
        r.valore = riga.Numero(1);
    });
    return r;
}

QVariantList ParametriFiltro(const QString& filtro)
{
    const QString m = ModelloContiene(filtro);
    return {m, m};
}

}   // namespace

// Each wildcard gets a bracket pair of its own: 5%_a becomes %5[%][_]a%.
QString ModelloContiene(const QString& testo)
{
    QString m;
    m.reserve(testo.size() + 8);
    for (const QChar c : testo) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            m += QLatin1Char('[') + c + QLatin1Char(']');
        else
            m += c;
    }
    return QLatin1Char('%') + m + QLatin1Char('%');
}

QString SqlContati(Tabella t)
{
    // The counted ids are read once (a list, not a lookup per product).
    return QStringLiteral("SELECT COUNT(*), ") + Valore + QStringLiteral(" FROM ") + NomeTabella(t)
        + QStringLiteral(" p WHERE p.IDProdotto IN (SELECT ") + ColonnaContato(t)
        + QStringLiteral(" FROM InventarioReale)");
}

QString SqlRimasti(Tabella t, bool filtro)
{
    return QStringLiteral("SELECT COUNT(*), ") + Valore + QStringLiteral(" FROM ") + NomeTabella(t)
        + QStringLiteral(" p WHERE") + NonContato(t) + (filtro ? CondizioneFiltro : QString());
}

// Pages by key, not by offset: after a page ending at id 420 the next asks for ids above 420, so
// products counted meanwhile shift nothing. This relies on the order by IDProdotto.
QString SqlPagina(const Dialetto& d, Tabella t, bool filtro, int righe)
{
    return d.SelectLimitato(righe)
        + QStringLiteral(" p.IDProdotto, p.CodInterno, p.Barcode, p.Descrizione, p.Giacenza, "
                         "p.PrezzoAcquisto FROM ")
        + NomeTabella(t) + QStringLiteral(" p WHERE p.IDProdotto > ? AND") + NonContato(t)
        + (filtro ? CondizioneFiltro : QString()) + QStringLiteral(" ORDER BY p.IDProdotto")
        + d.CodaLimite(righe);
}

Riepilogo Tutti(Connessione& conn, Tabella t)
{
    return LeggiRiepilogo(conn, QStringLiteral("SELECT COUNT(*), ") + Valore + QStringLiteral(" FROM ") + NomeTabella(t) + QStringLiteral(" p"),
                          {});
}

Riepilogo UnProdotto(Connessione& conn, Tabella t, qint64 id)
{
    return LeggiRiepilogo(conn, QStringLiteral("SELECT COUNT(*), ") + Valore + QStringLiteral(" FROM ") + NomeTabella(t) + QStringLiteral(" p WHERE p.IDProdotto = ?"),
                          {id});
}

Riepilogo Contati(Connessione& conn, Tabella t)
{
    return LeggiRiepilogo(conn, SqlContati(t), {});
}

Riepilogo Rimasti(Connessione& conn, Tabella t, const QString& filtro)
{
    if (filtro.isEmpty()) {
        // Two light reads rather than a lookup per product.
        const Riepilogo tutti = Tutti(conn, t);
        const Riepilogo contati = Contati(conn, t);
        // For example, 1000 products worth 5000 less 400 worth 1800 leave 600 worth 3200.
        return {tutti.prodotti - contati.prodotti, tutti.valore - contati.valore};
    }
    return LeggiRiepilogo(conn, SqlRimasti(t, true), ParametriFiltro(filtro));
}

QVector<Prodotto> Pagina(Connessione& conn, Tabella t, const QString& filtro, qint64 dopoId, int righe)
{
    QVariantList parametri{dopoId};
    // The SqlPagina call below makes the same test, so the filter's two values are present exactly
    // when its question marks are. The id goes first because its mark does.
    if (!filtro.isEmpty())
        parametri += ParametriFiltro(filtro);
    QVector<Prodotto> pagina;
    pagina.reserve(righe);
    LeggiRighe(conn, SqlPagina(conn.dialetto(), t, !filtro.isEmpty(), righe), parametri,
               [&](const RigaLetta& r) {
                   Prodotto p;
                   p.id = r.Intero(0);
                   p.codice = r.Testo(1).trimmed();
                   p.barcode = r.Testo(2);
                   p.descrizione = r.Testo(3).trimmed();
                   p.giacenza = r.Numero(4);
                   p.prezzoAcquisto = r.Numero(5);
                   pagina.append(std::move(p));
               });
    return pagina;
}

}   // namespace DaContare
