#pragma once
// The description search's statement, without the window or the worker.
#include "dati/ricerca_codice.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class Connessione;
class Errore;
class Interruzione;
enum class Tabella : quint8;

/// A scan of a whole SQLite table read in parts at once, the caller reading the
/// first while helpers (each with a connection of its own to the same
/// database) read the others: ranges of rowid, whose rows put together in the
/// ranges' order are those of the scan. The helpers are the workers of
/// lavori/parti_scansione.h.
class ScansioneInParti {
public:
    /// Up to `parti` parts at once (the caller's and parti - 1 helpers), none
    /// of fewer than `minimo` rowids.
    explicit ScansioneInParti(int parti = Predefinite(), qint64 minimo = 50000);
    virtual ~ScansioneInParti();
    ScansioneInParti(const ScansioneInParti&) = delete;
    ScansioneInParti& operator=(const ScansioneInParti&) = delete;

    /// One part per processor, at most 4.
    static int Predefinite();
    /// How many parts the last read was made of (1: the plain statement).
    int Ultime() const { return m_ultime; }

    using Intervallo = std::pair<qint64, qint64>;
    /// `condizione` held to one range, whose bounds are its first two parameters.
    static QString NellIntervallo(const QString& condizione)
    {
        return QStringLiteral("rowid >= ? AND rowid <= ? AND (") + condizione + QLatin1Char(')');
    }
    /// The parameters of a part: its range's bounds, then the statement's own.
    static QVariantList Parametri(const Intervallo& i, const QVariantList& parametri)
    {
        return QVariantList{i.first, i.second} + parametri;
    }
    /// The rowid ranges of `tabella` in which `sqlParte` (the range's bounds
    /// its first two parameters, `parametri` after them) gives, one range after
    /// the other, the rows of `sql` in their order: only when SQLite scans the
    /// whole table for `sql` and searches each range by rowid. Empty when the
    /// read is the plain statement. Throws Errore.
    std::vector<Intervallo> Intervalli(Connessione& conn, const QString& tabella, const QString& sql,
                                       const QString& sqlParte, const QVariantList& parametri);

    /// The parts after the first of one read, on the helpers: `lavoro(c, i,
    /// fermo)` for i = 1 .. n - 1, on a connection to `conn`'s database; each
    /// stops when `padre` is stopped. Going out of scope stops and waits for
    /// every part.
    class Letture {
    public:
        Letture(ScansioneInParti& parti, const Connessione& conn, int n, const Interruzione* padre,
                const std::function<void(Connessione&, int, Interruzione&)>& lavoro);
        ~Letture();
        Letture(const Letture&) = delete;
        Letture& operator=(const Letture&) = delete;
        /// Waits for part `i`; throws the Errore it threw.
        void Attendi(int i);

    private:
        ScansioneInParti& m_parti;
        std::function<void(Connessione&, int, Interruzione&)> m_lavoro;
        int m_n;
    };

protected:
    /// Starts part `i` (1 .. parti - 1) on its helper: `lavoro` on the helper's
    /// connection to the database `conn` is open on, stopped once `padre` is.
    virtual void AvviaParte(int i, const Connessione& conn, std::function<void(Connessione&, Interruzione&)> lavoro,
                            const Interruzione* padre) = 0;
    /// Stops part `i`.
    virtual void FermaParte(int i) = 0;
    /// Waits for part `i` to end; the Errore it threw, opening its connection too.
    virtual std::optional<Errore> AttendiParte(int i) = 0;

private:
    int m_parti;
    qint64 m_minimo;
    int m_ultime = 1;
};

/// At most `limite` products of `tabella` whose
/// Descrizione matches the LIKE pattern `modello`; returns how many came.
/// An `interruzione` stops the reading when the next keystroke overtakes it.
/// With `parti`, a statement that SQLite would answer by scanning the whole
/// table in rowid order is read in parts at once: the same rows in the same order.
int LeggiDescrizioni(Connessione& conn, Tabella tabella, const QString& modello, int limite,
                     const RigaCodice& riga, Interruzione* interruzione = nullptr,
                     ScansioneInParti* parti = nullptr);
