#pragma once
// Storing one count in InventarioReale, without the window.
#include <QDate>
#include <QString>
#include <QVariant>

#include "inventory/lista_modello.h"

class Connessione;

/// What one save writes: the product as the detail shows it and the quantity.
struct Conteggio {
    QString descrizione;
    QString barcode;
    QString codInterno;
    double prezzoPubblico = 0;
    double prezzoAcquisto = 0;
    double giacenzaStatistica = 0;
    QDate data;
    qint64 idTarvino = 0;     // IDProdotto in Prodotti, 0 for a ProdottiC product
    qint64 idEliminato = 0;   // IDProdotto in ProdottiC, 0 for a Prodotti product
    double quantita = 0;
};

struct EsitoConteggio {
    bool nuovaRiga = false;
    qint64 chiave = 0;   // IDInventarioReale of the row written
    double totale = 0;   // GiacenzaReale of that row after the save, as stored
    RigheInventario riga; // the row as stored, as the list reads it; empty when it cannot
};

/// Looks the product's counted row up and inserts it or adds the quantity to
/// it, in one transaction that holds the write lock from the lookup on, so
/// that two stations saving the same product neither insert two rows nor
/// lose a count. The total is read back before the commit. A row whose
/// GiacenzaReale is Null takes no count: Errore, nothing written.
EsitoConteggio RegistraConteggio(Connessione& conn, const Conteggio& c);

/// A price field: the detail's "1.234,50 €" or the list's "12,5". The euro
/// sign at the end, blanks and "." go, "," is the decimal separator.
/// Throws Errore for an empty text or one that is not a number.
double LeggiPrezzo(const QString& testo);
