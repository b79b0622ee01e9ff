#pragma once
#include <QMutex>

#include <atomic>

struct sqlite3;

/// Lets another thread stop the statement that a bulk read (LeggiRighe) is
/// running on its connection: sqlite3_interrupt on SQLite, SQLCancel on ODBC.
/// Once stopped it stays stopped: every later statement read with it ends at
/// once, so a search that was overtaken cannot go on with its next pass.
class Interruzione {
public:
    /// One that also counts as stopped once `padre` is (a part of a read done
    /// on another connection): its statement sees it at the next look at the
    /// flag, within a few microseconds.
    explicit Interruzione(const Interruzione* padre = nullptr) : m_padre(padre) {}

    /// From any thread.
    void Interrompi();
    bool Interrotta() const
    {
        return m_interrotta.load(std::memory_order_acquire) || (m_padre && m_padre->Interrotta());
    }

    /// Held by the reader while a statement runs; throws Errore when the
    /// interruption came before the statement started.
    class Aggancio {
    public:
        Aggancio(Interruzione* i, sqlite3* db, void* hstmt);
        ~Aggancio();
        Aggancio(const Aggancio&) = delete;
        Aggancio& operator=(const Aggancio&) = delete;
        /// The ODBC statement has been executed: its rows are stopped by the flag
        /// between fetches, never by SQLCancel, which unixODBC lets race the
        /// reader's own calls on the statement's list of errors.
        void Eseguita();

    private:
        Interruzione* m_i;
    };

private:
    QMutex m_mutex;
    sqlite3* m_db = nullptr;
    void* m_hstmt = nullptr;
    std::atomic<bool> m_interrotta{false};
    const Interruzione* m_padre;
};
