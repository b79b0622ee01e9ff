#pragma once
// The progress line's totals, read off the user-interface thread on a
// connection of its own: they scan every product.
#include "lavori/filo_connessione.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

struct EsitoAvanzamento {
    quint64 generazione = 0;
    bool letto = false;   // else `descrizione` holds the error
    qint64 contati = 0, prodotti = 0;
    double valoreContati = 0, valoreProdotti = 0;
    QString descrizione;
};

/// Reads DaContare's totals of Prodotti on a thread. Each request supersedes
/// the earlier ones: only the newest one's result reaches `pronto`, on this
/// thread.
class LetturaAvanzamento : public QObject {
    Q_OBJECT
public:
    explicit LetturaAvanzamento(QObject* parent = nullptr);
    ~LetturaAvanzamento() override;

    std::function<void(const EsitoAvanzamento&)> pronto;

    void Richiedi(const QString& stringa, const QString& cartella);
    /// Drops whatever is pending.
    void Annulla();
    /// A request has not reported yet.
    bool Occupata() const { return m_inAttesa; }

private:
    std::atomic<quint64> m_ultima{0};   // the newest request, read by the worker
    quint64 m_generazione = 0;
    bool m_inAttesa = false;
    FiloConnessione m_filo{QStringLiteral("LetturaAvanzamento")};   // last: it ends first
};
