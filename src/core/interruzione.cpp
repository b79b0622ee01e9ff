#include "core/interruzione.h"

#include "core/codici_errore.h"
#include "core/errore.h"

#include "core/odbc.h"
#include <sqlite3.h>

namespace {
Errore ErroreInterrotta()
{
    return Errore(NumeroErrore::Interrotta, QStringLiteral("Operazione annullata."));
}

// sqlite3_interrupt is forgotten when no statement is running yet, so the
// statement also asks the flag now and then while it works.
int Progresso(void* dati)
{
    return static_cast<const Interruzione*>(dati)->Interrotta() ? 1 : 0;
}
}   // namespace

void Interruzione::Interrompi()
{
    m_interrotta.store(true, std::memory_order_release);
    // Under the lock the reader cannot finish the statement meanwhile, so the
    // handle is still alive when it is interrupted.
    const QMutexLocker blocco(&m_mutex);
    if (m_db)
        sqlite3_interrupt(m_db);
    if (m_hstmt)
        SQLCancel(static_cast<SQLHSTMT>(m_hstmt));
}

Interruzione::Aggancio::Aggancio(Interruzione* i, sqlite3* db, void* hstmt) : m_i(i)
{
    if (!m_i)
        return;
    {
        const QMutexLocker blocco(&m_i->m_mutex);
        m_i->m_db = db;
        m_i->m_hstmt = hstmt;
    }
    if (db)
        sqlite3_progress_handler(db, 1000, Progresso, m_i);
    if (m_i->Interrotta()) {
        const QMutexLocker blocco(&m_i->m_mutex);
        if (m_i->m_db)
            sqlite3_progress_handler(m_i->m_db, 0, nullptr, nullptr);
        m_i->m_db = nullptr;
        m_i->m_hstmt = nullptr;
        m_i = nullptr;
        throw ErroreInterrotta();
    }
}

Interruzione::Aggancio::~Aggancio()
{
    if (!m_i)
        return;
    const QMutexLocker blocco(&m_i->m_mutex);
    if (m_i->m_db)
        sqlite3_progress_handler(m_i->m_db, 0, nullptr, nullptr);
    m_i->m_db = nullptr;
    m_i->m_hstmt = nullptr;
}

void Interruzione::Aggancio::Eseguita()
{
    if (!m_i)
        return;
    const QMutexLocker blocco(&m_i->m_mutex);
    m_i->m_hstmt = nullptr;
}
