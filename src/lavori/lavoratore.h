#pragma once
// Work off the window's thread: a thread with a database connection of its
// own, that takes requests and answers on the thread that made them.
#include <QObject>
#include <QString>

#include <any>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Connessione;
class Errore;
class Interruzione;
class QThread;

/// The database a worker's connection goes to. Every worker gets it this way:
/// made from the connection the window has open (Di), or from a string.
struct Collegamento {
    QString stringa;
    QString cartella;   // resolves a relative SQLite file
    int timeoutComando = 5;
    int timeoutConnessione = 0;   // 0: the client's default

    /// The database `conn` is open on, with its time-outs.
    static Collegamento Di(const Connessione& conn);
    bool operator==(const Collegamento&) const = default;
};

/// One thread and its connection, opened and closed on that thread (Qt SQL
/// connections belong to the thread that opened them). Requests run one at a
/// time in the order they came. Richiedi makes a request that takes the place
/// of those waiting and interrupts the running one (its statement is stopped
/// through Interruzione); from then on nothing more of theirs is handed over.
/// Answers come back through this thread's event queue and are emitted as
/// signals on the thread that made the worker, in the order they were given.
class Lavoratore : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("core/errore.h")
public:
    explicit Lavoratore(const QString& nome, QObject* parent = nullptr);
    /// Drops the requests waiting, interrupts the running one and waits for
    /// it; the connection is closed on its thread before the thread ends.
    ~Lavoratore() override;
    Lavoratore(const Lavoratore&) = delete;
    Lavoratore& operator=(const Lavoratore&) = delete;

    struct Richiesta;

    /// What a request's work has, on the worker's thread.
    class Contesto {
    public:
        /// The worker's connection to the request's database: opened here when
        /// it is another database, or was closed or lost. Throws Errore.
        Connessione& Conn();
        /// Stopped when the request is overtaken, cancelled or the worker ends:
        /// for the reads (LeggiRighe), and for the work to look at.
        Interruzione& Fermo();
        /// Hands `esito` over (Risposta); false, and nothing handed over, once
        /// the request is stopped.
        bool Rispondi(std::any esito);
        /// Drops the connection: the next request opens it again.
        void Chiudi();

    private:
        friend class Lavoratore;
        Contesto(Lavoratore& l, Richiesta& r, Interruzione& fermo) : m_l(l), m_r(r), m_fermo(fermo) {}
        Lavoratore& m_l;
        Richiesta& m_r;
        Interruzione& m_fermo;
    };
    /// May throw Errore: the connection is then closed, and the error comes with Conclusa.
    using Lavoro = std::function<void(Contesto&)>;

    /// Runs `lavoro` on the thread after the running request; the requests
    /// waiting are dropped and the running one is interrupted. Its number.
    quint64 Richiedi(const Collegamento& c, Lavoro lavoro);
    /// Runs `lavoro` after every request made before, dropping none. A part of
    /// another read passes that read's Interruzione as `padre`: stopping it
    /// stops this one too.
    quint64 Accoda(const Collegamento& c, Lavoro lavoro, const Interruzione* padre = nullptr);
    /// Drops the requests waiting and interrupts the running one: none of
    /// them hands anything over any more.
    void Annulla();
    /// A request waits or runs. From any thread.
    bool Occupato() const;

    /// On this worker's own thread (the one that made it), without running its
    /// events: waits for the next answer or end of a request that still counts
    /// and hands it over (the signals are emitted before it returns). False at
    /// once when no such request waits or runs.
    bool Attendi();
    /// From any thread: waits until request `numero` is over, ran or dropped.
    /// Nothing is handed over by it.
    void AttendiFine(quint64 numero);

Q_SIGNALS:
    /// What the work of `richiesta` handed over (Contesto::Rispondi): the
    /// slot may move it away.
    void Risposta(quint64 richiesta, std::any& esito);
    /// The work of `richiesta` is over, after its answers; `errore` is what it
    /// threw. Not for a request overtaken or cancelled.
    void Conclusa(quint64 richiesta, const std::optional<Errore>& errore);

private:
    struct Pacco;
    quint64 Metti(const Collegamento& c, Lavoro lavoro, const Interruzione* padre, bool sostituisce);
    void Prossima();                                      // on the thread: the next request
    void Invia(std::shared_ptr<Pacco> pacco);             // on the thread, under the lock
    void Consegna(const std::shared_ptr<Pacco>& pacco);   // on this object's thread
    bool InCorsoValida() const;                           // under the lock

    QThread* m_thread = nullptr;
    QObject* m_contesto = nullptr;   // lives on the thread: the requests run as its events

    // only on the thread
    std::unique_ptr<Connessione> m_conn;
    Collegamento m_aperto;

    mutable std::mutex m_mutex;
    std::condition_variable m_cambio;
    std::deque<std::unique_ptr<Richiesta>> m_coda;
    quint64 m_ultima = 0;                      // the number of the last request made
    quint64 m_validaDa = 1;                    // what requests below this hand over is dropped
    quint64 m_inCorso = 0;                     // the running request, 0 for none
    std::shared_ptr<Interruzione> m_fermo;     // the running request's
    quint64 m_inviati = 0, m_consegnati = 0;   // answers and ends sent, and taken on this object's thread
    quint64 m_emessi = 0;                      // of those taken, the ones emitted (on this object's thread only)
    bool m_fine = false;
};
