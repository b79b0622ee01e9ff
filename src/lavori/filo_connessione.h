#pragma once
// A thread with a database connection of its own, for reads that must not
// hold up the window. The connection is opened and closed on that thread:
// Qt SQL connections belong to the thread that opened them.
#include <QString>

#include <functional>
#include <memory>

class Connessione;
class QObject;
class QThread;

class FiloConnessione {
public:
    explicit FiloConnessione(const QString& nome);
    /// Closes the connection on its thread, then waits for the thread to end.
    ~FiloConnessione();
    FiloConnessione(const FiloConnessione&) = delete;
    FiloConnessione& operator=(const FiloConnessione&) = delete;

    /// Runs `lavoro` on the thread, in the order of the calls.
    void Esegui(std::function<void()> lavoro);

    /// On the thread: the connection to `stringa`, opened again when it is
    /// another one or was lost. Throws Errore.
    Connessione& Apri(const QString& stringa, const QString& cartella);
    /// On the thread: drops the connection, opened again at the next Apri.
    void Chiudi();

private:
    QThread* m_thread = nullptr;
    QObject* m_contesto = nullptr;   // lives on the thread
    std::unique_ptr<Connessione> m_conn;
    QString m_stringa;
    QString m_cartella;
};
