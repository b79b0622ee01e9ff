#pragma once
// A loopback relay in front of the TDS server that counts what the program
// sends: the requests (one per round trip: a TDS message ends with its last
// packet), the logins and the bytes each way. The benchmarks connect through it
// to say how many round trips a figure is made of; the tests have it cut the
// link at a commit, before it reaches the server or right after, so that its
// answer is lost; with Registra(true) it also keeps each request as read: a
// batch's text, an RPC's name (or procedure number) with its parameters, which
// is what a server's plan cache sees; Congela(true) makes it a server that
// stops answering.
#include "prese.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class Staffetta {
public:
    // A reading of the totals. If richieste was 12 before a piece of work and is 15 after it, the
    // difference says the work took 3 round trips.
    struct Conti {
        long richieste = 0, accessi = 0;
        long byteInviati = 0, byteRicevuti = 0;
        Conti operator-(const Conti& o) const
        {
            return {richieste - o.richieste, accessi - o.accessi, byteInviati - o.byteInviati,
                    byteRicevuti - o.byteRicevuti};
        }
    };

    /// Listens on 127.0.0.1 (a free port) and forwards to 127.0.0.1:`portaServer`.
    explicit Staffetta(int portaServer) : m_portaServer(portaServer)
    {
        m_ascolto = Prese::Nuova();
        m_porta = Prese::Ascolta(m_ascolto, 64);
        if (m_porta == 0)
            return;
        m_accetta = std::thread([this] { Accetta(); });
    }

    ~Staffetta()
    {
        m_fine = true;
        Prese::Spegni(m_ascolto);
        Prese::Chiudi(m_ascolto);
        if (m_accetta.joinable())
            m_accetta.join();
        std::unique_lock<std::mutex> g(m_mutex);
        for (auto& c : m_collegamenti) {
            if (c->cliente >= 0) {
                Prese::Spegni(c->cliente);
                Prese::Spegni(c->server);
            }
        }
        g.unlock();
        for (auto& c : m_collegamenti)
            if (c->filo.joinable())
                c->filo.join();
    }

    /// 0 when the relay could not listen.
    int Porta() const { return m_porta; }

    // Four separate loads, so with traffic in flight the figures may be from slightly different
    // moments. Read it while the connections are idle for exact differences.
    Conti Adesso() const
    {
        return {m_richieste.load(), m_accessi.load(), m_inviati.load(), m_ricevuti.load()};
    }

    /// What the next commit (a TDS transaction manager request to commit) meets:
    /// the link cut before it reaches the server (which rolls back), or right
    /// after it has left for the server, its answer never forwarded.
    enum class Taglio { Nessuno,
                        PrimaDelCommit,
                        DopoIlCommit };
    /// `poiInterrompi`: the relay then refuses every link, as Interrompi.
    void TagliaAlProssimoCommit(Taglio t, bool poiInterrompi = false)
    {
        m_interrompiDopo = poiInterrompi;
        m_taglio = int(t);
    }
    /// The server as gone: the links cut, every new one closed at once, until Riprendi.
    void Interrompi()
    {
        m_interrotta = true;
        std::lock_guard<std::mutex> g(m_mutex);
        for (auto& c : m_collegamenti)
            if (c->cliente >= 0)
                Prese::Spegni(c->cliente);
    }
    void Riprendi() { m_interrotta = false; }
    /// Links cut so far.
    int Tagli() const { return m_tagli.load(); }

    /// A server that stops answering: nothing goes either way until thawed
    /// (what is sent waits in the sockets), the links stay up.
    void Congela(bool si) { m_congelata = si; }

    /// Keeps (or stops keeping) the requests from now on.
    void Registra(bool si) { m_registra = si; }
    /// The requests kept since the last call, in the order they came (UTF-8).
    std::vector<std::string> Richieste()
    {
        const std::lock_guard<std::mutex> g(m_mutex);
        return std::exchange(m_registro, {});
    }

    /// One TDS request message (its packets' bodies joined) in words: "BATCH text",
    /// "RPC name|#id: parameter; parameter ..." (texts as sent, others by type).
    static std::string Descrivi(unsigned char tipo, const std::vector<unsigned char>& m)
    {
        size_t p = 0;
        const auto u16 = [&](size_t at) { return at + 1 < m.size() ? unsigned(m[at]) | (unsigned(m[at + 1]) << 8) : 0u; };
        const auto u32 = [&](size_t at) {
            return at + 3 < m.size() ? unsigned(m[at]) | (unsigned(m[at + 1]) << 8) | (unsigned(m[at + 2]) << 16)
                    | (unsigned(m[at + 3]) << 24)
                                     : 0u;
        };
        const auto testo = [&](size_t at, size_t byte) {
            std::string s;
            for (size_t i = at; i + 1 < at + byte && i + 1 < m.size(); i += 2) {
                const unsigned c = u16(i);
                if (c < 0x80) {
                    s += char(c);
                } else if (c < 0x800) {
                    s += char(0xC0 | (c >> 6));
                    s += char(0x80 | (c & 0x3F));
                } else {
                    s += char(0xE0 | (c >> 12));
                    s += char(0x80 | ((c >> 6) & 0x3F));
                    s += char(0x80 | (c & 0x3F));
                }
            }
            return s;
        };
        // ALL_HEADERS of TDS 7.2 and later: its own length first
        if ((tipo == 0x01 || tipo == 0x03 || tipo == 0x0E) && m.size() >= 4 && u32(0) >= 4 && u32(0) < m.size())
            p = u32(0);
        if (tipo == 0x01)
            return "BATCH " + testo(p, m.size() - p);
        if (tipo == 0x0E) {   // transaction manager request
            const unsigned r = u16(p);
            return r == 5 ? "TM BEGIN" : r == 7 ? "TM COMMIT"
                : r == 8                        ? "TM ROLLBACK"
                                                : "TM " + std::to_string(r);
        }
        if (tipo == 0x06)
            return "ATTENTION";
        if (tipo != 0x03)
            return "TDS tipo " + std::to_string(int(tipo));
        std::string r = "RPC ";
        const unsigned n = u16(p);
        p += 2;
        if (n == 0xFFFF) {
            const unsigned id = u16(p);
            static const char* const nomi[] = {"", "sp_cursor", "sp_cursoropen", "sp_cursorprepare",
                                               "sp_cursorexecute", "sp_cursorprepexec", "sp_cursorunprepare",
                                               "sp_cursorfetch", "sp_cursoroption", "sp_cursorclose",
                                               "sp_executesql", "sp_prepare", "sp_execute", "sp_prepexec",
                                               "sp_prepexecrpc", "sp_unprepare"};
            r += id < 16 ? nomi[id] : "#" + std::to_string(id);
            p += 2;
        } else {
            r += testo(p, n * 2u);
            p += n * 2u;
        }
        p += 2;   // option flags
        std::string sep = ": ";
        while (p < m.size()) {
            const size_t nome = m[p];
            p += 1 + nome * 2 + 1;   // name, status
            if (p >= m.size())
                break;
            const unsigned char t = m[p++];
            std::string v;
            if (t == 0xE7 || t == 0xEF || t == 0xA7 || t == 0xAF) {   // (N)VARCHAR, (N)CHAR
                const unsigned massimo = u16(p);
                p += 2 + 5;   // maximum length, collation
                const bool largo = t == 0xE7 || t == 0xEF;
                if (massimo == 0xFFFF) {   // (max): chunks after an 8-byte total
                    p += 8;
                    std::string s;
                    for (unsigned k; p + 4 <= m.size() && (k = u32(p)) != 0; p += 4 + k)
                        s += largo ? testo(p + 4, k) : std::string(m.begin() + long(p + 4), m.begin() + long(p + 4 + k));
                    p += 4;
                    v = std::string(largo ? "N'" : "'") + s + "' (max)";
                } else {
                    const unsigned k = u16(p);
                    p += 2;
                    const std::string s = k == 0xFFFF ? std::string("NULL")
                        : largo                       ? testo(p, k)
                                                      : std::string(m.begin() + long(p), m.begin() + long(std::min<size_t>(p + k, m.size())));
                    if (k != 0xFFFF)
                        p += k;
                    v = std::string(largo ? "N'" : "'") + s + "'(" + std::to_string(largo ? massimo / 2 : massimo) + ")";
                }
            } else if (t == 0x63 || t == 0x23) {   // NTEXT, TEXT: maximum, collation, length, data
                p += 4 + 5;
                const unsigned k = u32(p);
                p += 4;
                v = k == 0xFFFFFFFFu ? std::string("NULL")
                    : t == 0x63      ? "N'" + testo(p, k) + "'"
                                     : "'" + std::string(m.begin() + long(p), m.begin() + long(std::min<size_t>(p + k, m.size()))) + "'";
                if (k != 0xFFFFFFFFu)
                    p += k;
            } else if (t == 0x26 || t == 0x6D || t == 0x68 || t == 0x6E || t == 0x6F) {   // INTN FLTN BITN MONEYN DATETIMN
                const unsigned k = m[p + 1];
                p += 2 + k;
                v = (t == 0x26 ? "int" : t == 0x6D ? "float"
                         : t == 0x68               ? "bit"
                         : t == 0x6E               ? "money"
                                                   : "datetime")
                    + std::string(k ? "" : " NULL");
            } else if (t == 0x6A || t == 0x6C) {   // DECIMALN, NUMERICN
                p += 3;
                const unsigned k = m[p];
                p += 1 + k;
                v = "decimal";
            } else if (t == 0x28) {   // DATEN
                const unsigned k = m[p];
                p += 1 + k;
                v = "date";
            } else {
                r += sep + "tipo " + std::to_string(int(t)) + "...";
                break;
            }
            r += sep + v;
            sep = "; ";
        }
        return r;
    }

private:
    struct Collegamento {
        int cliente = -1, server = -1;
        std::thread filo;
        // where the client's stream stands in its current TDS packet
        unsigned char intestazione[8] = {};
        int letti = 0;                          // header bytes read so far
        long restanti = 0;                      // body bytes of the packet still to come
        bool rispostaTagliata = false;          // the server's next bytes are dropped with the link
        std::vector<unsigned char> messaggio;   // the request so far, when it is kept
    };

    /// A client packet that begins a transaction manager request to commit
    /// (type 0x0E; after ALL_HEADERS, request 7), whole in `dati`.
    static bool Commit(const unsigned char* dati, long n)
    {
        if (n < 12 || dati[0] != 0x0E)
            return false;
        const long intestazioni = long(dati[8]) | (long(dati[9]) << 8) | (long(dati[10]) << 16) | (long(dati[11]) << 24);
        if (intestazioni < 4 || 8 + intestazioni + 2 > n)
            return false;
        const unsigned richiesta = unsigned(dati[8 + intestazioni]) | (unsigned(dati[9 + intestazioni]) << 8);
        return richiesta == 7;
    }

    void Accetta()
    {
        while (!m_fine) {
            const int c = Prese::Accetta(m_ascolto);
            if (c < 0)
                return;
            if (m_interrotta) {
                Prese::Chiudi(c);
                continue;
            }
            const int s = Prese::Nuova();
            if (!Prese::Collega(s, m_portaServer)) {
                Prese::Chiudi(c);
                Prese::Chiudi(s);
                continue;
            }
            Prese::SenzaRitardo(c);
            Prese::SenzaRitardo(s);
            auto k = std::make_unique<Collegamento>();
            k->cliente = c;
            k->server = s;
            Collegamento* p = k.get();
            std::lock_guard<std::mutex> g(m_mutex);
            k->filo = std::thread([this, p] { Inoltra(*p); });
            m_collegamenti.push_back(std::move(k));
        }
    }

    void Conta(Collegamento& k, const unsigned char* dati, long n)
    {
        while (n > 0) {
            if (k.letti < 8) {
                const long prendi = std::min<long>(8 - k.letti, n);
                std::memcpy(k.intestazione + k.letti, dati, size_t(prendi));
                k.letti += int(prendi);
                dati += prendi;
                n -= prendi;
                if (k.letti == 8) {
                    const long lunghezza = (long(k.intestazione[2]) << 8) | k.intestazione[3];
                    k.restanti = std::max(0L, lunghezza - 8);
                    if (k.intestazione[1] & 0x01) {   // end of message: the client now waits
                        ++m_richieste;
                        if (k.intestazione[0] == 0x10)
                            ++m_accessi;
                    }
                }
                continue;
            }
            const long salta = std::min(k.restanti, n);
            if (m_registra)
                k.messaggio.insert(k.messaggio.end(), dati, dati + salta);
            k.restanti -= salta;
            dati += salta;
            n -= salta;
            if (k.restanti == 0)
                Fine(k);
        }
        if (k.letti == 8 && k.restanti == 0)
            Fine(k);
    }

    /// A packet read whole: the request it ends is kept.
    void Fine(Collegamento& k)
    {
        k.letti = 0;
        if (!(k.intestazione[1] & 0x01))
            return;
        if (m_registra && k.intestazione[0] != 0x10 && k.intestazione[0] != 0x12) {
            std::string d = Descrivi(k.intestazione[0], k.messaggio);
            const std::lock_guard<std::mutex> g(m_mutex);
            m_registro.push_back(std::move(d));
        }
        k.messaggio.clear();
    }

    void Inoltra(Collegamento& k)
    {
        std::vector<unsigned char> buffer(65536);
        for (;;) {
            bool pronte[2] = {};
            if (Prese::Attendi(k.cliente, k.server, 200, pronte, !m_congelata) < 0)
                break;
            if (m_fine)
                break;
            bool chiuso = false;
            for (int i = 0; i < 2; ++i) {
                if (m_congelata || !pronte[i])
                    continue;
                const long n = Prese::Ricevi(i == 0 ? k.cliente : k.server, buffer.data(), buffer.size());
                if (n <= 0) {
                    chiuso = true;
                    break;
                }
                if (i == 0) {
                    const bool inizio = k.letti == 0 && k.restanti == 0;
                    if (inizio && m_taglio.load() != int(Taglio::Nessuno) && Commit(buffer.data(), long(n))) {
                        const int t = m_taglio.exchange(int(Taglio::Nessuno));
                        ++m_tagli;
                        if (m_interrompiDopo)
                            m_interrotta = true;
                        if (t == int(Taglio::PrimaDelCommit)) {
                            chiuso = true;
                            break;
                        }
                        k.rispostaTagliata = true;
                    }
                    Conta(k, buffer.data(), long(n));
                    m_inviati += long(n);
                } else {
                    if (k.rispostaTagliata) {
                        chiuso = true;
                        break;
                    }
                    m_ricevuti += long(n);
                }
                const int verso = i == 0 ? k.server : k.cliente;
                for (long fatto = 0; fatto < n;) {
                    const long w = Prese::Invia(verso, buffer.data() + fatto, size_t(n - fatto));
                    if (w <= 0) {
                        chiuso = true;
                        break;
                    }
                    fatto += w;
                }
            }
            if (chiuso)
                break;
        }
        const std::lock_guard<std::mutex> g(m_mutex);
        Prese::Spegni(k.cliente);
        Prese::Spegni(k.server);
        Prese::Chiudi(k.cliente);
        Prese::Chiudi(k.server);
        k.cliente = k.server = -1;   // the numbers may be given to other files now
    }

    int m_portaServer;
    int m_ascolto = -1;
    int m_porta = 0;
    std::atomic<bool> m_fine{false};
    std::thread m_accetta;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Collegamento>> m_collegamenti;
    std::atomic<long> m_richieste{0}, m_accessi{0}, m_inviati{0}, m_ricevuti{0};
    std::atomic<int> m_taglio{0}, m_tagli{0};
    std::atomic<bool> m_interrotta{false}, m_interrompiDopo{false};
    std::atomic<bool> m_registra{false};
    std::atomic<bool> m_congelata{false};
    std::vector<std::string> m_registro;
};
