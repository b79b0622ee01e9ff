/*
 * Reads products from Prodotti or ProdottiC, with or without their counted row, and turns them
 * into the values a count stores. The database readers keep columns as raw QVariants;
 * ProdottoDelDettaglio then converts them, while ProdottoDellaRiga builds the same structure from
 * a line of the list already in memory. Both pass texts through Testo, so a stored text is empty
 * rather than null. An id means something only together with its table, which is why the two
 * travel as a pair.
 */
#include "dati/prodotto.h"

#include "core/numeri.h"
#include "core/recordset.h"
#include "core/tabelle.h"
#include "dati/conteggio.h"
#include "dati/righe_inventario.h"

namespace {

// Never a null QString: an empty text is stored empty, not Null.
QString Testo(QString t) { return t.isNull() ? QStringLiteral("") : t; }
QString Testo(const QVariant& v) { return Testo(v.isNull() ? QString() : v.toString()); }
QString Testo(QAnyStringView t) { return Testo(t.toString()); }

/// A numeric column as a number or, when the client hands it over as text
/// (a decimal through ODBC), that text read with its decimal point; any other
/// text is left for FormattaNumero to judge.
QVariant Numerico(const QVariant& v)
{
    // Null comes back as a null text, not as 0, so callers that test for a double send it down
    // their text path.
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        bool ok = false;
        const double n = v.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(n) : QVariant(v.toString().trimmed());
    }
    return v.toDouble();
}

// Needs a result that has a row, so callers test Vuoto first. The fields are found by name, which
// lets the plain and the joined query share it.
ProdottoLetto ProdottoDellaRigaLetta(const RecordSet& rs)
{
    ProdottoLetto p;
    p.codInterno = rs.Campo(QStringLiteral("CodInterno"));
    p.descrizione = rs.Campo(QStringLiteral("Descrizione"));
    p.barcode = rs.Campo(QStringLiteral("Barcode"));
    p.prezzoPubblico = rs.Campo(QStringLiteral("PrezzoPubblico"));
    p.prezzoAcquisto = rs.Campo(QStringLiteral("PrezzoAcquisto"));
    p.giacenza = rs.Campo(QStringLiteral("Giacenza"));
    p.idProdotto = rs.Campo(QStringLiteral("IDProdotto"));
    return p;
}

}   // namespace

std::optional<ProdottoLetto> LeggiProdotto(Connessione& conn, qint64 id, Tabella tabella)
{
    const RecordSet rs(conn,
                       tabella == Tabella::Prodotti ? QStringLiteral("SELECT * FROM Prodotti WHERE IDProdotto = ?")
                                                    : QStringLiteral("SELECT * FROM ProdottiC WHERE IDProdotto = ?"),
                       {id});
    if (rs.Vuoto())
        return std::nullopt;
    return ProdottoDellaRigaLetta(rs);
}

std::optional<ProdottoContato> LeggiProdottoEContato(Connessione& conn, qint64 id, Tabella tabella)
{
    // The counted row found as GiacenzaContata finds it (by both id columns);
    // of several, the first one the database gives, as there.
    const QString sql = tabella == Tabella::Prodotti
        ? QStringLiteral(
            "SELECT p.*, c.IDInventarioReale AS ContatoChiave, c.GiacenzaReale AS ContatoGiacenza "
            "FROM Prodotti p LEFT JOIN InventarioReale c ON c.IDProdottoTarvino = p.IDProdotto "
            "AND COALESCE(c.IDProdottoEliminato, 0) = 0 WHERE p.IDProdotto = ?")
        : QStringLiteral(
            "SELECT p.*, c.IDInventarioReale AS ContatoChiave, c.GiacenzaReale AS ContatoGiacenza "
            "FROM ProdottiC p LEFT JOIN InventarioReale c ON c.IDProdottoEliminato = p.IDProdotto "
            "AND COALESCE(c.IDProdottoTarvino, 0) = 0 WHERE p.IDProdotto = ?");
    // The join's own columns carry Contato names so that they cannot be confused with those of
    // p.*. The LEFT JOIN keeps a product that was not counted, so an empty result means the
    // product itself is missing.
    const RecordSet rs(conn, sql, {id});
    if (rs.Vuoto())
        return std::nullopt;
    ProdottoContato r;
    r.prodotto = ProdottoDellaRigaLetta(rs);
    // The key, not the quantity, tells whether a counted row exists: a counted row whose
    // GiacenzaReale is Null still gives a filled optional, holding a null QVariant.
    if (!rs.Campo(QStringLiteral("ContatoChiave")).isNull())
        r.giacenzaContata = rs.Campo(QStringLiteral("ContatoGiacenza"));
    return r;
}

std::optional<QVariant> GiacenzaContata(Connessione& conn, qint64 id, Tabella tabella)
{
    const RecordSet rs(conn,
                       QStringLiteral("SELECT * FROM InventarioReale") + WhereProdottoContato(tabella),
                       {id});
    // Two different absences: nullopt for no counted row, a null QVariant for a counted row
    // without a quantity.
    if (rs.Vuoto())
        return std::nullopt;
    return rs.Campo(QStringLiteral("GiacenzaReale"));
}

double QuantitaLetta(const QVariant& v)
{
    const QVariant n = Numerico(v);
    // Only numbers and fully numeric text arrive as a double; a Null or a text such as "12 pz"
    // goes on to NumeroIniziale.
    if (n.typeId() == QMetaType::Double)
        return n.toDouble();
    return NumeroIniziale(n.toString() + QLatin1Char(' '));
}

ProdottoCaricato ProdottoDelDettaglio(const ProdottoLetto& p, qint64 id, Tabella tabella)
{
    ProdottoCaricato c;
    c.tabella = tabella;
    c.id = id;
    // The inner Testo turns the column into text, the outer one guards the trimmed result against
    // being null. The barcode below is not trimmed.
    c.codInterno = Testo(Testo(p.codInterno).trimmed());
    c.descrizione = Testo(Testo(p.descrizione).trimmed());
    c.barcode = Testo(p.barcode);
    c.prezzoPubblico = ValoreFormattato(Numerico(p.prezzoPubblico), 2);
    c.prezzoAcquisto = ValoreFormattato(Numerico(p.prezzoAcquisto), 2);
    c.giacenza = ValoreTestoNumero(QuantitaLetta(p.giacenza));
    return c;
}

ProdottoCaricato ProdottoDellaRiga(const RigheInventario& righe, qsizetype riga)
{
    ProdottoCaricato c;
    // The Prodotti id decides: with idTarvino 0 the line is taken as a ProdottiC product and its
    // id comes from idEliminato.
    c.tabella = righe.idTarvino[riga] != 0 ? Tabella::Prodotti : Tabella::ProdottiC;
    c.id = c.tabella == Tabella::Prodotti ? righe.idTarvino[riga] : righe.idEliminato[riga];
    c.codInterno = Testo(righe.Testo(riga, RigheInventario::TestoCodInterno));
    c.descrizione = Testo(righe.Testo(riga, RigheInventario::TestoDescrizione));
    // Turns L''ACQUA into L'ACQUA; only the description is treated so.
    c.descrizione.replace(QStringLiteral("''"), QStringLiteral("'"));
    c.barcode = Testo(righe.Testo(riga, RigheInventario::TestoBarcode));
    c.prezzoPubblico = ValoreTestoNumero(righe.prezzoPubblico[riga]);
    c.prezzoAcquisto = ValoreTestoNumero(righe.prezzoAcquisto[riga]);
    // The book stock, not the counted giacenzaReale.
    c.giacenza = ValoreTestoNumero(righe.giacenzaStatistica[riga]);
    return c;
}

QList<ProdottoDelCodice> ProdottiDelCodice(Connessione& conn, const QString& codice)
{
    QList<ProdottoDelCodice> trovati;
    for (const Tabella tabella : {Tabella::Prodotti, Tabella::ProdottiC}) {
        // The code is bound twice, once per placeholder. The OR sits in one statement, so a
        // product matching by both barcode and internal code is listed once per table.
        RecordSet rs(conn,
                     QStringLiteral("SELECT IDProdotto FROM ") + NomeTabella(tabella)
                         + QStringLiteral(" WHERE Barcode = ? OR CodInterno = ? ORDER BY IDProdotto"),
                     {codice, codice});
        for (const RecordSet::Riga& r : rs)
            trovati.append({r.Valore(0).toLongLong(), tabella});
    }
    return trovati;
}
