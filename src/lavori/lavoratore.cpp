/*
 * Runs requests one at a time on a thread that holds the database connection, and hands their
 * answers back as signals on this object's thread. Metti numbers and queues a request, Prossima
 * runs it with a Contesto, Rispondi posts answers through Invia, and Consegna emits them unless
 * the number is below m_validaDa. The queue, the numbers and m_fermo are shared under m_mutex,
 * while m_conn and m_aperto are used on the worker thread without it.
 */
#include "lavori/lavoratore.h"

#include "core/connessione.h"
#include "core/errore.h"
#include "core/interruzione.h"

#include <QCoreApplication>
#include <QThread>

struct Lavoratore::Richiesta {
    quint64 numero = 0;
    Collegamento collegamento;
    Lavoro lavoro;
    const Interruzione* padre = nullptr;
};

/// An answer or the end of a request, on its way to this object's thread.
struct Lavoratore::Pacco {
    quint64 numero = 0;
    bool fine = false;
    std::any esito;
    std::optional<Errore> errore;
};

Collegamento Collegamento::Di(const Connessione& conn)
{
    Collegamento c;
    c.stringa = conn.StringaAperta();
    c.cartella = conn.CartellaAperta();
    c.timeoutComando = conn.AttesaComando;
    c.timeoutConnessione = conn.AttesaApertura;
    return c;
}

Lavoratore::Lavoratore(const QString& nome, QObject* parent)
    : QObject(parent), m_thread(new QThread), m_contesto(new QObject)
{
    m_thread->setObjectName(nome);
    m_contesto->moveToThread(m_thread);
    m_thread->start();
}

Lavoratore::~Lavoratore()
{
    {
        const std::lock_guard blocco(m_mutex);
        // With m_fine set and the queue empty, Prossima events still pending return at once, so
        // the blocking call below waits only for the running request, which is told to stop.
        m_fine = true;
        m_coda.clear();
        m_validaDa = m_ultima + 1;
        if (m_fermo)
            m_fermo->Interrompi();
    }
    m_cambio.notify_all();
    // after the running request: the connection goes on the thread that opened it
    QMetaObject::invokeMethod(
        m_contesto, [this] { m_conn.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_contesto;
    delete m_thread;
}

quint64 Lavoratore::Richiedi(const Collegamento& c, Lavoro lavoro)
{
    return Metti(c, std::move(lavoro), nullptr, true);
}

quint64 Lavoratore::Accoda(const Collegamento& c, Lavoro lavoro, const Interruzione* padre)
{
    return Metti(c, std::move(lavoro), padre, false);
}

quint64 Lavoratore::Metti(const Collegamento& c, Lavoro lavoro, const Interruzione* padre, bool sostituisce)
{
    auto r = std::make_unique<Richiesta>();
    r->collegamento = c;
    r->lavoro = std::move(lavoro);
    r->padre = padre;
    quint64 numero;
    {
        const std::lock_guard blocco(m_mutex);
        numero = r->numero = ++m_ultima;
        if (sostituisce) {
            m_coda.clear();
            // With request 4 running and 5 queued, a replacing one becomes 6: 5 is dropped, 4 is
            // interrupted, and answers of 4 already posted are discarded by Consegna because 4 <
            // 6.
            m_validaDa = numero;
            if (m_fermo)
                m_fermo->Interrompi();
        }
        m_coda.push_back(std::move(r));
    }
    m_cambio.notify_all();
    // one event for each request: one that finds the queue emptied does nothing
    QMetaObject::invokeMethod(
        m_contesto, [this] { Prossima(); }, Qt::QueuedConnection);
    return numero;
}

void Lavoratore::Annulla()
{
    {
        const std::lock_guard blocco(m_mutex);
        m_coda.clear();
        // No request has this number yet: all those issued so far stop counting, and the next one,
        // which gets exactly m_ultima + 1, counts.
        m_validaDa = m_ultima + 1;
        if (m_fermo)
            m_fermo->Interrompi();
    }
    m_cambio.notify_all();
}

bool Lavoratore::Occupato() const
{
    const std::lock_guard blocco(m_mutex);
    return m_inCorso != 0 || !m_coda.empty();
}

// Takes no lock itself: the caller must hold m_mutex, as the wait in Attendi does.
bool Lavoratore::InCorsoValida() const
{
    // the queue holds only requests that count: an overtaking one empties it
    return !m_coda.empty() || (m_inCorso != 0 && m_inCorso >= m_validaDa);
}

bool Lavoratore::Attendi()
{
    for (;;) {
        {
            std::unique_lock blocco(m_mutex);
            // Wakes for a packet not yet delivered, or when no request that counts is left; only
            // the second case, with nothing to deliver, returns false below.
            m_cambio.wait(blocco, [this] { return m_inviati > m_consegnati || !InCorsoValida(); });
            if (m_inviati == m_consegnati)
                return false;
        }
        // what the thread sent is in this thread's queue already: only this
        // object's events are run, the rest wait for the event loop
        const quint64 emessi = m_emessi, consegnati = m_consegnati;
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // Packets of overtaken requests are consumed without a signal, so the loop goes on until
        // one is really emitted.
        if (m_emessi != emessi)
            return true;
        if (m_consegnati == consegnati)
            return false;   // called on another thread: nothing comes here
    }
}

void Lavoratore::AttendiFine(quint64 numero)
{
    std::unique_lock blocco(m_mutex);
    // Numbers grow along the queue, so its front is the lowest: once the running and the front
    // number are both above `numero`, that request has ended or was dropped. Its answers may still
    // be undelivered.
    m_cambio.wait(blocco, [&] {
        return (m_inCorso == 0 || m_inCorso > numero) && (m_coda.empty() || m_coda.front()->numero > numero);
    });
}

void Lavoratore::Prossima()
{
    std::unique_ptr<Richiesta> r;
    std::shared_ptr<Interruzione> fermo;
    {
        const std::lock_guard blocco(m_mutex);
        if (m_coda.empty() || m_fine)
            return;
        r = std::move(m_coda.front());
        m_coda.pop_front();
        fermo = std::make_shared<Interruzione>(r->padre);
        m_inCorso = r->numero;
        // Lets Metti, Annulla and the destructor interrupt the work while it runs outside the
        // lock.
        m_fermo = fermo;
    }
    auto fine = std::make_shared<Pacco>();
    fine->numero = r->numero;
    fine->fine = true;
    Contesto contesto(*this, *r, *fermo);
    try {
        r->lavoro(contesto);
    } catch (const Errore& e) {
        m_conn.reset();   // opened again by the next request
        fine->errore = e;
    }
    const std::lock_guard blocco(m_mutex);
    // Cleared under the same lock that counts the final packet: otherwise Attendi could see no
    // request left and nothing to deliver, and return false before the end arrives.
    m_inCorso = 0;
    m_fermo.reset();
    Invia(std::move(fine));
}

void Lavoratore::Invia(std::shared_ptr<Pacco> pacco)
{
    // Posted under the lock, counted with it: Attendi sees the count only
    // once the event is in the queue.
    QMetaObject::invokeMethod(
        this, [this, pacco = std::move(pacco)] { Consegna(pacco); }, Qt::QueuedConnection);
    ++m_inviati;
    m_cambio.notify_all();
}

void Lavoratore::Consegna(const std::shared_ptr<Pacco>& pacco)
{
    {
        const std::lock_guard blocco(m_mutex);
        // Counted even when the packet is discarded, or Attendi would keep expecting it.
        ++m_consegnati;
        if (pacco->numero < m_validaDa)
            return;   // overtaken or cancelled since
    }
    // The lock is released by now, so slots can call Richiedi or Annulla, which take it.
    ++m_emessi;
    if (pacco->fine)
        Q_EMIT Conclusa(pacco->numero, pacco->errore);
    else
        Q_EMIT Risposta(pacco->numero, pacco->esito);
}

Connessione& Lavoratore::Contesto::Conn()
{
    const Collegamento& c = m_r.collegamento;
    std::unique_ptr<Connessione>& conn = m_l.m_conn;
    if (!conn || !conn->Aperta() || m_l.m_aperto.stringa != c.stringa
        || m_l.m_aperto.cartella != c.cartella) {
        conn.reset();
        auto nuova = std::make_unique<Connessione>();
        nuova->AttesaApertura = c.timeoutConnessione;
        nuova->AttesaComando = c.timeoutComando;
        nuova->Apri(c.stringa, c.cartella);
        conn = std::move(nuova);
        m_l.m_aperto = c;
    }
    // Timeouts are not part of the test above: a request that changes only these keeps the open
    // connection.
    conn->AttesaApertura = c.timeoutConnessione;
    conn->AttesaComando = c.timeoutComando;
    return *conn;
}

Interruzione& Lavoratore::Contesto::Fermo()
{
    return m_fermo;
}

bool Lavoratore::Contesto::Rispondi(std::any esito)
{
    // Only spares a useless packet: a request overtaken after this test is still filtered by
    // number in Consegna.
    if (m_fermo.Interrotta())
        return false;
    auto pacco = std::make_shared<Pacco>();
    pacco->numero = m_r.numero;
    pacco->esito = std::move(esito);
    const std::lock_guard blocco(m_l.m_mutex);
    m_l.Invia(std::move(pacco));
    return true;
}

void Lavoratore::Contesto::Chiudi()
{
    // m_aperto keeps its old value, which is harmless since Conn tests for the missing connection
    // first.
    m_l.m_conn.reset();
}
