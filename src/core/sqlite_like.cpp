#include "core/sqlite_like.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// Lower case of the letters that Windows-1252 has in both cases; everything
// else stays as it is.
char32_t Piega(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    switch (c) {
    case 0x160: return 0x161; // Š
    case 0x152: return 0x153; // Œ
    case 0x17D: return 0x17E; // Ž
    case 0x178: return 0xFF;  // Ÿ
    default: return c;
    }
}

// One code point of UTF-8 at p (n bytes left, n > 0); a byte that is not
// valid UTF-8 reads as itself.
char32_t Leggi(const unsigned char* p, int n, int& lunghezza)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        lunghezza = 1;
        return b;
    }
    int extra = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) { extra = 1; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { extra = 2; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { extra = 3; c = b & 0x07; }
    else { lunghezza = 1; return b; }
    if (extra >= n) { lunghezza = 1; return b; }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) { lunghezza = 1; return b; }
        c = (c << 6) | (p[i] & 0x3F);
    }
    lunghezza = extra + 1;
    return c;
}

struct Elemento {
    enum Tipo { Lettera, Qualsiasi, Stella, Insieme, Nulla } tipo = Lettera;
    char32_t c = 0;          // Lettera: already folded
    bool negato = false;     // Insieme
    std::vector<std::pair<char32_t, char32_t>> intervalli; // Insieme: folded bounds
};

using Modello = std::vector<Elemento>;

Modello Compila(const std::u32string& m, char32_t escape)
{
    Modello r;
    for (size_t i = 0; i < m.size(); ++i) {
        const char32_t c = m[i];
        Elemento e;
        if (escape && c == escape && i + 1 < m.size()) {
            e.c = Piega(m[++i]);
        } else if (c == '%') {
            if (!r.empty() && r.back().tipo == Elemento::Stella)
                continue;
            e.tipo = Elemento::Stella;
        } else if (c == '_') {
            e.tipo = Elemento::Qualsiasi;
        } else if (c == '[') {
            // Find the closing bracket; the first character of the set may be ']'.
            size_t j = i + 1;
            if (j < m.size() && m[j] == '^')
                ++j;
            const size_t inizio = j;
            if (j < m.size() && m[j] == ']')
                ++j;
            while (j < m.size() && m[j] != ']')
                ++j;
            if (j >= m.size()) {
                // No closing bracket: SQL Server's pattern then matches no text at all.
                e.tipo = Elemento::Nulla;
                r.push_back(std::move(e));
                return r;
            } else {
                e.tipo = Elemento::Insieme;
                e.negato = m[i + 1] == '^';
                for (size_t k = inizio; k < j; ++k) {
                    if (k + 2 < j && m[k + 1] == '-') {
                        char32_t a = Piega(m[k]), b = Piega(m[k + 2]);
                        e.intervalli.emplace_back(a, b);
                        k += 2;
                    } else {
                        const char32_t f = Piega(m[k]);
                        e.intervalli.emplace_back(f, f);
                    }
                }
                i = j;
            }
        } else {
            e.c = Piega(c);
        }
        r.push_back(std::move(e));
    }
    return r;
}

bool Accetta(const Elemento& e, char32_t piegato)
{
    switch (e.tipo) {
    case Elemento::Lettera: return e.c == piegato;
    case Elemento::Qualsiasi: return true;
    case Elemento::Insieme: {
        bool dentro = false;
        for (const auto& [a, b] : e.intervalli)
            if (piegato >= a && piegato <= b) { dentro = true; break; }
        return dentro != e.negato;
    }
    case Elemento::Stella: return false;
    case Elemento::Nulla: return false;
    }
    return false;
}

// Greedy match with a return to the last '%': linear in practice.
template <typename Prossimo>
bool Confronta(const Modello& m, Prossimo prossimo)
{
    size_t mi = 0;
    size_t stella = SIZE_MAX;
    typename Prossimo::Posizione dopoStella{};
    auto pos = prossimo.inizio();
    while (!prossimo.fine(pos)) {
        if (mi < m.size() && m[mi].tipo == Elemento::Stella) {
            stella = mi++;
            dopoStella = pos;
            continue;
        }
        auto succ = pos;
        const char32_t c = Piega(prossimo.leggi(succ));
        if (mi < m.size() && Accetta(m[mi], c)) {
            ++mi;
            pos = succ;
            continue;
        }
        if (stella == SIZE_MAX)
            return false;
        mi = stella + 1;
        prossimo.leggi(dopoStella);
        // After a '%' comes an ASCII letter most of the time: skip straight to
        // the next place it can start (no other character folds to it).
        if (mi < m.size() && m[mi].tipo == Elemento::Lettera && m[mi].c < 0x80) {
            const char32_t basso = m[mi].c;
            const char32_t alto = (basso >= 'a' && basso <= 'z') ? basso - 32 : basso;
            dopoStella = prossimo.salta(dopoStella, basso, alto);
        }
        pos = dopoStella;
    }
    while (mi < m.size() && m[mi].tipo == Elemento::Stella)
        ++mi;
    return mi == m.size();
}

struct TestoUtf8 {
    using Posizione = int;
    const unsigned char* p;
    int n;
    Posizione inizio() const { return 0; }
    bool fine(Posizione i) const { return i >= n; }
    char32_t leggi(Posizione& i) const
    {
        int l = 1;
        const char32_t c = Leggi(p + i, n - i, l);
        i += l;
        return c;
    }
    // First position at or after i holding the ASCII character a or b (UTF-8
    // continuation bytes are never ASCII, so a byte scan is exact).
    Posizione salta(Posizione i, char32_t a, char32_t b) const
    {
        while (i < n && p[i] != a && p[i] != b)
            ++i;
        return i;
    }
};

struct Testo32 {
    using Posizione = size_t;
    const std::u32string* s;
    Posizione inizio() const { return 0; }
    bool fine(Posizione i) const { return i >= s->size(); }
    char32_t leggi(Posizione& i) const { return (*s)[i++]; }
    Posizione salta(Posizione i, char32_t a, char32_t b) const
    {
        while (i < s->size() && (*s)[i] != a && (*s)[i] != b)
            ++i;
        return i;
    }
};

std::u32string DaUtf8(const unsigned char* p, int n)
{
    std::u32string r;
    r.reserve(size_t(n));
    for (int i = 0; i < n;) {
        int l = 1;
        r.push_back(Leggi(p + i, n - i, l));
        i += l;
    }
    return r;
}

struct ModelloCompilato {
    Modello modello;
    char32_t escape = 0;
};

void Elimina(void* p) { delete static_cast<ModelloCompilato*>(p); }

// like(pattern, text [, escape]): SQLite's argument order for "text LIKE pattern".
void FunzioneLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return;   // Null in, Null out
    char32_t escape = 0;
    if (argc == 3) {
        const auto* e = sqlite3_value_text(argv[2]);
        const int ne = sqlite3_value_bytes(argv[2]);
        int l = 0;
        if (ne > 0)
            escape = Leggi(e, ne, l);
        if (ne == 0 || l != ne) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto* t = sqlite3_value_text(argv[1]);
    const int nt = sqlite3_value_bytes(argv[1]);
    // The compiled pattern is kept with the statement while the pattern stays
    // the same (a bound parameter or a literal).
    if (auto* m = static_cast<ModelloCompilato*>(sqlite3_get_auxdata(ctx, 0));
        m && m->escape == escape) {
        sqlite3_result_int(ctx, Confronta(m->modello, TestoUtf8{t, nt}) ? 1 : 0);
        return;
    }
    const auto* p = sqlite3_value_text(argv[0]);
    const int np = sqlite3_value_bytes(argv[0]);
    auto nuovo = std::make_unique<ModelloCompilato>();
    nuovo->modello = Compila(DaUtf8(p, np), escape);
    nuovo->escape = escape;
    sqlite3_result_int(ctx, Confronta(nuovo->modello, TestoUtf8{t, nt}) ? 1 : 0);
    sqlite3_set_auxdata(ctx, 0, nuovo.release(), Elimina);
}

} // namespace

bool RegistraLikeSqlite(sqlite3* db)
{
    if (!db)
        return false;
    const int flag = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(db, "like", 2, flag, nullptr, FunzioneLike, nullptr,
                                      nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flag, nullptr, FunzioneLike, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}

bool SomigliaLike(const QString& testo, const QString& modello, char32_t escape)
{
    const std::u32string t = testo.toStdU32String();
    return Confronta(Compila(modello.toStdU32String(), escape), Testo32{&t});
}

char32_t PiegaLike(char32_t c)
{
    return Piega(c);
}
