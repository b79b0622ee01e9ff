/*
 * Keeps one thread with an event loop and a connection used only there: Esegui queues work on it
 * through m_contesto, and that work calls Apri and Chiudi.
 */
#include "lavori/filo_connessione.h"

#include "core/connessione.h"

#include <QThread>

FiloConnessione::FiloConnessione(const QString& nome) : m_thread(new QThread), m_contesto(new QObject)
{
    m_thread->setObjectName(nome);
    m_contesto->moveToThread(m_thread);
    m_thread->start();
}

FiloConnessione::~FiloConnessione()
{
    // Runs after the work already queued; reached from the thread itself, this blocking call would
    // deadlock.
    QMetaObject::invokeMethod(
        m_contesto, [this] { Chiudi(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_contesto;
    delete m_thread;
}

void FiloConnessione::Esegui(std::function<void()> lavoro)
{
    QMetaObject::invokeMethod(m_contesto, std::move(lavoro), Qt::QueuedConnection);
}

Connessione& FiloConnessione::Apri(const QString& stringa, const QString& cartella)
{
    if (!m_conn || m_stringa != stringa || m_cartella != cartella
        || !m_conn->Aperta()) {
        m_conn.reset();
        auto c = std::make_unique<Connessione>();
        c->Apri(stringa, cartella);
        // Stored only after a successful open: when Apri throws, m_conn stays empty and the next
        // call tries again.
        m_conn = std::move(c);
        m_stringa = stringa;
        m_cartella = cartella;
    }
    return *m_conn;
}

void FiloConnessione::Chiudi()
{
    m_conn.reset();
}
