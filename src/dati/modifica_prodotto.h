#pragma once
// Writing the four columns the product edit corrects, without the dialog.
#include <QString>
#include <QVariant>


#include <functional>

class Connessione;
enum class Tabella : quint8;

/// The corrected values, trimmed as the dialog reads them.
struct CorrezioneProdotto {
    QString barcode;
    double prezzoPubblico = 0;
    double prezzoAcquisto = 0;
    QString descrizione;
};

/// Reads product `chiave` of `tabella` under the
/// write lock and writes `c` over its four columns, in one transaction; false,
/// nothing written, when the product is not there. `letta` runs once the row
/// is read, before it is written (the caller's step number).
bool CorreggiProdotto(Connessione& conn, Tabella tabella, const QVariant& chiave, const CorrezioneProdotto& c,
                      const std::function<void()>& letta = {});
