#pragma once
// What is left to count: the products that have no counted row yet.
#include <QString>
#include <QVector>


class Connessione;
class Dialetto;
enum class Tabella : quint8;

namespace DaContare {

/// A number of products and their book stock valued at purchase price.
struct Riepilogo {
    qint64 prodotti = 0;
    double valore = 0;
};

struct Prodotto {
    qint64 id = 0;
    QString codice;
    QString barcode;
    QString descrizione;
    double giacenza = 0;   // Null reads as 0
    double prezzoAcquisto = 0;
    double valore() const { return giacenza * prezzoAcquisto; }
};

/// Every product of the table.
Riepilogo Tutti(Connessione& conn, Tabella tabella);
/// The products of the table that have at least one counted row.
Riepilogo Contati(Connessione& conn, Tabella tabella);
/// One product: 1 and its value, or 0 when the table does not hold it.
Riepilogo UnProdotto(Connessione& conn, Tabella tabella, qint64 id);
/// The products not counted yet whose description or code holds `filtro`
/// (as plain text, without regard to letter case; empty for all).
Riepilogo Rimasti(Connessione& conn, Tabella tabella, const QString& filtro);
/// Up to `righe` products not counted yet, by IDProdotto, after `dopoId`:
/// the next page of the window that fetches as it scrolls.
QVector<Prodotto> Pagina(Connessione& conn, Tabella tabella, const QString& filtro,
                         qint64 dopoId, int righe);

/// The statements, for the plan test.
QString SqlPagina(const Dialetto& d, Tabella tabella, bool filtro, int righe);
QString SqlRimasti(Tabella tabella, bool filtro);
QString SqlContati(Tabella tabella);

/// `testo` as a LIKE pattern that matches it anywhere, its wildcards taken
/// literally (the same [x] escape on SQL Server and on our SQLite LIKE).
QString ModelloContiene(const QString& testo);

}   // namespace DaContare
