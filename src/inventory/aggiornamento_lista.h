#pragma once
// Bringing the counted list to the table's content off the user-interface
// thread, on a connection of its own, moving only the ranges of keys that
// changed.
#include "inventory/filo_connessione.h"
#include "inventory/lista_modello.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class Connessione;

/// What the list holds, for the comparison. The vectors are the model's own,
/// shared until it next changes.
struct IstantaneaLista {
    quint64 generazione = 0;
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
    enum Stato { Riuscito, ErroreDati, ErroreDatabase };
    Stato stato = Riuscito;
    quint64 generazione = 0;       // of the snapshot compared
    QVector<TrattoLista> tratti;   // the ranges that differ, read again
    double numeroErrore = 0;
    QString descrizione;
};

/// Compares the list with InventarioReale range by range of keys (count, key
/// sum, counted total and a total weighted by key, first over wide ranges,
/// then over narrow ones inside those that differ) and reads the narrow
/// ranges that differ. A row the list cannot hold (a Null in it) gives
/// ErroreDati; a failing statement ErroreDatabase.
EsitoAggiornamento ConfrontaLista(Connessione& conn, const IstantaneaLista& lista);

/// Runs ConfrontaLista on a thread and a connection of its own. One runs at a
/// time; a request made meanwhile waits, and later ones join it. The snapshot
/// is taken when a refresh starts, the result handed over on this thread.
class AggiornamentoLista : public QObject {
    Q_OBJECT
public:
    explicit AggiornamentoLista(QObject* parent = nullptr);
    ~AggiornamentoLista() override;

    std::function<IstantaneaLista()> istantanea;
    std::function<void(const EsitoAggiornamento&)> pronto;

    /// The database of the refreshes: a connection string and its folder.
    void Imposta(const QString& stringa, const QString& cartella);
    void Richiedi();
    /// Opens the refreshes' connection now and has the database file's pending
    /// writes go to disk on it, off this thread: neither waits for the first
    /// save. `restaAperta` false closes it again (no refreshes to come).
    void Prepara(bool restaAperta);
    /// A refresh is running or waiting.
    bool Occupato() const { return m_inCorso || m_inAttesa; }

Q_SIGNALS:
    /// After `pronto` has run for a refresh.
    void Concluso();

private:
    void Avvia();
    void Concludi(const EsitoAggiornamento& e);

    QString m_stringa;
    QString m_cartella;
    bool m_inCorso = false;
    bool m_inAttesa = false;
    FiloConnessione m_filo{QStringLiteral("AggiornamentoLista")};   // last: it ends first
};
