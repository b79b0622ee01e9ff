#pragma once
#include "core/codici_errore.h"
#include "lavori/lavoratore.h"
#include "lavori/parti_scansione.h"
#include "dati/blocco_risultati.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

/// One row found by the description search.
struct RigaRicerca {
    QString codice, descrizione;   // trimmed
    qint64 id = 0;
    Tabella tabella{};   // Prodotti
    bool marcata = false;
};

/// What a description search gives: its rows, those read before an error too.
/// For a long code search list (Elenco): the pieces read since the last
/// result, `fine` once it is complete, `daCapo` when the rows shown first
/// were not those the whole read began with (the list is then made anew).
struct EsitoRicerca {
    std::vector<RigaRicerca> righe;
    bool elenco = false;
    bool fine = true;
    bool daCapo = false;
    std::vector<BloccoRisultati> blocchi;
    bool errore = false;
    int numero = 0;
    TipoErrore tipo = TipoErrore::Altro;
    QString descrizione;
    short linea = 0;
};

/// The description search off the user-interface thread, on a worker of its
/// own with a connection to the same database. A newer search stops the one
/// that runs (the statement is interrupted) and replaces the one that waits,
/// so only the last one started ever gives a result.
class RicercaDescrizione : public QObject {
    Q_OBJECT
public:
    using Riga = RigaRicerca;
    using Esito = EsitoRicerca;

    explicit RicercaDescrizione(QObject* parent = nullptr);
    ~RicercaDescrizione() override;

    /// Opens the worker's connection ahead of the first search, unless a
    /// search waits or runs.
    void Prepara(const Collegamento& database);
    /// Starts a search of `modello` (the LIKE pattern): at most `limite` rows
    /// from Prodotti, then what is left of it (at least one) from ProdottiC.
    void Avvia(const Collegamento& database, const QString& modello, int limite);
    /// Reads a long code search list in one statement, handed over in pieces:
    /// every row of `sql` past the first `primi` (the ids of the rows shown),
    /// the first piece after `primaConsegna` rows when that is not 0.
    void Elenco(const Collegamento& database, const QString& sql, const QVariantList& parametri,
                std::vector<qint64> primi, int primaConsegna = 0);
    /// Forgets the search that runs or waits; it gives no result.
    void Annulla();
    /// The result of the last search started: at once when it is there, else
    /// nothing, or with `attendi` after waiting for it (the pieces of a list
    /// that came meanwhile joined into one).
    std::optional<Esito> Prendi(bool attendi);

Q_SIGNALS:
    /// A result of the last search started waits for Prendi; once until it is taken.
    void Pronta();

private:
    void Ricevi(Esito&& esito);

    PartiScansione m_parti;   // on the worker's thread only: a scan of a large SQLite table read in parts at once
    std::optional<Esito> m_esito;
    Lavoratore m_lavoratore{QStringLiteral("RicercaDescrizione")};   // last: it ends first
};
