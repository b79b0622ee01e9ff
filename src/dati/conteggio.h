#pragma once
// Storing one count in InventarioReale, without the window.
#include <QDate>
#include <QString>
#include <QVariant>

#include "dati/righe_inventario.h"

#include <functional>

class Connessione;
class Errore;
class LogSalvaRiga;
enum class Tabella : quint8;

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
    qint64 chiave = 0;      // IDInventarioReale of the row written
    double totale = 0;      // GiacenzaReale of that row after the save, as stored
    RigheInventario riga;   // the row as stored, as the list reads it; empty when it cannot
    /// Nothing written: the product's counted row (chiave) has a GiacenzaReale
    /// that is Null or no number, which a count cannot be added to.
    bool totaleIlleggibile = false;
};

/// What a save read under the lock before it wrote: with it, a commit whose
/// answer was lost is told applied or not by the row's total afterwards.
struct LetturaPrima {
    bool letta = false;           // the locked read ran
    bool riga = false;            // the product had a counted row
    double totale = 0;            // its GiacenzaReale then
    bool commitInviato = false;   // the commit was sent: it may have been applied
};

/// Looks the product's counted row up and inserts it or adds the quantity to
/// it, in one transaction that holds the write lock from the lookup on, so
/// that two stations saving the same product neither insert two rows nor
/// lose a count. The total is read back before the commit. A row whose
/// GiacenzaReale is Null or no number takes no count: totaleIlleggibile,
/// nothing written. A deadlock's victim is saved once more before the Errore
/// goes to the caller.
/// `prima`, when given, gets what the locked read found, and says whether the
/// commit was sent, also when Errore is thrown; `primaDiScrivere` is called
/// with it before the write (a journal records it there).
EsitoConteggio RegistraConteggio(Connessione& conn, const Conteggio& c, LetturaPrima* prima = nullptr,
                                 const std::function<void(const LetturaPrima&)>& primaDiScrivere = {});

/// Whether a save whose commit's answer was lost was applied, by the counted
/// row's total now against the one read before the write.
enum class Applicazione { Applicato,
                          NonApplicato,
                          Incerto };
struct EsitoVerifica {
    Applicazione esito = Applicazione::Incerto;
    bool riga = false;          // the product has a counted row now
    double totaleOra = 0;       // its GiacenzaReale now
    double totaleAtteso = 0;    // what it would be with the count applied
    EsitoConteggio conteggio;   // Applicato: the row as stored, as a save gives it
};
/// Reads the product's counted row under the save's lock (nothing written).
/// Applicato when it holds the total read before plus the quantity, and
/// NonApplicato when it still holds that total (or the commit was never
/// sent); Incerto when another station changed it meanwhile. Throws Errore.
EsitoVerifica VerificaConteggio(Connessione& conn, const Conteggio& c, const LetturaPrima& prima);

/// The one decision whether a count goes to the station's journal: the
/// database cannot be reached (the link is lost, the connection does not
/// open again, the server gave no answer within the command time-out),
/// unlike a lock another station holds or a deadlock, which the operator
/// waits out, and a refusal, which waiting does not mend.
bool DatabaseNonRaggiungibile(const Errore& e);

/// " WHERE ..." of a product's counted row, its id the one parameter. The
/// other table's id must be 0 as well: product 0 of one table has 0 in both
/// columns, and the id alone would find another product's row.
QString WhereProdottoContato(Tabella tabella);

/// A database error that leaves the program going, with a warning: another
/// station holds the lock, the server did not answer in time, the link
/// dropped, a deadlock's victim (after its retry), or the database refused the
/// operation (a shop's trigger, a constraint). Anything else (a broken table,
/// a Null total) is no such error: the error report.
enum class GuastoTransitorio { Nessuno,
                               Occupato,
                               NessunaRisposta,
                               Perso,
                               Deadlock,
                               Rifiutato };
GuastoTransitorio TipoGuasto(const Errore& e);
/// What the operator reads for it: `azione` says what was not done
/// ("il conteggio non è stato salvato").
QString MessaggioGuasto(GuastoTransitorio g, const QString& azione);

/// Deletes the counted row `chiave` only when its GiacenzaReale is still
/// `giacenzaVista`, the total the operator saw; false (nothing deleted) when
/// the row changed or is gone.
bool EliminaRigaVista(Connessione& conn, qint64 chiave, double giacenzaVista);

/// A description as a line of LOGSalvaRiga.Dat writes it: its apostrophes doubled.
QString DescrizioneLog(QString descrizione);

/// The line of LOGSalvaRiga.Dat of count `c` stored as `e`; false with
/// `errore` when it could not be written.
bool ScriviLogConteggio(LogSalvaRiga& log, const Conteggio& c, const EsitoConteggio& e, QString* errore);
