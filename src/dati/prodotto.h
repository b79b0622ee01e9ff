#pragma once
// Reading one product for the detail, and what a count of it stores, without the window.
#include <QString>
#include <QList>
#include <QVariant>

#include <optional>

class Connessione;
struct RigheInventario;
enum class Tabella : quint8;

/// The columns of a product that the detail shows, as the database gave them
/// (a Null column is a null QVariant).
struct ProdottoLetto {
    QVariant codInterno, descrizione, barcode, prezzoPubblico, prezzoAcquisto, giacenza, idProdotto;
};

/// Product `id` of `tabella`; nothing when there is none.
std::optional<ProdottoLetto> LeggiProdotto(Connessione& conn, qint64 id, Tabella tabella);

/// GiacenzaReale of the counted row of product `id` of `tabella`; nothing
/// when the product has no counted row.
std::optional<QVariant> GiacenzaContata(Connessione& conn, qint64 id, Tabella tabella);

/// A product and the GiacenzaReale of its counted row, read in one statement.
struct ProdottoContato {
    ProdottoLetto prodotto;
    std::optional<QVariant> giacenzaContata;   // nothing: the product has no counted row
};

/// LeggiProdotto and GiacenzaContata of the same product in one round trip (the
/// detail a scan loads); nothing when the product is not there.
std::optional<ProdottoContato> LeggiProdottoEContato(Connessione& conn, qint64 id, Tabella tabella);

/// The product the detail shows, as a count of it stores it: the texts as
/// shown, the numbers as the fields show them (not as the table holds them),
/// its table and its id there.
struct ProdottoCaricato {
    Tabella tabella{};   // Prodotti
    qint64 id = 0;   // IDProdotto in its table
    QString codInterno, descrizione, barcode;
    double prezzoPubblico = 0, prezzoAcquisto = 0, giacenza = 0;
};

/// Product `p` read by LeggiProdotto(id, tabella): code and description
/// trimmed, the prices to the cent as FormattaNumero shows them, the book
/// stock as QuantitaLetta and TestoNumero show it. Throws Errore for a price
/// that is no number.
ProdottoCaricato ProdottoDelDettaglio(const ProdottoLetto& p, qint64 id, Tabella tabella);

/// Line `riga` of the counted list, picked back into the detail: its texts and
/// numbers as the list shows them, the doubled apostrophes of an old
/// description made single; without a Prodotti id it is a ProdottiC product.
ProdottoCaricato ProdottoDellaRiga(const RigheInventario& righe, qsizetype riga);

/// A quantity column as the detail reads it: a number, a text (a decimal
/// through ODBC) by its leading number, Null 0.
double QuantitaLetta(const QVariant& v);

/// The products whose barcode or internal code is exactly `codice`, Prodotti's
/// before ProdottiC's, each by key (a code counted while the database was away
/// is looked up so): the id and the table of each.
struct ProdottoDelCodice {
    qint64 id = 0;
    Tabella tabella{};   // Prodotti
};
QList<ProdottoDelCodice> ProdottiDelCodice(Connessione& conn, const QString& codice);
