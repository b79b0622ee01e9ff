#pragma once
// Counting through an outage, without the window: the station's journal, its
// waiting counts applied oldest first and exactly once when the database
// answers again, and the next attempt while it does not.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Connessione;
class ConnessionePrincipale;
class GiornaleConteggi;
class LogSalvaRiga;
class Parametri;
class Piattaforma;
class QTimer;
class SegnalatoreErrori;
struct Conteggio;
struct LetturaPrima;
struct ProdottoCaricato;
struct RigheInventario;
struct VoceGiornale;

/// What the application of the waiting counts asks of the window it runs in.
struct LavoriDellaFinestra {
    /// A handler is at work on the main connection (a save, a search, a box):
    /// its statements come first, the counts wait.
    std::function<bool()> occupata;
    /// The counted list is read: the counts may go in.
    std::function<bool()> avviata;
    /// Runs its argument as the window's work: the keys that arrive meanwhile wait for it.
    std::function<bool(const std::function<bool()>&)> comeLavoro;
};

/// The journal of term.ini's GiornaleConteggi and the application of its
/// waiting counts on the main connection, each as a save does (its line of
/// LOGSalvaRiga.Dat). The window shows what it tells by its signals.
class RipresaGiornale : public QObject {
    Q_OBJECT
public:
    RipresaGiornale(Piattaforma& piattaforma, Parametri& parametri, ConnessionePrincipale& principale,
                    LogSalvaRiga& log, SegnalatoreErrori& segnalatore, LavoriDellaFinestra lavori,
                    QObject* parent = nullptr);
    ~RipresaGiornale() override;

    /// The station's journal; null with GiornaleConteggi=0 in term.ini (a
    /// count that cannot reach the database is refused, as before it).
    GiornaleConteggi* giornale() const { return m_giornale.get(); }
    /// The main connection the counts are applied on.
    Connessione& connessione();
    /// Opens the journal of term.ini (none with GiornaleConteggi=0, or when it
    /// cannot be opened: reported).
    void Apri();
    /// The identity of the database new counts belong to (IdentitaDatabase).
    QString DatabaseDeiConteggi() const;
    /// The counts of another database wait, the ones of the database the
    /// connection is on now go.
    void SeguiDatabase();

    /// The count goes to the journal (a code to look up with `codiceLetto`;
    /// `prima` when its commit may have reached the database); false when
    /// the journal could not take it (reported).
    bool Accoda(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima);
    /// A count whose save cannot be told stored or not (`prima`: what it read
    /// under the lock): it goes to the operator at once, with `motivo` and the
    /// row's total now. Throws Errore.
    void AccodaDaVerificare(const Conteggio& c, const LetturaPrima& prima, const QString& motivo, double totaleOra);
    /// The counts waiting (0 when the journal cannot tell, or there is none).
    int ContaInAttesa() const;
    /// Applies the waiting counts, oldest first, each as a save does, while
    /// the database answers; true when none waits any more. Waits for a
    /// handler at work (a save, a box) and tries again later.
    bool Applica();
    /// Applica without waiting: from a handler that holds the window.
    bool ApplicaOra();
    /// The next attempt at the waiting counts, if any wait; after one that did
    /// not get through (`riuscita` false) the one after waits longer.
    void Pianifica(bool riuscita);
    /// Milliseconds before the next attempt once one is due; none while none is.
    std::optional<int> ProssimoTentativo() const;

    /// Applies "da verificare" count `voce` to product `p` (chosen by the
    /// operator): it waits again with that product, applied now when the
    /// database answers. False when it was not done, or still waits.
    bool ApplicaVoceAProdotto(qint64 voce, const ProdottoCaricato& p);
    /// Discards "da verificare" count `voce`, logged; false when it was not
    /// done (ScartoNonRegistrato when the log could not take it).
    bool Scarta(qint64 voce);

Q_SIGNALS:
    /// The waiting and "da verificare" counts may be others now.
    void Cambiato();
    /// A waiting count was stored; its row, as stored, for the list.
    void RigaApplicata(const RigheInventario& riga);
    /// A round stored waiting counts: the totals and the list to be read again.
    void Applicati();
    /// A waiting count was stored but its line of LOGSalvaRiga.Dat could not be written.
    void LogNonScritto(const QString& errore);
    /// A discard was not done: its line of LOGSalvaRiga.Dat could not be written.
    void ScartoNonRegistrato(const QString& errore);

private:
    enum class EsitoVoce { Applicata,
                           DaVerificare,
                           Ferma };
    EsitoVoce ApplicaVoce(const VoceGiornale& v);

    Piattaforma& m_piattaforma;
    Parametri& m_parametri;
    ConnessionePrincipale& m_principale;
    LogSalvaRiga& m_log;
    SegnalatoreErrori& m_segnalatore;
    LavoriDellaFinestra m_lavori;
    std::unique_ptr<GiornaleConteggi> m_giornale;
    QTimer* m_ripresa = nullptr;   // the next attempt at the waiting counts
    int m_attesaRipresaMs;         // its back-off
    bool m_inCorso = false;        // an application is running
};
