#include "lavori/ricerca_descrizione.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "core/interruzione.h"
#include "core/recordset.h"
#include "dati/descrizioni.h"
#include "dati/elenco.h"

class RicercaDescrizione::Lavoro {
public:
    void Apri(const Richiesta& r)
    {
        if (!m_conn.Aperta() || r.stringa != m_stringa
            || r.cartella != m_cartella) {
            m_stringa.clear();
            m_conn.AttesaComando = r.timeoutComando;
            m_conn.Apri(r.stringa, r.cartella);
            m_stringa = r.stringa;
            m_cartella = r.cartella;
        }
        m_conn.AttesaComando = r.timeoutComando;
    }

    /// A long list in pieces: it grows while the window stays usable.
    Esito Elenco(const Richiesta& r, Interruzione& interruzione,
                 const std::function<bool(Esito&&)>& parziale)
    {
        Esito esito;
        esito.elenco = true;
        esito.linea = 7;
        try {
            Apri(r);
            LeggiElenco(
                m_conn, r.sql, r.parametri, r.primi, r.primaConsegna, [&](PezzoElenco&& p) {
                    if (p.fine) {   // the last one comes back with the result
                        esito.daCapo = p.daCapo;
                        esito.blocchi.push_back(std::move(p.blocco));
                        return;
                    }
                    Esito pezzo;
                    pezzo.elenco = true;
                    pezzo.fine = false;
                    pezzo.daCapo = p.daCapo;
                    pezzo.blocchi.push_back(std::move(p.blocco));
                    if (!parziale(std::move(pezzo)))
                        interruzione.Interrompi();
                },
                &interruzione, &m_parti);
        } catch (const Errore& e) {
            esito.errore = true;
            esito.numero = e.Numero();
            esito.tipo = e.Tipo();
            esito.descrizione = e.Descrizione();
        }
        return esito;
    }

    Esito Esegui(const Richiesta& r, Interruzione& interruzione)
    {
        Esito esito;
        esito.linea = 3;
        try {
            Apri(r);
            if (r.soloApertura)
                return esito;
            auto passaggio = [&](Tabella origine, int limite, bool marcata) {
                return LeggiDescrizioni(
                    m_conn, origine, r.modello, limite, [&](const RigaLetta& riga) {
                        esito.righe.push_back(Riga{riga.Testo(1).trimmed(), riga.Testo(2).trimmed(),
                                                   riga.Intero(0), origine, marcata});
                    },
                    &interruzione, &m_parti);
            };
            esito.linea = 5;
            const int prime = passaggio(Tabella::Prodotti, r.limite, false);
            esito.linea = 6;
            passaggio(Tabella::ProdottiC, qMax(1, r.limite - prime), true);
        } catch (const Errore& e) {
            esito.errore = true;
            esito.numero = e.Numero();
            esito.tipo = e.Tipo();
            esito.descrizione = e.Descrizione();
        }
        return esito;
    }

private:
    Connessione m_conn;
    QString m_stringa, m_cartella;
    PartiScansione m_parti;   // a scan of a large SQLite table ("contains", every product), read in parts at once
};

RicercaDescrizione::RicercaDescrizione(std::function<void()> avviso)
    : m_avviso(std::move(avviso)), m_thread([this] { Ciclo(); })
{
}

RicercaDescrizione::~RicercaDescrizione()
{
    {
        const std::lock_guard blocco(m_mutex);
        m_fine = true;
        m_inAttesa.reset();
        if (m_corrente)
            m_corrente->Interrompi();
    }
    m_lavoro.notify_all();
    m_thread.join();
}

void RicercaDescrizione::Prepara(const QString& stringa, const QString& cartella, int timeoutComando)
{
    const std::lock_guard blocco(m_mutex);
    if (m_inAttesa || m_corrente)
        return;
    Richiesta r;
    r.generazione = m_ultima;   // no search: no result is awaited
    r.stringa = stringa;
    r.cartella = cartella;
    r.timeoutComando = timeoutComando;
    r.soloApertura = true;
    m_inAttesa = std::move(r);
    m_lavoro.notify_one();
}

void RicercaDescrizione::Avvia(const QString& stringa, const QString& cartella, int timeoutComando,
                               const QString& modello, int limite)
{
    Richiesta r;
    r.stringa = stringa;
    r.cartella = cartella;
    r.timeoutComando = timeoutComando;
    r.modello = modello;
    r.limite = limite;
    Sostituisci(std::move(r));
}

void RicercaDescrizione::Elenco(const QString& stringa, const QString& cartella, int timeoutComando,
                                const QString& sql, const QVariantList& parametri,
                                std::vector<qint64> primi, int primaConsegna)
{
    Richiesta r;
    r.stringa = stringa;
    r.cartella = cartella;
    r.timeoutComando = timeoutComando;
    r.elenco = true;
    r.sql = sql;
    r.parametri = parametri;
    r.primi = std::move(primi);
    r.primaConsegna = primaConsegna;
    Sostituisci(std::move(r));
}

void RicercaDescrizione::Sostituisci(Richiesta r)
{
    {
        const std::lock_guard blocco(m_mutex);
        r.generazione = ++m_ultima;
        m_inAttesa = std::move(r);
        m_esito.reset();
        if (m_corrente)
            m_corrente->Interrompi();
    }
    m_lavoro.notify_one();
}

void RicercaDescrizione::Annulla()
{
    const std::lock_guard blocco(m_mutex);
    ++m_ultima;
    if (m_inAttesa && !m_inAttesa->soloApertura)
        m_inAttesa.reset();
    m_esito.reset();
    if (m_corrente)
        m_corrente->Interrompi();
}

std::optional<RicercaDescrizione::Esito> RicercaDescrizione::Prendi(bool attendi)
{
    std::unique_lock blocco(m_mutex);
    if (attendi)
        m_fatto.wait(blocco, [this] { return m_esito.has_value() || m_fine; });
    std::optional<Esito> e = std::move(m_esito);
    m_esito.reset();
    return e;
}

bool RicercaDescrizione::Consegna(quint64 generazione, Esito&& esito,
                                  std::unique_lock<std::mutex>& blocco)
{
    if (generazione != m_ultima)
        return false;   // overtaken: nobody waits for it
    const bool avvisa = !m_esito.has_value();
    if (avvisa) {
        m_esito = std::move(esito);
    } else {
        // the window has not taken the last piece yet: this one joins it
        if (esito.daCapo) {
            m_esito->blocchi.clear();
            m_esito->daCapo = true;
        }
        for (ModelloRisultati::Blocco& b : esito.blocchi)
            m_esito->blocchi.push_back(std::move(b));
        m_esito->fine = esito.fine;
        m_esito->errore = esito.errore;
        m_esito->numero = esito.numero;
        m_esito->descrizione = esito.descrizione;
        m_esito->linea = esito.linea;
    }
    m_fatto.notify_all();
    if (avvisa) {
        blocco.unlock();
        m_avviso();
        blocco.lock();
    }
    return true;
}

void RicercaDescrizione::Ciclo()
{
    Lavoro lavoro;   // its connection lives and dies on this thread
    std::unique_lock blocco(m_mutex);
    for (;;) {
        m_lavoro.wait(blocco, [this] { return m_fine || m_inAttesa.has_value(); });
        if (m_fine)
            return;
        const Richiesta r = std::move(*m_inAttesa);
        m_inAttesa.reset();
        auto interruzione = std::make_shared<Interruzione>();
        m_corrente = interruzione;
        blocco.unlock();
        Esito esito = r.elenco
            ? lavoro.Elenco(r, *interruzione,
                            [&](Esito&& pezzo) {
                                std::unique_lock b(m_mutex);
                                return Consegna(r.generazione, std::move(pezzo), b);
                            })
            : lavoro.Esegui(r, *interruzione);
        blocco.lock();
        m_corrente.reset();
        if (r.soloApertura || interruzione->Interrotta())
            continue;
        Consegna(r.generazione, std::move(esito), blocco);
    }
}
