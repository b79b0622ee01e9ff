#pragma once
// The code search's passes, without the window.
#include <QString>
#include <QVariantList>

#include <functional>

class Connessione;
class RigaLetta;

/// Columns of every row handed on: 0 IDProdotto, 1 CodInterno, 2 Descrizione.
using RigaCodice = std::function<void(const RigaLetta&)>;

/// What pass 1 left for the worker when the list was longer than its first rows.
struct PrimiCodici {
    int righe = 0;
    bool altre = false;   // more than `limite` rows match
    QString sqlElenco;    // the whole list, for the worker's connection
    QVariantList parametri;
};

class Dialetto;

/// Pass 1's statement, every row: internal codes of Prodotti that begin with `testo`.
QString SqlCodiciCheIniziano(const Dialetto& d, const QString& testo, QVariantList& parametri);

/// Pass 1: internal codes of Prodotti that begin with `testo`, at most `limite` rows.
PrimiCodici LeggiCodiciCheIniziano(Connessione& conn, const QString& testo, int limite,
                                   const RigaCodice& riga);

enum class PassaggioCodice { BarcodeProdotti,
                             BarcodeEliminati,
                             CodiceEliminati };

/// Passes 2 to 4: the rows whose column equals `testo` (a LIKE pattern as typed); returns how many.
int LeggiPassaggioCodice(Connessione& conn, PassaggioCodice passaggio, const QString& testo,
                         const RigaCodice& riga);

/// The reset's listing: the product with IDProdotto 0, if any; returns how many rows.
int LeggiProdottoZero(Connessione& conn, const RigaCodice& riga);
