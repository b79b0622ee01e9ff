#pragma once
// Bringing the counted list to the table's content off the user-interface
// thread, on a connection of its own, moving only the ranges of keys that
// changed. Most refreshes read only the keys above the list's highest (an
// index seek: other stations' new rows); the whole table is compared at a
// period that grows with what that comparison costs.
#include "core/codici_errore.h"
#include "lavori/lavoratore.h"
#include "dati/righe_inventario.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class Connessione;

/// What the list holds, for the comparison. The vectors are the model's own,
/// shared until it next changes.
struct IstantaneaLista {
    quint64 generazione = 0;
    bool completa = true;   // false: the new keys only, and the vectors hold the lines above `ultima`
    qint64 ultima = 0;      // the highest key read from the table so far (not this window's saves)
    QVector<qint32> id;
    QVector<double> giacenzaReale;
};

/// The rows the table holds in the keys [da, a), in key order.
struct TrattoLista {
    qint64 da = 0;
    qint64 a = 0;
    RigheInventario righe;
};

struct EsitoAggiornamento {
    enum Stato { Riuscito,
                 ErroreDati,
                 ErroreDatabase };
    Stato stato = Riuscito;
    quint64 generazione = 0;       // of the snapshot compared
    bool completa = true;          // the whole table compared, not only the new keys
    qint64 millisecondi = 0;       // the comparison's time on its thread
    qint64 chiaveLetta = 0;        // the table's highest key as read, at least the snapshot's `ultima`
    QVector<TrattoLista> tratti;   // the ranges that differ, read again
    int numeroErrore = 0;
    TipoErrore tipoErrore = TipoErrore::Altro;
    QString descrizione;
};

/// Compares the list with InventarioReale range by range of keys (count, key
/// sum, counted total and a total weighted by key, first over wide ranges,
/// then over narrow ones inside those that differ) and reads the narrow
/// ranges that differ. A row the list cannot hold (a Null in it) gives
/// ErroreDati; a failing statement ErroreDatabase.
EsitoAggiornamento ConfrontaLista(Connessione& conn, const IstantaneaLista& lista);
/// The rows whose key is above the snapshot's `ultima`, as one range; none
/// when they are the list's lines above it (its own saves). Errors as
/// ConfrontaLista.
EsitoAggiornamento RigheNuove(Connessione& conn, const IstantaneaLista& lista);

/// Runs RigheNuove, or ConfrontaLista when the whole table is due, on a thread
/// and a connection of its own. One runs at a time; a request made meanwhile
/// waits, and later ones join it. The snapshot is taken when a refresh starts,
/// the result handed over on this thread. The whole table is due
/// `PeriodoMinimo` ms after the last comparison of it started, or after the
/// list was loaded, or FattorePeriodo times that comparison's own time when
/// that is longer: the comparison then costs the station and the server at
/// most a 1/FattorePeriodo share of their time, however long the list.
class AggiornamentoLista : public QObject {
    Q_OBJECT
public:
    /// The snapshot, whole or (false) for the new keys only.
    using Istantanea = std::function<IstantaneaLista(bool completa)>;
    /// False when nothing but this window can have written the table since
    /// it was last asked: the whole comparison, due, is then left out. None:
    /// always true.
    using ScrittoAltrove = std::function<bool()>;

    explicit AggiornamentoLista(Istantanea istantanea, ScrittoAltrove scrittoAltrove = {},
                                QObject* parent = nullptr);
    ~AggiornamentoLista() override;

    static constexpr qint64 PeriodoMinimo = 2000;   // below the idle refresh's 3 s: each of those compares it whole on a short list
    static constexpr qint64 FattorePeriodo = 200;

    /// The database of the refreshes.
    void Imposta(const Collegamento& database);
    void Richiedi();
    /// Opens the refreshes' connection now and has the database file's pending
    /// writes go to disk on it, off this thread: neither waits for the first
    /// save. `restaAperta` false closes it again (no refreshes to come).
    void Prepara(bool restaAperta);
    /// A refresh is running or waiting.
    bool Occupato() const { return m_inCorso || m_inAttesa; }
    /// The list was just read whole, in `millisecondi`: the whole table is
    /// next due a period from now; before any comparison of it, that read's
    /// time stands for the comparison's (for a minute at most).
    void Caricata(qint64 millisecondi = 0);
    /// The next refresh compares the whole table.
    void CompletaSubito();
    /// Ms between comparisons of the whole table, as of the last one.
    qint64 Periodo() const;
    /// Ms a comparison of the whole table takes: the least of the last three
    /// (a new connection's first statements pay for its warming on some servers).
    qint64 DurataCompleta() const;

Q_SIGNALS:
    /// A refresh's result, on this object's thread; the next refresh waiting
    /// takes its snapshot after it.
    void Pronto(const EsitoAggiornamento& esito);
    /// After Pronto, once the next refresh (if one waits) has started.
    void Concluso();

private:
    void Avvia();
    void Concludi(const EsitoAggiornamento& e);

    Istantanea m_istantanea;
    ScrittoAltrove m_scrittoAltrove;
    Collegamento m_database;
    bool m_inCorso = false;
    bool m_inAttesa = false;
    QElapsedTimer m_daCompleta;         // since the last whole comparison started, or the list was read
    std::array<qint64, 3> m_durate{};   // ms of the last whole comparisons, 0 for none yet
    size_t m_prossimaDurata = 0;
    qint64 m_lettura = 0;                                            // ms of the last read of the whole list
    Lavoratore m_lavoratore{QStringLiteral("AggiornamentoLista")};   // last: it ends first
};
