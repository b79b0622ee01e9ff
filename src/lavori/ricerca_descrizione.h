#pragma once
#include "core/errore.h"
#include "ui/inventario/risultati_modello.h"

#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class Interruzione;

/// One row found by the description search.
struct RigaRicerca {
    QString codice, descrizione;   // trimmed
    qint64 id = 0;
    Tabella tabella = Tabella::Prodotti;
    bool marcata = false;
};

/// What a description search gives: its rows, those read before an error too.
/// For a long code search list (Elenco): the pieces read since the last
/// result, `fine` once it is complete, `daCapo` when the rows shown first
/// were not those the whole read began with (the list is then made anew).
struct EsitoRicerca {
    std::vector<RigaRicerca> righe;
    bool elenco = false;
    bool fine = true;
    bool daCapo = false;
    std::vector<ModelloRisultati::Blocco> blocchi;
    bool errore = false;
    int numero = 0;
    TipoErrore tipo = TipoErrore::Altro;
    QString descrizione;
    short linea = 0;
};

/// The description search off the user-interface thread, on a connection of
/// its own to the same database. A newer search stops the one that runs (the
/// statement is interrupted) and replaces the one that waits, so only the last
/// one started ever gives a result.
class RicercaDescrizione {
public:
    using Riga = RigaRicerca;
    using Esito = EsitoRicerca;

    /// `avviso` runs on the worker thread each time a result is ready.
    explicit RicercaDescrizione(std::function<void()> avviso);
    ~RicercaDescrizione();
    RicercaDescrizione(const RicercaDescrizione&) = delete;
    RicercaDescrizione& operator=(const RicercaDescrizione&) = delete;

    /// Opens the worker's connection ahead of the first search.
    void Prepara(const QString& stringa, const QString& cartella, int timeoutComando);
    /// Starts a search of `modello` (the LIKE pattern): at most `limite` rows
    /// from Prodotti, then what is left of it (at least one) from ProdottiC.
    void Avvia(const QString& stringa, const QString& cartella, int timeoutComando,
               const QString& modello, int limite);
    /// Reads a long code search list in one statement, handed over in pieces:
    /// every row of `sql` past the first `primi` (the ids of the rows shown),
    /// the first piece after `primaConsegna` rows when that is not 0.
    void Elenco(const QString& stringa, const QString& cartella, int timeoutComando,
                const QString& sql, const QVariantList& parametri, std::vector<qint64> primi,
                int primaConsegna = 0);
    /// Forgets the search that runs or waits; it gives no result.
    void Annulla();
    /// The result of the last search started: at once when it is there, else
    /// nothing, or with `attendi` after waiting for it.
    std::optional<Esito> Prendi(bool attendi);

private:
    struct Richiesta {
        quint64 generazione = 0;
        QString stringa, cartella, modello;
        int timeoutComando = 0;
        int limite = 0;
        bool soloApertura = false;
        bool elenco = false;
        QString sql;
        QVariantList parametri;
        std::vector<qint64> primi;
        int primaConsegna = 0;
    };
    class Lavoro;

    void Ciclo();
    /// The newest request takes the waiting one's place and stops the running one.
    void Sostituisci(Richiesta r);
    /// Hands a result (or a piece of one) to the window; false when it was overtaken.
    bool Consegna(quint64 generazione, Esito&& esito, std::unique_lock<std::mutex>& blocco);

    std::function<void()> m_avviso;
    std::mutex m_mutex;
    std::condition_variable m_lavoro;   // a request or the stop
    std::condition_variable m_fatto;    // a result
    std::optional<Richiesta> m_inAttesa;
    std::shared_ptr<Interruzione> m_corrente;
    std::optional<Esito> m_esito;
    quint64 m_ultima = 0;   // generation of the last search started
    bool m_fine = false;
    std::thread m_thread;
};
