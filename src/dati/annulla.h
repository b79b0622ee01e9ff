#pragma once
// Taking back the last count saved by this station.
#include <QString>

class Connessione;

/// What the last save of this station wrote, kept in memory only.
struct UltimoConteggio {
    qint64 chiave = 0;        // IDInventarioReale
    bool nuovaRiga = false;   // the save inserted the row
    double quantita = 0;      // the quantity saved
    double totale = 0;        // GiacenzaReale right after the save
    QString descrizione;
    QString barcode;
    QString codInterno;
    qint64 idTarvino = 0;
    qint64 idEliminato = 0;
};

struct EsitoAnnullo {
    enum Tipo { Sottratto,
                Rimossa,
                Sparita } tipo = Sparita;
    double totale = 0;   // GiacenzaReale after the undo (0 when the row went)
};

/// In one transaction: subtracts the quantity from the row, or removes the
/// row when the save inserted it and its total is still the one it left
/// (nobody added to it since). A row no longer there: Sparita, nothing
/// written. Another station's count in between is never taken away: the
/// removal is bound to the total, and the subtraction is done by the
/// database. A Null total throws Errore, nothing written.
EsitoAnnullo AnnullaConteggio(Connessione& conn, const UltimoConteggio& u);
