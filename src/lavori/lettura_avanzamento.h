#pragma once
// The progress line's totals, read off the user-interface thread on a
// connection of its own: they scan every product.
#include "lavori/lavoratore.h"

#include <QObject>
#include <QString>

struct EsitoAvanzamento {
    bool letto = false;   // else `descrizione` holds the error
    qint64 contati = 0, prodotti = 0;
    double valoreContati = 0, valoreProdotti = 0;
    QString descrizione;
};

/// Reads DaContare's totals of Prodotti on a worker. Each request supersedes
/// the earlier ones: only the newest one's result reaches Pronta.
class LetturaAvanzamento : public QObject {
    Q_OBJECT
public:
    explicit LetturaAvanzamento(QObject* parent = nullptr);
    ~LetturaAvanzamento() override;

    void Richiedi(const Collegamento& database);
    /// Drops whatever is pending.
    void Annulla();
    /// A request has not reported yet.
    bool Occupata() const { return m_inAttesa; }

Q_SIGNALS:
    /// The newest request's totals, on this object's thread.
    void Pronta(const EsitoAvanzamento& esito);

private:
    quint64 m_ultima = 0;   // the worker's number of the newest request
    bool m_inAttesa = false;
    Lavoratore m_lavoratore{QStringLiteral("LetturaAvanzamento")};
};
