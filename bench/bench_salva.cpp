// A whole save (Enter on a quantity to the window ready again, its painting
// included), first counts and additions, against the save's own transaction
// in the same run: the same statements through the sqlite3 C API, and the
// program's RegistraConteggio without the window. Then the refresh that
// brings the list to the table's content, and the full reload of
// RicaricaCompleta=1 for comparison. The same on the TDS server when
// CONTAMERCE_TDS names one, with the bytes each save moves on the wire
// (counted by a relay on 127.0.0.1 between the program and the server).
//
//   bench_salva [counted rows, default 100000] [samples per path, default 60] [paths]
//   bench_salva ritmo [counted rows, default 20000,100000,200000,400000] [saves, default 8]
//
// ritmo: the program's CPU per save at an operator's pace (a save every
// 1.5 s, first counts and additions in turn; all its threads, from
// getrusage), then idle for 12 s, on lists of each size, on SQLite and the
// TDS server (with the bytes per save through the relay); beside it the same
// with the whole table compared after every save, as the refresh did before.
// On the TDS server also the whole start on each list against its floor (a
// login, the rows and the search reset's product 0 through the ODBC API) and
// the memory after it against the rows' own bytes, as bench_ricarica measures
// them on SQLite. With 0 saves only that start and its memory are measured.
//
// paths, comma separated (default all): inserimento, aggiornamento, completa
// (RicaricaCompleta=1), tds. One path alone is what callgrind wants:
//   valgrind --tool=callgrind --toggle-collect='*SalvaEDipingi*' bench_salva 20000 10 aggiornamento
#include "avvio.h"
#include "banco.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/piattaforma.h"
#include "core/rapporto_errore.h"
#include "lavori/aggiornamento_lista.h"
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/controllo_lista.h"
#include "dati/lista_inventario.h"
#include "ui/inventario/lista_modello.h"
#include "dati/conteggio.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "support/database_prova.h"
#include "support/servizi_prova.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Times in milliseconds; both 0 for an empty series.
struct Statistica {
    double mediana = 0, p95 = 0;
};

Statistica Calcola(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    if (t.empty())
        return {};
    // Nearest rank as an index from 0: 60 samples give ceil(57) - 1 = 56, with three samples above
    // it. The 7 samples of the full reload give index 6, so their 95th percentile is simply the
    // slowest save.
    const size_t i95 = std::min(t.size() - 1, size_t(std::ceil(0.95 * double(t.size()))) - 1);
    return {t[t.size() / 2], t[i95]};
}

double Ms(const QElapsedTimer& c) { return double(c.nsecsElapsed()) / 1e6; }

// A TCP relay on 127.0.0.1 that counts the bytes of each connection.
class Relay {
public:
    explicit Relay(int portaServer) : m_portaServer(portaServer)
    {
        // Binds to port 0, which lets the system choose a free one, and getsockname then reads
        // which it was. The accepting thread starts last, when the socket is listening and Porta()
        // already has its answer.
        m_ascolto = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(m_ascolto, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_ascolto, 8);
        socklen_t l = sizeof a;
        getsockname(m_ascolto, reinterpret_cast<sockaddr*>(&a), &l);
        m_porta = ntohs(a.sin_port);
        m_accetta = std::thread([this] { Accetta(); });
    }
    // The order matters. The flag goes first, so every loop sees it; shutdown wakes the accept
    // that is blocking. The accepting thread is joined before m_pompe is walked, because it is the
    // one that adds to that vector and no lock guards it. The pumps then end by themselves at
    // their next look at the flag.
    ~Relay()
    {
        m_fine = true;
        shutdown(m_ascolto, SHUT_RDWR);
        close(m_ascolto);
        m_accetta.join();
        for (auto& t : m_pompe)
            t.join();
    }
    int Porta() const { return m_porta; }
    /// Bytes both ways of the n-th connection made (0 the first).
    long long Byte(size_t n)
    {
        std::lock_guard<std::mutex> g(m_m);
        return n < m_byte.size() ? m_byte[n]->load() : 0;
    }
    /// Bytes of every connection so far.
    long long Totale()
    {
        // The lock guards the vector, which the accepting thread may be growing. The counters
        // themselves are atomic, and the pumps add to them without taking it.
        std::lock_guard<std::mutex> g(m_m);
        long long t = 0;
        for (const auto& b : m_byte)
            t += b->load();
        return t;
    }
    size_t Connessioni()
    {
        std::lock_guard<std::mutex> g(m_m);
        return m_byte.size();
    }

private:
    // Runs on its own thread: for each connection the program makes, it opens one to the server
    // and hands the pair to a new pump thread.
    void Accetta()
    {
        while (!m_fine) {
            const int c = accept(m_ascolto, nullptr, nullptr);
            // accept fails once the destructor has shut the listening socket, and that ends the
            // thread.
            if (c < 0)
                return;
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(uint16_t(m_portaServer));
            // If the server does not answer, the program's side is closed too, so it sees a
            // dropped connection, and the relay goes on to the next one. Such an attempt gets no
            // counter.
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                close(c);
                close(s);
                continue;
            }
            std::atomic<long long>* conta;
            {
                std::lock_guard<std::mutex> g(m_m);
                // Each counter is allocated on its own. The pointer given to the pump therefore
                // stays valid when the vector grows and moves its elements.
                m_byte.push_back(std::make_unique<std::atomic<long long>>(0));
                conta = m_byte.back().get();
            }
            m_pompe.emplace_back([this, c, s, conta] { Pompa(c, s, *conta); });
        }
    }
    // Carries the bytes of one connection both ways on a single thread and adds both directions to
    // the same counter. It owns the two sockets and closes them when it ends.
    void Pompa(int a, int b, std::atomic<long long>& conta)
    {
        char buf[65536];
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        while (!m_fine) {
            // Wakes at least every 200 ms, even with nothing to carry, so that an idle connection
            // still notices m_fine and the destructor's join returns.
            if (poll(p, 2, 200) < 0)
                break;
            bool chiuso = false;
            for (int i = 0; i < 2; ++i) {
                // A hang-up or an error is read as well: read then gives 0 or less, and that is
                // what ends the connection.
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = read(p[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    chiuso = true;
                    break;
                }
                // Counted before the bytes are passed on. By the time the program has received an
                // answer, that answer is already in the total, so a reading taken right after a
                // save does not miss it.
                conta += n;
                // write may take only part of the buffer, so it is repeated until all n bytes have
                // gone to the other socket, p[1 - i].
                for (ssize_t scritti = 0; scritti < n;) {
                    const ssize_t w = write(p[1 - i].fd, buf + scritti, size_t(n - scritti));
                    if (w <= 0) {
                        chiuso = true;
                        break;
                    }
                    scritti += w;
                }
            }
            if (chiuso)
                break;
        }
        close(a);
        close(b);
    }
    int m_portaServer;
    int m_ascolto = -1;
    int m_porta = 0;
    std::atomic<bool> m_fine{false};
    std::thread m_accetta;
    std::vector<std::thread> m_pompe;
    std::mutex m_m;
    std::vector<std::unique_ptr<std::atomic<long long>>> m_byte;
};

// The save's own statements through the sqlite3 C API: the floor.
class TransazioneGrezza {
public:
    explicit TransazioneGrezza(const QString& file)
    {
        sqlite3_open(file.toUtf8().constData(), &m_db);
        // Waits up to 30 s for a lock: the program has connections of its own that write to the
        // same file during the same run.
        sqlite3_busy_timeout(m_db, 30000);
        // The four statements are prepared once here, so Salva measures their execution and not
        // their parsing.
        Prepara(&m_cerca, "SELECT IDInventarioReale, GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = ?");
        Prepara(&m_inserisci,
                "INSERT INTO InventarioReale (DescProdotto, Barcode, PrezzoPubblico, PrezzoAcquisto, IVA,"
                " IDCategoria, Categoria, UM, Modifica, Modificato, GiacenzaReale, GiacenzaStatistica,"
                " DataModifica, IDProdottoTarvino, IDProdottoEliminato, CodInterno)"
                " VALUES (?,?,?,?,0,1000,'Generico','N°',0,0,?,?,?,?,0,?) RETURNING IDInventarioReale");
        Prepara(&m_aggiungi, "UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + ? WHERE IDInventarioReale = ?");
        Prepara(&m_rileggi, "SELECT * FROM InventarioReale WHERE IDInventarioReale = ?");
    }
    ~TransazioneGrezza()
    {
        // Finalised before the close, because sqlite3_close refuses to close a connection that
        // still has statements.
        for (sqlite3_stmt* s : {m_cerca, m_inserisci, m_aggiungi, m_rileggi})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    // One whole save: look for the product's counted row, insert it or add to its quantity, read
    // the row back, commit. The window and RegistraConteggio are measured against this sequence.
    void Salva(qint64 idProdotto, double quantita)
    {
        // IMMEDIATE takes the write lock before the search, so no other connection can insert the
        // same product between the look and the write.
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(m_cerca, 1, idProdotto);
        // -1 stands for a product not counted yet, and chooses between the insert and the addition
        // below.
        qint64 chiave = -1;
        if (sqlite3_step(m_cerca) == SQLITE_ROW)
            chiave = sqlite3_column_int64(m_cerca, 0);
        sqlite3_reset(m_cerca);
        if (chiave < 0) {
            // The numbers follow the question marks, not the columns: the constants in the VALUES
            // list are skipped, so the quantity is 5 and the code, last column of sixteen, is 9.
            // SQLITE_STATIC will do because string literals live as long as the program.
            sqlite3_bind_text(m_inserisci, 1, "Prodotto nuovo", -1, SQLITE_STATIC);
            sqlite3_bind_text(m_inserisci, 2, "8000000000001", -1, SQLITE_STATIC);
            sqlite3_bind_double(m_inserisci, 3, 2.5);
            sqlite3_bind_double(m_inserisci, 4, 1.75);
            sqlite3_bind_double(m_inserisci, 5, quantita);
            sqlite3_bind_double(m_inserisci, 6, 10);
            sqlite3_bind_text(m_inserisci, 7, "2024-12-17", -1, SQLITE_STATIC);
            sqlite3_bind_int64(m_inserisci, 8, idProdotto);
            sqlite3_bind_text(m_inserisci, 9, "C1", -1, SQLITE_STATIC);
            // RETURNING gives the new key as a row on the first step; the step after it brings the
            // statement to its end before the reset.
            if (sqlite3_step(m_inserisci) == SQLITE_ROW)
                chiave = sqlite3_column_int64(m_inserisci, 0);
            sqlite3_step(m_inserisci);
            sqlite3_reset(m_inserisci);
        } else {
            sqlite3_bind_double(m_aggiungi, 1, quantita);
            sqlite3_bind_int64(m_aggiungi, 2, chiave);
            sqlite3_step(m_aggiungi);
            sqlite3_reset(m_aggiungi);
        }
        // Reads back the row just written, whichever branch wrote it, and touches every column so
        // that the values are really fetched.
        sqlite3_bind_int64(m_rileggi, 1, chiave);
        if (sqlite3_step(m_rileggi) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(m_rileggi); ++c)
                sqlite3_column_text(m_rileggi, c);
        sqlite3_reset(m_rileggi);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void Prepara(sqlite3_stmt** s, const char* sql)
    {
        // Leaves the program at once: with a statement missing, the floor would be timed on work
        // that was not done.
        if (sqlite3_prepare_v2(m_db, sql, -1, s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(m_db));
            std::exit(1);
        }
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_cerca = nullptr, *m_inserisci = nullptr, *m_aggiungi = nullptr, *m_rileggi = nullptr;
};

// The same description, codes, prices and date that TransazioneGrezza binds, so that the two
// transactions write like rows and differ only in the code that writes them.
Conteggio DiProdotto(qint64 id, double quantita)
{
    Conteggio c;
    c.descrizione = QStringLiteral("Prodotto nuovo");
    c.barcode = QStringLiteral("8000000000001");
    c.codInterno = QStringLiteral("C1");
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = 1.75;
    c.giacenzaStatistica = 10;
    c.data = QDate(2024, 12, 17);
    c.idTarvino = id;
    c.quantita = quantita;
    return c;
}

// Enter on the quantity; ready when the window has painted again. Not
// inlined: callgrind collects by its name.
[[gnu::noinline]] double SalvaEDipingi(FrmInventario& f)
{
    QElapsedTimer c;
    c.start();
    f.salvataggio().cmdSalva_Click();
    // what the handler left to paint, as the event loop paints it once it returns
    QCoreApplication::processEvents();
    return Ms(c);
}

// The detail as a scan leaves it, the quantity typed, the short idle an
// operator gives the window before the Enter, then the timed save.
[[gnu::noinline]] double SalvaNellaFinestra(FrmInventario& f, qint64 id)
{
    ProdottoCaricato p;
    p.id = id;
    p.descrizione = QStringLiteral("Prodotto nuovo");
    p.barcode = QStringLiteral("8000000000001");
    p.codInterno = QStringLiteral("C1");
    p.prezzoPubblico = 2.5;
    p.prezzoAcquisto = 1.75;
    p.giacenza = 10;
    f.sessione().Imposta(p);
    Controllo<QLineEdit>(&f, "TxtCopieReali")->setText(QStringLiteral("1"));
    // The operator typing the quantity: the window idle before the Enter, here
    // 50 ms in its event loop and then until a turn of it finds nothing to do
    // (the real window's bench waits 300 ms of quiet there).
    {
        QEventLoop attesa;
        QTimer::singleShot(50, &attesa, &QEventLoop::quit);
        attesa.exec();
    }
    QElapsedTimer quiete;
    quiete.start();
    while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents) && quiete.elapsed() < 1000) {
    }
    return SalvaEDipingi(f);
}

// Waits until the list's refresh is over; its time from `c`.
double AttendiAggiornamento(FrmInventario& f, const QElapsedTimer& c)
{
    while (f.controlloLista().InAggiornamento())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return Ms(c);
}

struct Risultato {
    Statistica finestra, grezza, registra, aggiornamento, completa;
    double primo = -1, primoAggiornamento = -1;   // the first save after the start
    double byteSalva = -1, byteAggiornamento = -1;
};

// An error ends the bench.
void ErroreFatale(const RapportoErrore& e)
{
    std::fprintf(stderr, "errore: %s\n", qPrintable(e.descrizione));
    std::exit(1);
}

// A station's settings on `stringa`, the refresh after each save.
void Imposta(Parametri& parametri, const QString& stringa)
{
    parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa);
    parametri.Scrivi(QStringLiteral("RicaricaCompleta"), QStringLiteral("0"));
}

// One database: `stringa` for the program; `file` the SQLite file for the C API floor.
Risultato Misura(const QString& stringa, const QString& cartella, const QString& file, int righe, int campioni,
                 bool inserimento, Relay* relay, qint64& prossimo, int contatiIniziali, bool completa)
{
    Risultato r;
    PiattaformaBanco piattaforma(cartella);
    ServiziProva servizi(piattaforma, ErroreFatale);
    Imposta(servizi.parametri, stringa);
    std::vector<double> finestra, grezza, registra, aggiornamento;
    long long byteSalva = 0, byteAggiornamento = 0;
    {
        FrmInventario f(servizi.servizi());
        f.show();
        f.Form_Load();
        QCoreApplication::processEvents();
        if (f.inventario()->rowCount() != righe) {
            std::fprintf(stderr, "la lista ha %d righe, non %d\n", f.inventario()->rowCount(), righe);
            std::exit(1);
        }
        // The operator's first save comes a second or more after the window is
        // up: what the start left running meanwhile is done by then.
        QElapsedTimer inattivo;
        inattivo.start();
        while (inattivo.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // the first save after the start, a figure of its own
        QElapsedTimer c0;
        c0.start();
        r.primo = SalvaNellaFinestra(f, inserimento ? prossimo++ : 1);
        r.primoAggiornamento = AttendiAggiornamento(f, c0);
        std::unique_ptr<TransazioneGrezza> raw = file.isEmpty() ? nullptr : std::make_unique<TransazioneGrezza>(file);
        Connessione propria;
        propria.Apri(stringa, cartella);
        for (int i = 0; i < campioni; ++i) {
            const qint64 id = inserimento ? prossimo++ : 1 + (i * 7919) % contatiIniziali;
            // the floor, on a product of the same kind
            if (raw) {
                QElapsedTimer c;
                c.start();
                raw->Salva(inserimento ? prossimo++ : id, 1);
                grezza.push_back(Ms(c));
            }
            {
                QElapsedTimer c;
                c.start();
                RegistraConteggio(propria, DiProdotto(inserimento ? prossimo++ : id, 1));
                registra.push_back(Ms(c));
            }
            // Bytes of all the program's connections: up to the window ready
            // (the save's statements, and the start of the refresh when it is
            // quick), then up to the refresh's end. The floor's connection is idle meanwhile.
            const long long b0 = relay ? relay->Totale() : 0;
            QElapsedTimer c;
            c.start();
            finestra.push_back(SalvaNellaFinestra(f, id));
            const long long b1 = relay ? relay->Totale() : 0;
            aggiornamento.push_back(AttendiAggiornamento(f, c));
            if (relay) {
                byteSalva += b1 - b0;
                byteAggiornamento += relay->Totale() - b1;
            }
            // the window shows exactly the table (the saves of `propria` and the floor included)
            if (i == campioni - 1 && f.inventario()->righe().id.size() != righe + (inserimento ? (raw ? 3 : 2) * campioni + 1 : 0)) {
                std::fprintf(stderr, "la lista non segue la tabella: %lld righe\n",
                             static_cast<long long>(f.inventario()->righe().id.size()));
                std::exit(1);
            }
        }
    }
    r.finestra = Calcola(finestra);
    r.grezza = Calcola(grezza);
    r.registra = Calcola(registra);
    r.aggiornamento = Calcola(aggiornamento);
    if (relay) {
        r.byteSalva = double(byteSalva) / campioni;
        r.byteAggiornamento = double(byteAggiornamento) / campioni;
    }
    if (!completa)
        return r;
    // RicaricaCompleta=1, a few samples
    servizi.parametri.Scrivi(QStringLiteral("RicaricaCompleta"), QStringLiteral("1"));
    {
        FrmInventario f(servizi.servizi());
        f.show();
        f.Form_Load();
        std::vector<double> t;
        for (int i = 0; i < 7; ++i)
            t.push_back(SalvaNellaFinestra(f, inserimento ? prossimo++ : 1 + i));
        r.completa = Calcola(t);
    }
    return r;
}

void Stampa(const char* nome, const Risultato& r, bool conGrezza, bool completa)
{
    const double pavimento = conGrezza ? r.grezza.mediana : r.registra.mediana;
    std::printf("  %s\n", nome);
    if (conGrezza)
        std::printf("    transazione, sqlite3 C API        mediana %7.2f ms  p95 %7.2f ms\n", r.grezza.mediana,
                    r.grezza.p95);
    std::printf("    transazione, RegistraConteggio    mediana %7.2f ms  p95 %7.2f ms\n", r.registra.mediana,
                r.registra.p95);
    std::printf("    Invio -> finestra pronta          mediana %7.2f ms  p95 %7.2f ms  (%.2f x transazione, obiettivo <= 3)\n",
                r.finestra.mediana, r.finestra.p95, r.finestra.mediana / pavimento);
    std::printf("    Invio -> lista uguale alla tabella mediana %7.2f ms  p95 %7.2f ms  (fuori dal thread)\n",
                r.aggiornamento.mediana, r.aggiornamento.p95);
    std::printf("    il primo dopo l'avvio, Invio -> pronta %7.2f ms  (%.2f x la mediana); -> lista uguale alla "
                "tabella %.2f ms\n",
                r.primo, r.primo / r.finestra.mediana, r.primoAggiornamento);
    if (completa)
        std::printf("    RicaricaCompleta=1 (7 campioni)   mediana %7.2f ms  p95 %7.2f ms  (%.1f x transazione)\n",
                    r.completa.mediana, r.completa.p95, r.completa.mediana / pavimento);
    if (r.byteSalva >= 0)
        std::printf("    byte a salvataggio: %.0f fino alla finestra pronta + %.0f poi, dell'aggiornamento = %.0f\n", r.byteSalva,
                    r.byteAggiornamento, r.byteSalva + r.byteAggiornamento);
}

QList<ContatoProva> Contati(int righe)
{
    QList<ContatoProva> l;
    l.reserve(righe);
    // The ids run from 1 to `righe` with no gaps, which the additions count on when they compute
    // an id. Prices and quantities vary with the remainder of i, and every seventh quantity is
    // 2.5, so the list also holds decimals.
    for (int i = 1; i <= righe; ++i) {
        ContatoProva c;
        c.descrizione = QStringLiteral("Prodotto di prova numero %1 conf. da 6").arg(i);
        c.barcode = QString::number(8000000000000LL + i);
        c.prezzoPubblico = 1.5 + i % 100;
        c.prezzoAcquisto = 0.75 + i % 50;
        c.giacenzaReale = i % 7 == 0 ? 2.5 : double(i % 13);
        c.giacenzaStatistica = i % 17;
        c.idTarvino = i;
        c.codice = QStringLiteral("C%1").arg(i);
        l << c;
    }
    return l;
}

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
            + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

// The event loop for `ms`, sleeping when it has nothing to do.
void Attendi(qint64 ms)
{
    QEventLoop attesa;
    QTimer::singleShot(int(std::max<qint64>(0, ms)), &attesa, &QEventLoop::quit);
    attesa.exec();
}

// `righe` counted rows made on the server itself (a row doubled, keys as
// product ids): the TDS server takes minutes for them one by one.
void RiempiRaddoppiando(DatabaseProva& db, int righe)
{
    ContatoProva c;
    c.descrizione = QStringLiteral("Prodotto di prova conf. da 6");
    c.barcode = QStringLiteral("8000000000017");
    c.prezzoPubblico = 3.5;
    c.prezzoAcquisto = 1.75;
    c.giacenzaReale = 2;
    c.giacenzaStatistica = 5;
    c.idTarvino = 1;
    c.codice = QStringLiteral("C1");
    db.Riempi({}, {}, {c});
    const QString colonne = QStringLiteral(
        "DescProdotto, Barcode, PrezzoPubblico, PrezzoAcquisto, IVA, IDCategoria, Categoria, UM, Modifica, "
        "Modificato, GiacenzaReale, GiacenzaStatistica, DataModifica, IDProdottoTarvino, IDProdottoEliminato, CodInterno");
    for (int n = 1; n < righe; n *= 2)
        db.Esegui(QStringLiteral("INSERT INTO InventarioReale (%1) SELECT %1 FROM InventarioReale").arg(colonne));
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale > %1").arg(righe));
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET IDProdottoTarvino = IDInventarioReale, "
                             "GiacenzaReale = IDInventarioReale % 13"));
}

// Rows of InventarioReale the TDS server has read (its PostgreSQL statistics,
// which Babelfish shows through T-SQL), -1 where there are none.
qint64 RigheLetteDalServer(Connessione& c)
{
    qint64 n = -1;
    try {
        LeggiRighe(c,
                   QStringLiteral("SELECT CAST(SUM(seq_tup_read + COALESCE(idx_tup_fetch, 0)) AS BIGINT) FROM "
                                  "pg_catalog.pg_stat_user_tables WHERE LOWER(CAST(relname AS VARCHAR(128))) = "
                                  "'inventarioreale' AND LOWER(CAST(schemaname AS VARCHAR(128))) = LOWER(DB_NAME()) + '_dbo'"),
                   {}, [&](const RigaLetta& r) { n = r.IsNull(0) ? -1 : r.Intero(0); });
    } catch (const Errore&) {
    }
    return n;
}

struct Ritmo {
    double righeServer = -1;   // rows the server read per save
    double cpu = 0;            // ms per save
    double inattivo = 0;       // % of one core
    double byte = -1;          // per save, all connections
    qint64 periodo = 0, durata = 0;
};

double CpuThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// `ogniVolta`: the whole table compared after every save, as before;
// `altra`: another station (a connection of its own, its CPU left out) saves
// a count between two of the window's.
Ritmo MisuraRitmo(const QString& stringa, const QString& cartella, int righe, int salvataggi, bool ogniVolta,
                  bool altra, Relay* relay, qint64& prossimo, Connessione* statistiche)
{
    constexpr qint64 Passo = 1500;
    Ritmo r;
    PiattaformaBanco piattaforma(cartella);
    ServiziProva servizi(piattaforma, ErroreFatale);
    Imposta(servizi.parametri, stringa);
    FrmInventario f(servizi.servizi());
    f.show();
    f.Form_Load();
    Attendi(1500);
    // two saves that warm the caches, then the measured ones
    for (int i = 0; i < 2; ++i) {
        SalvaNellaFinestra(f, prossimo++);
        Attendi(Passo);
    }
    std::unique_ptr<Connessione> altraPostazione;
    if (altra) {
        altraPostazione = std::make_unique<Connessione>();
        altraPostazione->Apri(stringa, cartella);
    }
    double cpuAltra = 0;
    // the server's statistics come in a while after the statements
    if (statistiche)
        Attendi(1000);
    const qint64 lette0 = statistiche ? RigheLetteDalServer(*statistiche) : -1;
    const double cpu0 = CpuMs();
    const long long b0 = relay ? relay->Totale() : 0;
    for (int i = 0; i < salvataggi; ++i) {
        QElapsedTimer c;
        c.start();
        if (ogniVolta)
            f.controlloLista().aggiornamento()->CompletaSubito();
        SalvaNellaFinestra(f, i % 2 ? prossimo++ : 1 + (qint64(i) * 7919) % righe);
        if (altraPostazione) {
            Attendi(Passo / 2 - c.elapsed());
            const double a0 = CpuThreadMs();
            RegistraConteggio(*altraPostazione, DiProdotto(1 + (qint64(i) * 104729) % righe, 1));
            cpuAltra += CpuThreadMs() - a0;
        }
        Attendi(Passo - c.elapsed());
    }
    while (f.controlloLista().InAggiornamento())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    r.cpu = (CpuMs() - cpu0 - cpuAltra) / salvataggi;
    if (lette0 >= 0) {
        Attendi(1000);
        const qint64 lette = RigheLetteDalServer(*statistiche);
        if (lette >= 0)
            r.righeServer = double(lette - lette0) / salvataggi;
    }
    if (relay)
        r.byte = double(relay->Totale() - b0) / salvataggi;
    r.periodo = f.controlloLista().aggiornamento()->Periodo();
    r.durata = f.controlloLista().aggiornamento()->DurataCompleta();
    if (!ogniVolta && !altra) {
        const double i0 = CpuMs();
        QElapsedTimer c;
        c.start();
        Attendi(12000);
        r.inattivo = 100 * (CpuMs() - i0) / double(c.elapsed());
    }
    const int attese = f.inventario()->rowCount();
    RigheInventario tabella;
    ListaInventario::Leggi(servizi.principale.connessione(), tabella);
    if (attese != tabella.size()) {
        std::fprintf(stderr, "la lista ha %d righe, la tabella %lld\n", attese, static_cast<long long>(tabella.size()));
        std::exit(1);
    }
    return r;
}

// The start's floor on the server: a new connection through the ODBC API, the
// counted rows in the list's order (every value fetched as text) and the
// search reset's product 0; in `byteRighe` the rows' own bytes (the list's
// five texts, 8 bytes each of the eleven numbers and the date).
double AvvioGrezzoOdbc(const QString& stringa, size_t* byteRighe = nullptr)
{
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    QByteArray s = stringa.toUtf8();
    SQLDriverConnectA(dbc, nullptr, reinterpret_cast<SQLCHAR*>(s.data()), SQL_NTS, nullptr, 0, nullptr,
                      SQL_DRIVER_NOPROMPT);
    double somma = 0;
    size_t righe = 0, testi = 0;
    for (const char* sql : {"SELECT * FROM InventarioReale ORDER BY IDInventarioReale",
                            "SELECT IDProdotto, CodInterno, Descrizione FROM Prodotti WHERE IDProdotto = 0"}) {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        QByteArray testo(sql);
        const bool lista = testo.contains("InventarioReale");
        if (SQL_SUCCEEDED(SQLExecDirectA(st, reinterpret_cast<SQLCHAR*>(testo.data()), SQL_NTS))) {
            SQLSMALLINT colonne = 0;
            SQLNumResultCols(st, &colonne);
            char buffer[4096];
            while (SQL_SUCCEEDED(SQLFetch(st))) {
                ++righe;
                for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(colonne); ++c) {
                    SQLLEN l = 0;
                    SQLGetData(st, c, SQL_C_CHAR, buffer, sizeof buffer, &l);
                    if (l > 0) {
                        somma += double(l);
                        // DescProdotto, Barcode, Categoria, UM, CodInterno
                        if (lista && (c == 2 || c == 3 || c == 8 || c == 9 || c == 17))
                            testi += size_t(l);
                    }
                }
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (lista && byteRighe)
            *byteRighe = testi + righe * 8 * 11;
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return somma;
}

// The start on the server's `righe` counted rows against its floor, and the
// memory after it less `rssVuoto` (KB, a start on no rows) against the rows.
void AvvioSulServer(const QString& stringa, const QString& cartella, int righe, long rssVuoto)
{
    {
        PiattaformaBanco piattaforma(cartella);
        ServiziProva scrittore(piattaforma, {});
        scrittore.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa);
    }
    PiattaformaBanco p(cartella);
    double pozzo = 0;
    const auto [avvio, grezzo] = MinimiAvvio(p, righe > 200000 ? 4 : 6, [&] { pozzo += AvvioGrezzoOdbc(stringa); });
    size_t byteRighe = 0;
    pozzo += AvvioGrezzoOdbc(stringa, &byteRighe);
    const long rss = MemoriaDopoAvvio(cartella).first;
    std::printf("  %7d righe: avvio fino alla finestra dipinta %.1f ms (%.2f x i %.1f ms di login, righe e prodotto 0 "
                "con l'API ODBC; obiettivo 1,3 x); memoria residente dopo l'avvio %.1f MB in piu' che senza righe "
                "(%.2f x i %.1f MB delle righe; obiettivo 1,5 x)%s\n",
                righe, avvio, avvio / grezzo, grezzo, double(rss - rssVuoto) / 1024,
                double(rss - rssVuoto) * 1024 / double(byteRighe), double(byteRighe) / 1e6, pozzo < 0 ? "?" : "");
    std::fflush(stdout);
}

int Ritmi(const QStringList& dimensioni, int salvataggi)
{
    std::printf("CPU del programma per salvataggio a ritmo d'operatore (uno ogni 1,5 s), %d salvataggi\n", salvataggi);
    for (const bool tds : {false, true}) {
        if (!tds && salvataggi == 0)
            continue;
        if (tds && StringaTds().isEmpty()) {
            std::printf("TDS server: CONTAMERCE_TDS non impostata, saltato\n");
            continue;
        }
        std::printf("%s\n", tds ? "TDS server" : "SQLite");
        long rssVuoto = -1;
        for (const QString& d : dimensioni) {
            const int righe = d.toInt();
            QTemporaryDir cartella;
            DatabaseProva db(tds ? Motore::Tds : Motore::Sqlite, cartella.path(), QStringLiteral("ritmo.db"));
            RiempiRaddoppiando(db, righe);
            std::unique_ptr<Relay> relay;
            QString stringa = db.Stringa();
            if (tds) {
                const QRegularExpression porta(QStringLiteral("Port=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
                stringa = db.StringaOdbc();
                const auto m = porta.match(stringa);
                relay = std::make_unique<Relay>(m.hasMatch() ? m.captured(1).toInt() : 1433);
                if (m.hasMatch())
                    stringa.replace(m.capturedStart(1), m.capturedLength(1), QString::number(relay->Porta()));
                else
                    stringa += QStringLiteral(";Port=%1").arg(relay->Porta());
            }
            qint64 prossimo = 10 * qint64(righe) + 1;
            std::unique_ptr<Connessione> statistiche;
            if (tds) {
                statistiche = std::make_unique<Connessione>();
                statistiche->Apri(db.StringaOdbc(), cartella.path());
            }
            const auto misura = [&](bool ogniVolta, bool altra, int n) {
                return MisuraRitmo(stringa, cartella.path(), righe, n, ogniVolta, altra, relay.get(), prossimo,
                                   statistiche.get());
            };
            if (tds) {
                if (rssVuoto < 0) {
                    // the memory of a start on no counted rows, which the figures leave out
                    QTemporaryDir vuota;
                    DatabaseProva nessuna(Motore::Tds, vuota.path(), QStringLiteral("vuota.db"));
                    nessuna.Riempi({}, {}, {});
                    {
                        PiattaformaBanco pv(vuota.path());
                        ServiziProva scrittore(pv, {});
                        scrittore.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), nessuna.StringaOdbc());
                    }
                    rssVuoto = MemoriaDopoAvvio(vuota.path()).first;
                }
                QTemporaryDir avvii;
                AvvioSulServer(db.StringaOdbc(), avvii.path(), righe, rssVuoto);
                if (salvataggi == 0)
                    continue;
            }
            const Ritmo ora = misura(false, false, salvataggi);
            const Ritmo conAltra = misura(false, true, salvataggi);
            const Ritmo prima = misura(true, false, std::max(4, salvataggi / 2));
            std::printf("  %7d righe: CPU a salvataggio %6.2f ms, con un'altra postazione che salva %6.2f ms "
                        "(confronto completo a ogni salvataggio, com'era: %6.2f ms); inattivo %.2f %% di un core; "
                        "confronto completo ogni %.1f s (%lld ms)",
                        righe, ora.cpu, conAltra.cpu, prima.cpu, ora.inattivo, double(conAltra.periodo) / 1e3,
                        static_cast<long long>(conAltra.durata));
            if (tds)
                std::printf("; byte a salvataggio %.0f, %.0f (%.0f); righe lette dal server a salvataggio %.0f, %.0f "
                            "(%.0f)",
                            ora.byte, conAltra.byte, prima.byte, ora.righeServer, conAltra.righeServer,
                            prima.righeServer);
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

}   // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (FiglioDiAvvio(argc, argv))
        return 0;
    if (argc > 1 && std::strcmp(argv[1], "ritmo") == 0)
        return Ritmi(QString::fromLocal8Bit(argc > 2 ? argv[2] : "20000,100000,200000,400000").split(QLatin1Char(',')),
                     argc > 3 ? std::atoi(argv[3]) : 8);
    const int righe = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int campioni = argc > 2 ? std::atoi(argv[2]) : 60;
    const QStringList percorsi = (argc > 3 ? QString::fromLocal8Bit(argv[3])
                                           : QStringLiteral("inserimento,aggiornamento,completa,tds"))
                                     .split(QLatin1Char(','));
    const bool inserimento = percorsi.contains(QLatin1String("inserimento"));
    const bool aggiornamento = percorsi.contains(QLatin1String("aggiornamento"));
    const bool completa = percorsi.contains(QLatin1String("completa"));
    const QList<ContatoProva> contati = Contati(righe);
    // the rows a path leaves in the table: its warm-up save and the samples'
    // (with the floor's and RegistraConteggio's), and RicaricaCompleta's seven
    const auto dopo = [&](int prima, int salvataggi) {
        return prima + salvataggi * campioni + 1 + (completa ? 7 : 0);
    };

    std::printf("righe contate %d, %d campioni per percorso\n", righe, campioni);
    {
        QTemporaryDir cartella;
        DatabaseProva db(Motore::Sqlite, cartella.path(), QStringLiteral("banco.db"));
        db.Riempi({}, {}, contati);
        qint64 prossimo = 10 * qint64(righe) + 1;
        int n = righe;
        std::printf("SQLite\n");
        if (inserimento) {
            Stampa("primo conteggio (inserimento)",
                   Misura(db.Stringa(), cartella.path(), db.File(), n, campioni, true, nullptr, prossimo, righe, completa),
                   true, completa);
            n = dopo(n, 3);
        }
        if (aggiornamento)
            Stampa("conteggio aggiunto (aggiornamento)",
                   Misura(db.Stringa(), cartella.path(), db.File(), n, campioni, false, nullptr, prossimo, righe, completa),
                   true, completa);
    }
    if (!percorsi.contains(QLatin1String("tds"))) {
        std::printf("TDS server: non chiesto\n");
    } else if (!StringaTds().isEmpty()) {
        QTemporaryDir cartella;
        DatabaseProva db(Motore::Tds, cartella.path());
        db.Riempi({}, {}, contati);
        const QRegularExpression porta(QStringLiteral("Port=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        const QString odbc = db.StringaOdbc();
        const auto m = porta.match(odbc);
        Relay relay(m.hasMatch() ? m.captured(1).toInt() : 1433);
        QString viaRelay = odbc;
        if (m.hasMatch())
            viaRelay.replace(m.capturedStart(1), m.capturedLength(1), QString::number(relay.Porta()));
        else
            viaRelay += QStringLiteral(";Port=%1").arg(relay.Porta());
        qint64 prossimo = 10 * qint64(righe) + 1;
        int n = righe;
        std::printf("TDS server (%s)\n", qPrintable(QString(odbc).remove(QRegularExpression(QStringLiteral("PWD=[^;]*;?")))));
        if (inserimento) {
            Stampa("primo conteggio (inserimento)",
                   Misura(viaRelay, cartella.path(), {}, n, campioni, true, &relay, prossimo, righe, completa), false,
                   completa);
            n = dopo(n, 2);
        }
        if (aggiornamento)
            Stampa("conteggio aggiunto (aggiornamento)",
                   Misura(viaRelay, cartella.path(), {}, n, campioni, false, &relay, prossimo, righe, completa), false,
                   completa);
    } else {
        std::printf("TDS server: CONTAMERCE_TDS non impostata, saltato\n");
    }
    return 0;
}
