#pragma once
// Reading one product for the detail, without the window.
#include <QVariant>

#include <optional>

class Connessione;

/// The columns of a product that the detail shows, as the database gave them
/// (a Null column is a null QVariant).
struct ProdottoLetto {
    QVariant codInterno, descrizione, barcode, prezzoPubblico, prezzoAcquisto, giacenza, idProdotto;
};

/// Product `id` of Prodotti (`daProdotti`) or of ProdottiC; nothing when there is none.
std::optional<ProdottoLetto> LeggiProdotto(Connessione& conn, qint64 id, bool daProdotti);

/// GiacenzaReale of the counted row of product `id` of Prodotti (`daProdotti`)
/// or of ProdottiC; nothing when the product has no counted row.
std::optional<QVariant> GiacenzaContata(Connessione& conn, qint64 id, bool daProdotti);
