#pragma once
// The counting session: what the main window counts, without its widgets.
#include <QObject>
#include <QString>
#include <QVariant>

#include "dati/annulla.h"
#include "dati/conteggio.h"
#include "dati/prodotto.h"

#include <memory>
#include <optional>

class Connessione;
class Errore;
struct RigheInventario;
enum class Tabella : quint8;

/// The product a log line, a save and the product edit are about: its table,
/// and its id there (the other table's id 0). The table is also the one the
/// last code search found its matches in.
struct SceltaProdotto {
    Tabella tabella{};        // Prodotti
    qint64 idTarvino = 0;     // IDProdotto in Prodotti, 0 for a ProdottiC product
    qint64 idEliminato = 0;   // IDProdotto in ProdottiC, 0 for a Prodotti product
};

/// A line of the counted list picked for a deletion: its key and the total
/// the operator saw.
struct RigaContataScelta {
    qint64 chiave = 0;
    double giacenza = 0;
};

/// What a save came to.
struct EsitoSalvataggio {
    enum class Tipo {
        Salvato,   // stored (also when its answer was lost: verified), or refused by totaleIlleggibile
        Incerto,   // the commit's answer lost and another station changed the row since: not known
        Guasto,    // a busy or lost database: not stored, or (prima.commitInviato) not known yet
    };
    Tipo tipo = Tipo::Salvato;
    EsitoConteggio conteggio;                // Salvato: the row as stored
    LetturaPrima prima;                      // what the locked read found, and whether the commit went
    std::optional<EsitoVerifica> verifica;   // read when the commit had gone and its answer did not come
    GuastoTransitorio guasto = GuastoTransitorio::Nessuno;
    std::shared_ptr<const Errore> errore;   // Guasto, Incerto: what the database said
};

/// The state of a count at one station, on its main connection: the product
/// loaded for the count, the pick, the counted row picked for a deletion, the
/// last save (for its undo), and the database the count is on. The window's
/// panels show it; it tells them by signals.
class SessioneConteggio : public QObject {
    Q_OBJECT
public:
    explicit SessioneConteggio(Connessione& conn, QObject* parent = nullptr);
    ~SessioneConteggio() override;

    Connessione& connessione() { return m_conn; }

    // --- the loaded product ---------------------------------------------------
    /// The product a count stores; null when none is loaded.
    const ProdottoCaricato* Prodotto() const { return m_prodotto ? &*m_prodotto : nullptr; }
    /// Loads product `id` of `solo`, or without a table of Prodotti and else
    /// of ProdottiC, with the total InventarioReale counted of it (one
    /// statement each). False, nothing loaded, when it is not there. Throws
    /// Errore: nothing loaded and the pick's ids 0; `letta`, when given, gets
    /// the table read last (the one that failed).
    bool Carica(qint64 id, std::optional<Tabella> solo, Tabella* letta = nullptr);
    /// GiacenzaReale of the loaded product's counted row, as Carica read it;
    /// nothing when it has none (or it was not loaded by Carica).
    const std::optional<QVariant>& GiacenzaContata() const { return m_contato; }
    /// `p` is the loaded product, and the pick.
    void Imposta(const ProdottoCaricato& p);
    /// No product is loaded (nor a counted row picked); the pick stays. Told
    /// (ProdottoCambiato) even when none was: what shows it empties.
    void Svuota();

    // --- the pick ---------------------------------------------------------------
    const SceltaProdotto& Scelta() const { return m_scelta; }
    /// The code search found its matches in `t`.
    void ScegliTabella(Tabella t) { m_scelta.tabella = t; }
    /// The pick's ids 0: nothing a count could go to.
    void AzzeraScelta();

    // --- a line of the counted list -------------------------------------------
    /// Line `riga` of `righe` picked: its product loaded as the list shows it,
    /// and its key and total kept for a deletion.
    void ScegliRiga(const RigheInventario& righe, qsizetype riga);
    const std::optional<RigaContataScelta>& RigaScelta() const { return m_riga; }
    /// Deletes the picked line's row when its total is still the one the list
    /// showed; false (nothing deleted) when it changed or is gone, or none is
    /// picked. Throws Errore.
    bool EliminaRigaScelta();

    // --- saving and its undo ----------------------------------------------------
    /// Stores `c` (RegistraConteggio). A busy or lost database comes back as
    /// Guasto, a commit whose answer was lost read again first
    /// (VerificaConteggio); any other Errore is thrown. The pick becomes c's
    /// product; a count stored becomes the last one (Registrato).
    EsitoSalvataggio Salva(const Conteggio& c);
    /// `c` was stored as `e` (by Salva, or from the journal): the one an undo takes back.
    void Registrato(const Conteggio& c, const EsitoConteggio& e);
    /// The last save, until it is undone; null when there is none.
    const UltimoConteggio* Ultimo() const { return m_ultimo ? &*m_ultimo : nullptr; }
    void DimenticaUltimo() { m_ultimo.reset(); }
    /// Takes the last save back, once (AnnullaConteggio). Throws Errore: the
    /// last save stays. Call only with Ultimo().
    EsitoAnnullo Annulla();

    // --- the database ----------------------------------------------------------
    /// The connection string and folder of the open main connection ("" when
    /// it is closed and not just lost).
    QString DatabaseAperto() const;
    /// The database the count is read from ("" none yet).
    const QString& DatabaseDelConteggio() const { return m_database; }
    /// The main connection is no longer on the database the count was read from.
    bool DatabaseCambiato() const { return DatabaseAperto() != m_database; }
    /// The count is read from `database` (DatabaseAperto, or "" for none):
    /// the undo of a save on another one is forgotten.
    void ContaSu(const QString& database);
    /// The main connection is open.
    bool Collegata() const;

Q_SIGNALS:
    /// A product was loaded (with its counted total, or as a line of the
    /// counted list, RigaScelta), another one replaced it, or none is loaded now.
    void ProdottoCambiato();

private:
    void Sostituisci(const ProdottoCaricato& p, const std::optional<QVariant>& contato,
                     const std::optional<RigaContataScelta>& riga);

    Connessione& m_conn;
    std::optional<ProdottoCaricato> m_prodotto;
    std::optional<QVariant> m_contato;
    SceltaProdotto m_scelta;
    std::optional<RigaContataScelta> m_riga;
    std::optional<UltimoConteggio> m_ultimo;
    QString m_database;
};
