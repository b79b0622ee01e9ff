// The real window, driven and timed from outside the process: keys and clicks
// go in through XTest, every repaint comes back through XDamage on the root
// window, and the listing's arrival through inotify on the station's folder.
// Nothing of the program is linked here and nothing in it is hooked: what is
// measured is what a user of this X server sees.
//
// A figure runs from the input event to the last repaint after it, the window
// being taken as still once nothing has been painted for --quiete ms (the
// text cursor's blink aside). Every input starts from a still window.
//
//   bench_finestra --programma build/bin/contamerce --cartella STAZIONE
//                  --database STAZIONE/bench.db [--immagini CARTELLA]
//                  [--aperture FILE] [--campioni 30] [--tasti 30]
//                  [--listati 5] [--avvii 3] [--quiete 1000]
//
// STAZIONE holds the term.ini that points at the database; --aperture is the
// file where a stand-in document opener writes what the program asked to open.

// Qt first: the X headers define None, Bool, Status and others as macros.
#include <QImage>
#include <QString>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <random>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Throws instead of exiting, so that unwinding runs the destructors on the way to main: ~Programma
// closes the program under test and ~Schermo the display. main then prints the text and returns 1.
[[noreturn]] void Fallisci(const std::string& testo) { throw std::runtime_error(testo); }

FILE* Dettagli = nullptr;   // one line a sample, beside the screenshots

struct Esito;
void Nota(const char* cosa, const std::string& testo, const Esito& e);

// Milliseconds on CLOCK_MONOTONIC. Istante compares the X server's stamps with this value, so
// another clock here would push its lag test out of range.
double Ora()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Sleeps towards a fixed deadline: when a signal cuts nanosleep short, the loop recomputes what is
// left from `fine` and goes on. 1500.25 ms becomes 1 s and 500250000 ns.
void Dormi(double ms)
{
    const double fine = Ora() + ms;
    for (double resta = ms; resta > 0; resta = fine - Ora()) {
        timespec t{time_t(resta / 1e3), long(std::fmod(resta, 1e3) * 1e6)};
        nanosleep(&t, nullptr);
    }
}

// Takes its own copy to sort, so the caller's samples keep their order. {9, 1, 4, 2} sorts to 1,
// 2, 4, 9 and gives (2 + 4) / 2 = 3; no samples give 0.
double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest rank, without interpolation, so the result is a sample really taken. 30 samples:
// ceil(28.5) = 29, the second largest; 5 samples: ceil(4.75) = 5, the largest. No samples give 0.
double P95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = size_t(std::ceil(0.95 * double(v.size())));
    return v[std::max<size_t>(i, 1) - 1];
}

std::string CaricoMedio()
{
    std::ifstream f("/proc/loadavg");
    std::string uno, cinque;
    f >> uno >> cinque;
    return uno + " (1 min), " + cinque + " (5 min)";
}

long CampoStato(pid_t pid, const char* nome)   // kB from /proc/PID/status
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string riga;
    const size_t n = std::strlen(nome);
    while (std::getline(f, riga))
        if (riga.compare(0, n, nome) == 0 && riga.size() > n && riga[n] == ':')
            return std::atol(riga.c_str() + n + 1);
    return -1;
}

// --- the database, read beside the program to choose what to type -------------------

class Banca {
public:
    // Opened read-only, so choosing and checking data cannot alter the rows the program works on.
    // The error text can be read from m_db because SQLite normally hands back a handle even when
    // the open fails.
    explicit Banca(const std::string& file)
    {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            Fallisci("database " + file + ": " + sqlite3_errmsg(m_db));
        // Listati queries while the program has the same database in use: a lock is waited on for
        // up to 5 s instead of failing the step at once.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Banca() { sqlite3_close(m_db); }
    Banca(const Banca&) = delete;
    Banca& operator=(const Banca&) = delete;

    /// The first column of the first row, as a number (0 without rows).
    long long Numero(const char* sql, const std::vector<std::string>& parametri = {})
    {
        sqlite3_stmt* st = Prepara(sql, parametri);
        // A NULL column also reads as 0. max() over an empty table is one row holding NULL, and
        // ScegliProdotti relies on getting 0 from it.
        const long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return n;
    }
    // The first column of the first row as text. No row and a NULL both give an empty string,
    // which the choosers reject by themselves: too short for a barcode, too few words for a
    // description.
    std::string Testo(const char* sql, const std::vector<std::string>& parametri = {})
    {
        sqlite3_stmt* st = Prepara(sql, parametri);
        std::string t;
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // The text belongs to the statement, so it is copied into `t` before the statement is
        // finalized.
        sqlite3_finalize(st);
        return t;
    }

private:
    // Compiles the statement and binds the parameters; the caller must finalize what it gets.
    // SQLite numbers parameters from 1, hence i + 1. All are bound as text, ids included: a
    // comparison with a column of numeric affinity converts them.
    sqlite3_stmt* Prepara(const char* sql, const std::vector<std::string>& parametri)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            Fallisci(std::string("sqlite: ") + sqlite3_errmsg(m_db));
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the strings need not outlive this
        // call.
        for (size_t i = 0; i < parametri.size(); ++i)
            sqlite3_bind_text(st, int(i + 1), parametri[i].c_str(), -1, SQLITE_TRANSIENT);
        return st;
    }
    sqlite3* m_db = nullptr;
};

struct Prodotto {
    std::string barcode;
    bool contato = false;   // already in InventarioReale: the save adds to its row
};

// A barcode that the code search finds alone: no code begins with it and no
// other product, current or eliminated, has it.
bool BarcodeSolo(Banca& b, const std::string& barcode)
{
    // Digits alone also keep % and _ out of the LIKE pattern below, and the empty text that Testo
    // gives for a missing id falls at the length test.
    if (barcode.size() < 8 || barcode.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // The count must be 1 and not 0, since the product itself is in Prodotti. The other three must
    // find nothing, or the search could offer a choice instead of going straight to the product.
    return b.Numero("SELECT count(*) FROM Prodotti WHERE Barcode = ?1 COLLATE NOCASE", {barcode}) == 1
        && b.Numero("SELECT count(*) FROM ProdottiC WHERE Barcode = ?1 COLLATE NOCASE", {barcode}) == 0
        && b.Numero("SELECT count(*) FROM ProdottiC WHERE CodInterno = ?1 COLLATE NOCASE", {barcode}) == 0
        && b.Numero("SELECT count(*) FROM Prodotti WHERE CodInterno LIKE ?1 || '%'", {barcode}) == 0;
}

std::vector<Prodotto> ScegliProdotti(Banca& b, int nuovi, int contati, std::mt19937& caso)
{
    const long long massimo = b.Numero("SELECT max(IDProdotto) FROM Prodotti");
    const long long righe = b.Numero("SELECT max(IDInventarioReale) FROM InventarioReale");
    if (massimo <= 0)
        Fallisci("il database non ha prodotti");
    std::vector<Prodotto> primi, aggiunti;
    std::map<std::string, bool> presi;
    for (int tentativi = 0; int(primi.size()) < nuovi && tentativi < 100 * nuovi; ++tentativi) {
        const std::string id = std::to_string(std::uniform_int_distribution<long long>(1, massimo)(caso));
        if (b.Numero("SELECT count(*) FROM InventarioReale WHERE IDProdottoTarvino = ?1", {id}))
            continue;
        const std::string bc = b.Testo("SELECT Barcode FROM Prodotti WHERE IDProdotto = ?1", {id});
        if (!presi.count(bc) && BarcodeSolo(b, bc)) {
            presi[bc] = true;
            primi.push_back({bc, false});
        }
    }
    for (int tentativi = 0; righe > 0 && int(aggiunti.size()) < contati && tentativi < 100 * contati;
         ++tentativi) {
        const std::string riga = std::to_string(std::uniform_int_distribution<long long>(1, righe)(caso));
        const std::string bc = b.Testo("SELECT p.Barcode FROM InventarioReale i JOIN Prodotti p "
                                       "ON p.IDProdotto = i.IDProdottoTarvino WHERE i.IDInventarioReale = ?1",
                                       {riga});
        if (!presi.count(bc) && BarcodeSolo(b, bc)) {
            presi[bc] = true;
            aggiunti.push_back({bc, true});
        }
    }
    if (int(primi.size()) < nuovi || int(aggiunti.size()) < contati)
        Fallisci("non trovo abbastanza prodotti con un barcode solo");
    std::vector<Prodotto> tutti;   // alternated: a first count, an addition, ...
    for (size_t i = 0; i < primi.size() || i < aggiunti.size(); ++i) {
        if (i < primi.size())
            tutti.push_back(primi[i]);
        if (i < aggiunti.size())
            tutti.push_back(aggiunti[i]);
    }
    return tutti;
}

struct Tasto {
    char carattere;
    long long
        risultati;   // Prodotti whose description contains the field's text, up to 50 (a bound once under)
};

// Pieces of real descriptions as a user looking for one product would type
// them: from a word in the middle, word after word until fewer than 50
// products contain them; plain ASCII, so that any keyboard map types them.
// Each key comes with the number of rows its "contains" search finds.
std::vector<std::vector<Tasto>> ScegliFrasi(Banca& b, int tasti, std::mt19937& caso)
{
    const long long massimo = b.Numero("SELECT max(IDProdotto) FROM Prodotti");
    const auto risultati = [&b](std::string testo) {
        while (!testo.empty() && testo.back() == ' ')
            testo.pop_back();   // the search trims the field
        // the search stops at 50 rows of Prodotti; with fewer it reads every description
        return b.Numero("SELECT count(*) FROM (SELECT 1 FROM Prodotti WHERE Descrizione LIKE ?1 LIMIT 50)",
                        {'%' + testo + '%'});
    };
    const auto semplice = [](const std::string& parola) {
        return !parola.empty() && std::all_of(parola.begin(), parola.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\''
                || c == '.';
        });
    };
    std::vector<std::vector<Tasto>> frasi;
    int molti = 0, pochi = 0;
    for (int tentativi = 0; (molti < tasti || pochi < tasti) && tentativi < 400; ++tentativi) {
        const std::string id = std::to_string(std::uniform_int_distribution<long long>(1, massimo)(caso));
        const std::string d = b.Testo("SELECT Descrizione FROM Prodotti WHERE IDProdotto = ?1", {id});
        std::vector<std::string> parole;
        for (size_t i = 0, j; i < d.size(); i = j + 1) {
            j = d.find(' ', i);
            if (j == std::string::npos)
                j = d.size();
            parole.push_back(d.substr(i, j - i));
        }
        if (parole.size() < 3)
            continue;
        std::string frase;
        long long trovati = 50;
        size_t i = 1 + caso() % (parole.size() - 2);
        for (; i < parole.size() && trovati >= 50; ++i) {
            if (!semplice(parole[i]) || frase.size() + 1 + parole[i].size() > 36)
                break;
            frase += (frase.empty() ? "" : " ") + parole[i];
            trovati = risultati(frase);
        }
        if (trovati >= 50 || frase.size() < 8)
            continue;
        // the word after the one that made it rare, as a user goes on typing
        if (i < parole.size() && semplice(parole[i]) && frase.size() + 1 + parole[i].size() <= 40)
            frase += ' ' + parole[i];
        std::vector<Tasto> f;
        long long ultimi = 50;
        for (size_t n = 1; n <= frase.size(); ++n) {
            // a longer text is found in no more rows: once rare, rare to the end
            if (ultimi >= 50)
                ultimi = risultati(frase.substr(0, n));
            f.push_back({frase[n - 1], ultimi});
            ++(ultimi >= 50 ? molti : pochi);
        }
        frasi.push_back(std::move(f));
    }
    if (molti < tasti || pochi < tasti)
        Fallisci("non trovo abbastanza descrizioni da cercare");
    return frasi;
}

// --- the X server ----------------------------------------------------------------

struct Esito {
    double primo = -1;    // first repaint after the input, ms
    double ultimo = -1;   // last repaint before the window went still, ms
    int disegni = 0;
    XRectangle area{};   // of the last repaint
    struct Raffica {
        double inizio, fine;
        int disegni;
    };
    std::vector<Raffica> raffiche;   // repaints closer than 30 ms to each other
    bool fermo = false;              // still within the time allowed
    double file = -1;                // the listing in place under its name, ms
    long long byteFile = -1;
    std::string nomeFile;
};

void Nota(const char* cosa, const std::string& testo, const Esito& e)
{
    if (Dettagli)
        std::fprintf(Dettagli,
                     "%-22s %-38s primo %8.1f ms  ultimo %8.1f ms  disegni %3d, l'ultimo %dx%d+%d+%d\n", cosa,
                     testo.c_str(), e.primo, e.ultimo, e.disegni, e.area.width, e.area.height, e.area.x,
                     e.area.y);
}

void NotaRaffiche(const Esito& e)
{
    if (!Dettagli)
        return;
    std::fprintf(Dettagli, "    disegnato a:");
    for (const auto& r : e.raffiche)
        std::fprintf(Dettagli, " %.0f-%.0f ms (%d)", r.inizio, r.fine, r.disegni);
    std::fprintf(Dettagli, "\n");
}

class Schermo {
public:
    // Connects, checks the two extensions that input and timing depend on, and asks for damage on
    // the root window, so that repaints in any window of the screen are seen, dialogs and menus
    // included.
    Schermo()
    {
        m_d = XOpenDisplay(nullptr);
        if (!m_d)
            Fallisci("nessun server X (DISPLAY)");
        int ev = 0, er = 0, maj = 0, min = 0;
        if (!XTestQueryExtension(m_d, &ev, &er, &maj, &min))
            Fallisci("il server X non ha XTEST");
        // Gives the number of the extension's first event; Attendi adds XDamageNotify to it to
        // recognise a repaint.
        if (!XDamageQueryExtension(m_d, &m_eventoDanno, &er))
            Fallisci("il server X non ha DAMAGE");
        m_radice = XDefaultRootWindow(m_d);
        // Raw rectangles: each damaged area comes as an event of its own. The other report levels
        // tell of changes to an accumulated region, which would have to be subtracted each time to
        // hear of the next repaint.
        XDamageCreate(m_d, m_radice, XDamageReportRawRectangles);
        // The round trip brings in what the server has sent so far and Svuota discards it, so that
        // the first wait does not start with old repaints in the queue.
        XSync(m_d, False);
        Svuota();
        m_larghezza = XDisplayWidth(m_d, XDefaultScreen(m_d));
        m_altezza = XDisplayHeight(m_d, XDefaultScreen(m_d));
        Via();
    }
    ~Schermo() { XCloseDisplay(m_d); }
    Schermo(const Schermo&) = delete;
    Schermo& operator=(const Schermo&) = delete;

    /// The pointer rests out of the way: no hover, no tooltip.
    void Via()
    {
        XTestFakeMotionEvent(m_d, -1, m_larghezza - 1, m_altezza - 1, 0);
        XSync(m_d, False);
    }
    // Coordinates are those of the root window, which is why CercaIn translates the window's
    // position before giving it out. The pointer stays where it clicked until Via moves it.
    void Clic(int x, int y)
    {
        XTestFakeMotionEvent(m_d, -1, x, y, 0);
        XTestFakeButtonEvent(m_d, 1, True, 0);
        XTestFakeButtonEvent(m_d, 1, False, 0);
        XSync(m_d, False);
    }

    /// Press and release, as a scanner sends them; returns the time of the press.
    double Premi(KeySym ks, KeySym modificatore = 0)
    {
        // 0 means that no key of the server's keyboard map carries the symbol.
        const KeyCode kc = XKeysymToKeycode(m_d, ks);
        if (!kc)
            Fallisci("tasto senza codice sulla tastiera del server X");
        KeyCode mod = modificatore ? XKeysymToKeycode(m_d, modificatore) : 0;
        // XKeysymToKeycode tells which key has the symbol, not whether Shift is needed. 'A' gives
        // the key whose plain level is 'a' and whose second level is 'A', so Shift is added. A
        // symbol on neither level is refused, or a different character would be typed. With an
        // explicit modifier the test is skipped.
        if (!modificatore && XkbKeycodeToKeysym(m_d, kc, 0, 0) != ks) {
            if (XkbKeycodeToKeysym(m_d, kc, 0, 1) != ks)
                Fallisci("carattere che la tastiera del server X non scrive");
            mod = XKeysymToKeycode(m_d, XK_Shift_L);
        }
        if (mod)
            XTestFakeKeyEvent(m_d, mod, True, 0);
        // Taken after the modifier has been queued and before the key itself. Xlib may hold the
        // requests until the XSync below, so the delivery to the server counts in the measured
        // time.
        const double t = Ora();
        XTestFakeKeyEvent(m_d, kc, True, 0);
        XTestFakeKeyEvent(m_d, kc, False, 0);
        // The modifier goes up after the key; left down, it would change the meaning of the keys
        // that follow.
        if (mod)
            XTestFakeKeyEvent(m_d, mod, False, 0);
        XSync(m_d, False);
        return t;
    }
    // For printable ASCII the X keysym has the value of the character: 'a' is 0x61 in both.
    double Carattere(char c) { return Premi(c == ' ' ? XK_space : KeySym(static_cast<unsigned char>(c))); }
    // Leaves `pausa` ms after each character without looking at the screen; callers that need a
    // still window wait for it afterwards.
    void Scrivi(const std::string& testo, double pausa)
    {
        for (char c : testo) {
            Carattere(c);
            Dormi(pausa);
        }
    }

    /// Waits for the screen to stay unpainted for `quiete` ms after `t0`.
    /// `cartella` >= 0: an inotify descriptor watching for the listing.
    /// `disegno`: an input that always repaints; the quiet counts from its first repaint.
    Esito Attendi(double t0, double quiete, double massimo, int cartella = -1, const std::string& dove = {},
                  bool disegno = false)
    {
        Esito e;
        double ultimoArrivo = t0;
        for (;;) {
            const double adesso = Ora();
            if (adesso - ultimoArrivo >= quiete && (!disegno || e.primo >= 0)) {
                e.fermo = true;
                break;
            }
            if (adesso - t0 > massimo)
                break;
            pollfd p[2] = {{XConnectionNumber(m_d), POLLIN, 0}, {cartella, POLLIN, 0}};
            const double resta = std::min(quiete - (adesso - ultimoArrivo), massimo - (adesso - t0));
            poll(p, cartella >= 0 ? 2 : 1, int(std::ceil(std::max(resta, 1.0))));
            if (cartella >= 0 && (p[1].revents & POLLIN))
                LeggiCartella(cartella, dove, t0, e);
            while (XPending(m_d)) {
                XEvent ev;
                XNextEvent(m_d, &ev);
                if (ev.type != m_eventoDanno + XDamageNotify)
                    continue;
                const auto& n = *reinterpret_cast<XDamageNotifyEvent*>(&ev);
                if (Cursore(n.area))
                    continue;
                const double t = Istante(n.timestamp);
                if (t < t0)
                    continue;
                if (e.primo < 0)
                    e.primo = t - t0;
                if (e.raffiche.empty() || t - t0 - e.raffiche.back().fine > 30)
                    e.raffiche.push_back({t - t0, t - t0, 0});
                e.raffiche.back().fine = t - t0;
                ++e.raffiche.back().disegni;
                e.ultimo = t - t0;
                e.area = n.area;
                ++e.disegni;
                ultimoArrivo = Ora();
            }
        }
        if (cartella >= 0)
            LeggiCartella(cartella, dove, t0, e);
        return e;
    }
    /// Lets the screen settle before the next measured input.
    void Quiete(double ms) { Attendi(Ora(), ms, 30000); }

    // Position in root coordinates, size without the border. An id of 0 means not found.
    struct Finestra {
        Window id = 0;
        int x = 0, y = 0, larghezza = 0, altezza = 0;
    };

    /// The program's visible window whose title is `titolo` (any of its windows when empty).
    Finestra Cerca(pid_t pid, const std::string& titolo)
    {
        Finestra f;
        CercaIn(m_radice, pid, titolo, f, 0);
        return f;
    }

    /// Top-level windows on screen (a dialog that pops up adds one).
    int FinestreVisibili()
    {
        // Counts the root's visible children. Those marked override_redirect are left out, as
        // menus and tooltips normally are: an open menu does not pass for a dialog. Callers
        // compare the number with an earlier one, so other windows on the screen do no harm as
        // long as they stay as they are.
        Window r = 0, padre = 0, *figli = nullptr;
        unsigned n = 0;
        int visibili = 0;
        if (XQueryTree(m_d, m_radice, &r, &padre, &figli, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_d, figli[i], &a) && a.map_state == IsViewable
                    && !a.override_redirect)
                    ++visibili;
            }
            XFree(figli);
        }
        return visibili;
    }

    /// The window manager's close box, as a click on it would ask.
    void Chiudi(Window w)
    {
        // The WM_DELETE_WINDOW message of the ICCCM, sent to the window itself: the program goes
        // through its own closing steps, which a signal would cut off.
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(m_d, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = long(XInternAtom(m_d, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_d, w, False, NoEventMask, &ev);
        XSync(m_d, False);
    }

    // Saves the whole root window, so a dialog outside the program's main window is in the picture
    // too. An empty name, which Immagine returns without --immagini, makes it do nothing.
    void Fotografa(const std::string& file)
    {
        if (file.empty())
            return;
        XImage* im =
            XGetImage(m_d, m_radice, 0, 0, unsigned(m_larghezza), unsigned(m_altezza), AllPlanes, ZPixmap);
        if (!im)
            return;
        if (im->bits_per_pixel == 32) {
            // The QImage does not copy the pixels, it points into the XImage. It has to be saved
            // and gone before XDestroyImage, which frees the data along with the structure.
            const QImage q(reinterpret_cast<const uchar*>(im->data), m_larghezza, m_altezza,
                           im->bytes_per_line, QImage::Format_RGB32);
            q.save(QString::fromStdString(file));
        }
        XDestroyImage(im);
    }

private:
    void Svuota()
    {
        while (XPending(m_d)) {
            XEvent ev;
            XNextEvent(m_d, &ev);
        }
    }

    // The text cursor's blink repaints a narrow strip every half second:
    // a few pixels wide, as tall as the field's text.
    static bool Cursore(const XRectangle& r)
    {
        // Judged by shape alone: 8x20 is skipped, 13x20 or 8x15 counts as a repaint. With another
        // font or scale the bounds may need adjusting; a blink that gets through would restart the
        // silence in Attendi every time.
        return r.width >= 6 && r.width <= 12 && r.height >= 16 && r.height <= 100;
    }

    // The server stamps each event with its own millisecond clock, the same
    // monotonic clock as ours: it tells when the pixels changed even if this
    // process was slow to read the event.
    static double Istante(Time stampa)
    {
        // Server time is 32 bits of milliseconds and wraps after some 49.7 days. The unsigned
        // difference survives that: now 4294967300, whose low 32 bits are 4, against a stamp of
        // 4294967290 gives 10.
        const double adesso = Ora();
        const uint32_t ritardo = uint32_t(uint64_t(adesso)) - uint32_t(stampa);
        // The stamp has lost its fraction, so 1 ms is added to keep the result from falling before
        // the real repaint, or Attendi could discard it as older than t0. At 5000.7 with stamp
        // 4990: 5000.7 - 10 + 1 = 4991.7. A lag of 10 s or more, which is also how a stamp
        // slightly ahead of us or from an unrelated clock tends to look, falls back to the time of
        // reading.
        if (ritardo < 10000)
            return std::min(adesso, adesso - double(ritardo) + 1.0);
        return adesso;
    }

    // More than 15 characters means at least one between the 11 of the prefix and the 4 of the
    // extension: "Inventario_1.Dat" passes, "Inventario_.Dat" does not. A file written under a
    // different temporary name is ignored until it is renamed.
    static bool Listato(const char* nome)
    {
        const size_t n = std::strlen(nome);
        return std::strncmp(nome, "Inventario_", 11) == 0 && n > 15 && std::strcmp(nome + n - 4, ".Dat") == 0;
    }

    // Empties the descriptor, which must be non-blocking: the loop ends when read has nothing more
    // to give, and would otherwise hang in it.
    static void LeggiCartella(int fd, const std::string& dove, double t0, Esito& e)
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buffer + i);
                // An event about the folder itself carries no name and has len 0.
                if (ev->len && Listato(ev->name)) {
                    struct stat s {};
                    if (stat((dove + '/' + ev->name).c_str(), &s) == 0) {
                        // The time of reading, since inotify events carry no stamp. If several
                        // events match, the last one stays, with the size the file had at that
                        // moment.
                        e.file = Ora() - t0;
                        e.byteFile = s.st_size;
                        e.nomeFile = ev->name;
                    }
                }
                // Records vary in length: the name, with its padding, follows the fixed part and
                // is counted in len.
                i += ssize_t(sizeof(inotify_event) + ev->len);
            }
        }
    }

    // Depth-first search that stops at the first match. It has to go below the root's children
    // because a window manager usually puts the program's window inside a frame of its own; levels
    // beyond 4 are not visited.
    void CercaIn(Window w, pid_t pid, const std::string& titolo, Finestra& f, int livello)
    {
        if (f.id || livello > 4)
            return;
        XWindowAttributes a;
        // The pid keeps out a window with the same title that belongs to another process, such as
        // a second copy of the program.
        if (w != m_radice && XGetWindowAttributes(m_d, w, &a) && a.map_state == IsViewable
            && PidDi(w) == pid) {
            char* nome = nullptr;
            XFetchName(m_d, w, &nome);
            const bool giusta = titolo.empty() || (nome && titolo == nome);
            if (nome)
                XFree(nome);
            if (giusta) {
                Window figlio = 0;
                f.id = w;
                // The attributes give a position relative to the parent, possibly a frame; clicks
                // need it relative to the root.
                XTranslateCoordinates(m_d, w, m_radice, 0, 0, &f.x, &f.y, &figlio);
                f.larghezza = a.width;
                f.altezza = a.height;
                return;
            }
        }
        Window r = 0, padre = 0, *figli = nullptr;
        unsigned n = 0;
        if (!XQueryTree(m_d, w, &r, &padre, &figli, &n))
            return;
        for (unsigned i = 0; i < n; ++i)
            CercaIn(figli[i], pid, titolo, f, livello + 1);
        if (figli)
            XFree(figli);
    }

    // Reads _NET_WM_PID, which the program's toolkit sets on its windows. -1 when it is missing,
    // which matches no started process.
    pid_t PidDi(Window w)
    {
        Atom tipo = 0;
        int formato = 0;
        unsigned long n = 0, resto = 0;
        unsigned char* dati = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(m_d, w, XInternAtom(m_d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                               &tipo, &formato, &n, &resto, &dati)
                == Success
            && dati) {
            // Xlib returns items of format 32 as an array of long, even where long has 64 bits;
            // reading an int through the pointer would depend on byte order.
            if (n == 1 && formato == 32)
                pid = pid_t(*reinterpret_cast<long*>(dati));
            XFree(dati);
        }
        return pid;
    }

    Display* m_d = nullptr;
    Window m_radice = 0;
    int m_eventoDanno = 0;
    int m_larghezza = 0, m_altezza = 0;
};

// --- the program -----------------------------------------------------------------

struct Opzioni {
    // The first three are required by main. Without `immagini` there are no screenshots, sample
    // details or program log; without `aperture` the request to open the listing is not checked.
    std::string programma, cartella, database, immagini, aperture;
    // `campioni` is the number for each kind of product, so 30 means 60 scans and saves. `tasti`
    // is a minimum for each side of the 50-row bound, not a total.
    int campioni = 30, tasti = 30, listati = 5, avvii = 3;
    double quiete = 1000;
};

// Compared whole with the window's title: a change of title in the program must be repeated here,
// or Avvia waits in vain.
const char* const Titolo = "Controllo Magazzino";

class Programma {
public:
    Programma(Schermo& s, const Opzioni& o) : m_s(s), m_o(o) {}
    ~Programma() { Termina(); }
    Programma(const Programma&) = delete;
    Programma& operator=(const Programma&) = delete;

    /// Starts it and returns the time from the start to the window still.
    double Avvia()
    {
        const std::string log =
            m_o.immagini.empty() ? std::string("/dev/null") : m_o.immagini + "/programma.log";
        // Taken before the fork, so the loading of the executable is part of the start.
        const double t0 = Ora();
        m_pid = fork();
        if (m_pid == 0) {
            // Appended to, since all the starts of a run share the one log.
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execl(m_o.programma.c_str(), m_o.programma.c_str(), "--cartella", m_o.cartella.c_str(),
                  static_cast<char*>(nullptr));
            // Reached when exec fails. _exit and not exit: the child holds copies of the parent's
            // stdio buffers and exit handlers and must not run or flush them.
            _exit(127);
        }
        if (m_pid < 0)
            Fallisci("fork fallita");
        for (;;) {
            m_finestra = m_s.Cerca(m_pid, Titolo);
            if (m_finestra.id)
                break;
            if (Ora() - t0 > 30000)
                Fallisci("la finestra \"Controllo Magazzino\" non compare");
            // A program that ends before showing its window is reported at once instead of after
            // the 30 s.
            Vivo();
            Dormi(5);
        }
        const Esito e = m_s.Attendi(t0, m_o.quiete, 60000);
        Vivo();
        Nota("avvio", "", e);
        NotaRaffiche(e);
        primoDisegno = e.primo;
        return e.ultimo;
    }

    /// Closed by its close box; ended by its pid when it does not go.
    void Termina()
    {
        // Makes a second call harmless: Esegui closes the last program by hand and the destructor
        // comes by again.
        if (m_pid <= 0)
            return;
        if (m_finestra.id)
            m_s.Chiudi(m_finestra.id);
        // Up to 1000 pauses of 10 ms, about 10 s, for the program to close by itself. waitpid also
        // reaps it, so the runs leave no zombies.
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                return;
            }
            Dormi(10);
        }
        std::fprintf(stderr, "il programma non si chiude: terminato\n");
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

    // Asks without blocking whether the child has ended, and fails if so. The number shown is the
    // raw wait status: exit code 127, an executable that could not be run, appears as 32512 (127 *
    // 256).
    void Vivo() const
    {
        int stato = 0;
        if (waitpid(m_pid, &stato, WNOHANG) == m_pid)
            Fallisci("il programma si è chiuso (stato " + std::to_string(stato) + ")");
    }

    pid_t pid() const { return m_pid; }
    double primoDisegno = -1;   // of the last start
    const Schermo::Finestra& finestra() const { return m_finestra; }

private:
    Schermo& m_s;
    const Opzioni& m_o;
    pid_t m_pid = 0;
    Schermo::Finestra m_finestra;
};

// Binary, so a CR at the end of a line is kept. A missing file gives no lines, which lets the
// callers take a starting count before the file exists.
std::vector<std::string> Righe(const std::string& file)
{
    std::ifstream f(file, std::ios::binary);
    std::vector<std::string> r;
    for (std::string riga; std::getline(f, riga);)
        r.push_back(riga);
    return r;
}

// One figure on two lines: the numbers with their sample count, then `attesa`, which says what the
// time covers.
void Figura(const char* cosa, const std::vector<double>& v, const char* attesa)
{
    std::printf("  %-44s mediana %7.1f ms  p95 %7.1f ms  (%zu)\n", cosa, Mediana(v), P95(v), v.size());
    std::printf("      %s\n", attesa);
}

struct Risultati {
    std::vector<double> avvio, avvioPrimo;
    std::vector<double> scansione, salvaPrimo, salvaAggiunto;
    std::vector<double> primaScansione, primoSalvataggio;   // the first after the start, apart
    std::vector<double> tastoMolti, righeMolti, tastoPochi, righePochi;
    std::vector<double> lettera, righeFrase;
    int lettereMancate = 0;
    std::vector<double> file, messaggio;
    long long byteListato = 0, righeListato = 0;
    long piccoKb = 0;
    int nonFermi = 0;
};

std::string Immagine(const Opzioni& o, const char* nome)
{
    return o.immagini.empty() ? std::string() : o.immagini + '/' + nome + ".png";
}

// A window that does not settle in time is counted and reported but does not stop the run; the
// callers keep its sample, so the final warning matters when reading the figures.
void NonFermo(Risultati& r, const Esito& e, const char* cosa)
{
    if (!e.fermo) {
        ++r.nonFermi;
        std::fprintf(stderr, "%s: la finestra non si è fermata\n", cosa);
    }
}

void Salvataggi(Schermo& s, Programma& p, const Opzioni& o, const std::vector<Prodotto>& prodotti,
                std::mt19937& caso, Risultati& r)
{
    const std::string log = o.cartella + "/LOGSalvaRiga.Dat";
    const auto salvate = [&log] {
        const std::vector<std::string> tutte = Righe(log);
        std::vector<std::string> salva;
        std::copy_if(tutte.begin(), tutte.end(), std::back_inserter(salva),
                     [](const std::string& riga) { return riga.compare(0, 5, "Salva") == 0; });
        return salva;
    };
    size_t righe = salvate().size();
    const int finestre = s.FinestreVisibili();
    bool primoFotografato = false, aggiuntoFotografato = false;
    bool primo = true;   // the first scan and save after the start: what the start left undone shows there
    for (const Prodotto& pr : prodotti) {
        s.Scrivi(pr.barcode, 2);
        s.Quiete(300);
        const double t0 = s.Premi(XK_Return);
        const Esito scan = s.Attendi(t0, o.quiete, 10000, -1, {}, true);
        NonFermo(r, scan, "scansione");
        Nota(primo ? "scansione, la prima" : "scansione", pr.barcode, scan);
        (primo ? r.primaScansione : r.scansione).push_back(scan.ultimo);
        const bool foto = pr.contato ? !aggiuntoFotografato : !primoFotografato;
        if (foto)
            s.Fotografa(Immagine(o, pr.contato ? "3-scansione-contato" : "2-scansione"));
        if (s.FinestreVisibili() != finestre) {
            s.Fotografa(Immagine(o, "errore-scansione"));
            Fallisci("una finestra è comparsa dopo la scansione di " + pr.barcode);
        }

        s.Carattere(char('1' + caso() % 9));
        s.Quiete(300);
        const double t1 = s.Premi(XK_Return);
        const Esito salva = s.Attendi(t1, o.quiete, 10000, -1, {}, true);
        NonFermo(r, salva, "salvataggio");
        Nota(primo ? "salvataggio, il primo" : pr.contato ? "salvataggio aggiunto"
                                                          : "salvataggio primo",
             pr.barcode, salva);
        (primo ? r.primoSalvataggio : pr.contato ? r.salvaAggiunto
                                                 : r.salvaPrimo)
            .push_back(salva.ultimo);
        primo = false;
        if (foto)
            s.Fotografa(Immagine(o, pr.contato ? "3-salvato-contato" : "2-salvato"));
        (pr.contato ? aggiuntoFotografato : primoFotografato) = true;
        if (s.FinestreVisibili() != finestre) {
            s.Fotografa(Immagine(o, "errore-salvataggio"));
            Fallisci("una finestra è comparsa dopo il salvataggio di " + pr.barcode);
        }

        // the program's own log says whether the count was stored, once
        const std::vector<std::string> dopo = salvate();
        if (dopo.size() != righe + 1 || dopo.back().find(pr.barcode) == std::string::npos) {
            s.Fotografa(Immagine(o, "errore-salvataggio"));
            Fallisci("LOGSalvaRiga.Dat non ha la riga del salvataggio di " + pr.barcode);
        }
        righe = dopo.size();
        p.Vivo();
    }
}

void Ricerche(Schermo& s, Programma& p, const Opzioni& o, const std::vector<std::vector<Tasto>>& frasi,
              Risultati& r)
{
    // "contains": the check box beside the description, reached from it with Shift+Tab
    s.Premi(XK_F2);
    s.Quiete(300);
    s.Premi(XK_Tab, XK_Shift_L);
    s.Quiete(300);
    s.Premi(XK_space);
    s.Quiete(300);
    s.Premi(XK_F2);
    s.Quiete(300);
    s.Fotografa(Immagine(o, "4-contiene"));
    const int finestre = s.FinestreVisibili();
    int n = 0;
    for (const auto& frase : frasi) {
        s.Premi(XK_a, XK_Control_L);   // the whole text selected: the first key replaces it
        s.Quiete(o.quiete);
        std::string testo;
        for (const Tasto& t : frase) {
            const double t0 = s.Carattere(t.carattere);
            const Esito e = s.Attendi(t0, o.quiete, 20000);
            NonFermo(r, e, "tasto");
            testo += t.carattere;
            Nota(t.risultati >= 50 ? "tasto, 50+ righe" : "tasto, meno di 50",
                 '"' + testo + "\" " + std::to_string(t.risultati), e);
            if (t.risultati >= 50) {
                r.tastoMolti.push_back(e.primo);
                r.righeMolti.push_back(e.ultimo);
            } else {
                r.tastoPochi.push_back(e.primo);
                r.righePochi.push_back(e.ultimo);
            }
            if (n == 0)
                s.Fotografa(Immagine(o, "5-primo-tasto"));
            ++n;
        }
        if (&frase == &frasi.front())
            s.Fotografa(Immagine(o, "6-frase"));
        if (s.FinestreVisibili() != finestre) {
            s.Fotografa(Immagine(o, "errore-ricerca"));
            Fallisci("una finestra è comparsa durante la ricerca");
        }
        p.Vivo();
    }

    // The same texts typed at a steady 150 ms a key, without waiting for
    // the rows: each letter on screen, and the rows once the last is typed.
    const double passo = 150;
    int mancate = 0;
    for (const auto& frase : frasi) {
        s.Premi(XK_a, XK_Control_L);
        s.Quiete(o.quiete);
        double t0 = 0;
        for (size_t i = 0; i < frase.size(); ++i) {
            t0 = s.Carattere(frase[i].carattere);
            if (i + 1 == frase.size())
                break;
            const Esito e = s.Attendi(t0, 1e9, passo);
            if (e.primo < 0)
                ++mancate;
            else
                r.lettera.push_back(e.primo);
        }
        const Esito fine = s.Attendi(t0, o.quiete, 20000);
        NonFermo(r, fine, "frase");
        r.lettera.push_back(fine.primo);
        r.righeFrase.push_back(fine.ultimo);
        std::string testo;
        for (const Tasto& t : frase)
            testo += t.carattere;
        Nota("frase a 150 ms", '"' + testo + '"', fine);
        p.Vivo();
    }
    if (mancate)
        std::fprintf(stderr, "frasi: %d lettere senza disegno prima della successiva\n", mancate);
    r.lettereMancate = mancate;
    s.Premi(XK_a, XK_Control_L);
    s.Premi(XK_BackSpace);
    s.Premi(XK_F1);
    s.Quiete(o.quiete);
}

void Listati(Schermo& s, Programma& p, const Opzioni& o, Banca& banca, Risultati& r)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, o.cartella.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
        Fallisci("inotify sulla cartella della postazione");
    const size_t aperte = Righe(o.aperture).size();
    for (int i = 0; i < o.listati; ++i) {
        const int finestre = s.FinestreVisibili();
        // File, then Right to "Configurazione" (its first entry lit), Down to
        // "Crea File testo Tabulato"
        const Schermo::Finestra& f = p.finestra();
        s.Clic(f.x + 20, f.y + 10);
        s.Via();
        s.Quiete(300);
        s.Premi(XK_Right);
        s.Quiete(300);
        s.Premi(XK_Down);
        s.Quiete(300);
        if (i == 0)
            s.Fotografa(Immagine(o, "7-menu"));
        std::ofstream(("/proc/" + std::to_string(p.pid()) + "/clear_refs").c_str()) << "5";
        const long prima = CampoStato(p.pid(), "VmRSS");
        const double t0 = s.Premi(XK_Return);
        const Esito e = s.Attendi(t0, o.quiete, 120000, fd, o.cartella);
        NonFermo(r, e, "listato");
        Nota("listato", e.nomeFile + " file " + std::to_string(int(e.file)) + " ms", e);
        NotaRaffiche(e);
        const long picco = CampoStato(p.pid(), "VmHWM");
        if (i == 0)
            s.Fotografa(Immagine(o, "8-listato"));
        if (e.file < 0 || s.FinestreVisibili() != finestre + 1) {
            s.Fotografa(Immagine(o, "errore-listato"));
            Fallisci("il listato non è stato scritto o il messaggio non è comparso");
        }
        r.file.push_back(e.file);
        r.messaggio.push_back(e.ultimo);
        r.piccoKb = std::max(r.piccoKb, picco - prima);

        // every counted row is in it, one line of 755 characters each
        const std::string percorso = o.cartella + '/' + e.nomeFile;
        std::ifstream listato(percorso, std::ios::binary);
        long long lunghe = 0;
        for (std::string riga; std::getline(listato, riga);)
            lunghe += riga.size() == 756;   // with the CR
        const long long contate = banca.Numero("SELECT count(*) FROM InventarioReale");
        if (lunghe != contate + 1)
            Fallisci("il listato ha " + std::to_string(lunghe - 1) + " righe, la tabella "
                     + std::to_string(contate));
        r.byteListato = e.byteFile;
        r.righeListato = contate;

        s.Premi(XK_Return);   // the box's OK; then the program asks the desktop to open the file
        s.Quiete(o.quiete);
        if (s.FinestreVisibili() != finestre) {
            s.Fotografa(Immagine(o, "errore-listato"));
            Fallisci("il messaggio del listato non si chiude");
        }
        if (!o.aperture.empty()) {
            const std::vector<std::string> a = Righe(o.aperture);
            if (a.size() != aperte + size_t(i) + 1 || a.back().find(e.nomeFile) == std::string::npos)
                Fallisci("il programma non ha chiesto di aprire " + e.nomeFile);
        }
        std::remove(percorso.c_str());
        p.Vivo();
    }
    close(fd);
}

int Esegui(const Opzioni& o)
{
    if (!o.immagini.empty())
        Dettagli = std::fopen((o.immagini + "/campioni.txt").c_str(), "w");
    std::mt19937 caso(7);
    Banca banca(o.database);
    const long long prodotti = banca.Numero("SELECT count(*) FROM Prodotti");
    const long long contate = banca.Numero("SELECT count(*) FROM InventarioReale");
    const std::vector<Prodotto> scelti = ScegliProdotti(banca, o.campioni, o.campioni, caso);
    const std::vector<std::vector<Tasto>> frasi = ScegliFrasi(banca, o.tasti, caso);
    const std::string caricoPrima = CaricoMedio();

    Schermo s;
    Risultati r;
    for (int i = 1; i < o.avvii; ++i) {
        Programma p(s, o);
        r.avvio.push_back(p.Avvia());
        r.avvioPrimo.push_back(p.primoDisegno);
        if (i == 1)
            s.Fotografa(Immagine(o, "1-avvio"));
    }
    Programma p(s, o);
    r.avvio.push_back(p.Avvia());
    r.avvioPrimo.push_back(p.primoDisegno);
    if (o.avvii <= 1)
        s.Fotografa(Immagine(o, "1-avvio"));
    s.Premi(XK_F1);
    s.Quiete(o.quiete);

    Salvataggi(s, p, o, scelti, caso, r);
    Ricerche(s, p, o, frasi, r);
    Listati(s, p, o, banca, r);
    p.Termina();

    std::printf("prodotti %lld, righe contate %lld all'inizio; finestra ferma: %.0f ms senza disegni\n",
                prodotti, contate, o.quiete);
    std::printf("carico medio della macchina: %s prima, %s dopo\n", caricoPrima.c_str(),
                CaricoMedio().c_str());
    Figura("avvio -> primo disegno", r.avvioPrimo, "dal lancio del programma alla finestra che compare");
    Figura("avvio -> finestra ferma", r.avvio,
           "dal lancio del programma alla finestra disegnata: lista contata, totali, riga di avanzamento");
    Figura("la prima scansione dopo l'avvio", r.primaScansione,
           "come la scansione qui sotto, la prima del programma avviato (un campione a esecuzione)");
    Figura("il primo salvataggio dopo l'avvio", r.primoSalvataggio,
           "come il salvataggio di un primo conteggio qui sotto, il primo del programma avviato, sul "
           "database appena copiato");
    Figura("scansione: Invio -> prodotto mostrato", r.scansione,
           "barcode e Invio come da un lettore; il dettaglio pieno, il cursore nella quantità");
    Figura("salvataggio, primo conteggio: Invio -> pronta", r.salvaPrimo,
           "quantità e Invio; la riga nuova in lista evidenziata, i totali, i campi vuoti, il cursore nel "
           "codice");
    Figura("salvataggio, conteggio aggiunto: Invio -> pronta", r.salvaAggiunto,
           "come sopra, la quantità sommata alla riga che c'era");
    Figura("tasto \"contiene\", 50+ prodotti: il tasto", r.tastoMolti,
           "la lettera a schermo nel campo della descrizione");
    Figura("... le sue righe a schermo", r.righeMolti,
           "le prime 50 descrizioni che la contengono, nella lista");
    Figura("tasto \"contiene\", meno di 50 prodotti: il tasto", r.tastoPochi,
           "la lettera a schermo (la ricerca legge tutte le descrizioni)");
    Figura("... le sue righe a schermo", r.righePochi, "le poche descrizioni che la contengono, nella lista");
    Figura("frase a 150 ms a tasto: ogni lettera", r.lettera,
           "il primo disegno dopo ciascuna lettera, le ricerche delle precedenti ancora in corso");
    if (r.lettereMancate)
        std::printf("      %d lettere non disegnate prima della successiva\n", r.lettereMancate);
    Figura("... l'ultima lettera -> le righe a schermo", r.righeFrase,
           "le descrizioni che contengono il testo intero, nella lista");
    Figura("listato: Invio sulla voce -> file al suo nome", r.file,
           "\"Crea File testo Tabulato\": il file completo nella cartella, col suo nome");
    Figura("... -> messaggio a schermo", r.messaggio,
           "\"OK File Inventario Completato\" disegnato, da chiudere");
    std::printf("  listato: %lld righe, %.1f MB; memoria in più del programma: %ld KB al picco\n",
                r.righeListato, double(r.byteListato) / 1e6, r.piccoKb);
    if (r.nonFermi)
        std::printf("  ATTENZIONE: %d volte la finestra non si è fermata nel tempo concesso\n", r.nonFermi);
    return 0;
}

}   // namespace

// Returns 0 for a completed run, 1 when a check or a step has failed, 2 for wrong options.
int main(int argc, char* argv[])
{
    Opzioni o;
    // Names and values go in pairs. The test on i + 1 keeps argv[i + 1] in range; a last name
    // without its value is not looked at.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--programma")
            o.programma = v;
        else if (k == "--cartella")
            o.cartella = v;
        else if (k == "--database")
            o.database = v;
        else if (k == "--immagini")
            o.immagini = v;
        else if (k == "--aperture")
            o.aperture = v;
        else if (k == "--campioni")
            o.campioni = std::atoi(v.c_str());
        else if (k == "--tasti")
            o.tasti = std::atoi(v.c_str());
        else if (k == "--listati")
            o.listati = std::atoi(v.c_str());
        else if (k == "--avvii")
            o.avvii = std::atoi(v.c_str());
        else if (k == "--quiete")
            o.quiete = std::atof(v.c_str());
        else {
            std::fprintf(stderr, "opzione sconosciuta: %s\n", k.c_str());
            return 2;
        }
    }
    if (o.programma.empty() || o.cartella.empty() || o.database.empty()) {
        std::fprintf(stderr,
                     "uso: bench_finestra --programma PROGRAMMA --cartella STAZIONE --database FILE "
                     "[--immagini CARTELLA] [--aperture FILE] [--campioni 30] [--tasti 30] "
                     "[--listati 5] [--avvii 3] [--quiete 1000]\n");
        return 2;
    }
    // A reader that closes our output early must not kill the bench and leave the program running;
    // the write fails instead. An ignored signal stays ignored across fork and exec, so the
    // program under test starts with SIGPIPE ignored as well.
    signal(SIGPIPE, SIG_IGN);
    try {
        return Esegui(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_finestra: %s\n", e.what());
        return 1;
    }
}
