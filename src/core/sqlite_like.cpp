#include "core/sqlite_like.h"

#include <sqlite3.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstring>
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
    case 0x160: return 0x161;   // Š
    case 0x152: return 0x153;   // Œ
    case 0x17D: return 0x17E;   // Ž
    case 0x178: return 0xFF;    // Ÿ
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
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        lunghezza = 1;
        return b;
    }
    if (extra >= n) {
        lunghezza = 1;
        return b;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            lunghezza = 1;
            return b;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    lunghezza = extra + 1;
    return c;
}

struct Elemento {
    enum Tipo { Lettera,
                Qualsiasi,
                Stella,
                Insieme,
                Nulla } tipo = Lettera;
    char32_t c = 0;                                          // Lettera: already folded
    bool negato = false;                                     // Insieme
    std::vector<std::pair<char32_t, char32_t>> intervalli;   // Insieme: folded bounds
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
            if (piegato >= a && piegato <= b) {
                dentro = true;
                break;
            }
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

// The usual "contains" pattern, %word% with no other wildcard, as a search of
// bytes: folding keeps the length of each UTF-8 sequence, so a match has a
// byte that folds to the word's first one where the word starts and one that
// folds to its last one where it ends. Those places are found 16 at a time,
// and only there is the text folded and compared. Where the word is not found,
// the answer is sure for well-formed UTF-8 only (a lone byte or an overlong
// form reads as some other character): any other text is read character by
// character as before.
class Parola {
public:
    /// False when the pattern is not of that form.
    bool Prepara(const Modello& m)
    {
        if (m.size() < 3 || m.front().tipo != Elemento::Stella || m.back().tipo != Elemento::Stella)
            return false;
        for (size_t i = 1; i + 1 < m.size(); ++i) {
            if (m[i].tipo != Elemento::Lettera)
                return false;
            Scrivi(m_ago, m[i].c);
        }
        if (!Estremi(m[1].c, m_primo, true) || !Estremi(m[m.size() - 2].c, m_ultimo, false))
            return false;
#ifdef __SSE2__
        m_p0 = _mm_set1_epi8(char(m_primo[0]));
        m_p1 = _mm_set1_epi8(char(m_primo[1]));
        m_u0 = _mm_set1_epi8(char(m_ultimo[0]));
        m_u1 = _mm_set1_epi8(char(m_ultimo[1]));
#endif
        return true;
    }

    /// 1 or 0, or -1 when only the reading character by character can tell.
    int Cerca(const unsigned char* t, int n) const
    {
        const int k = int(m_ago.size());
        const int ultimo = n - k;   // the last place the word can start
        int i = 0;
#ifdef __SSE2__
        if (ultimo >= 15) {
            const __m128i p0 = m_p0, p1 = m_p1, u0 = m_u0, u1 = m_u1;
            // the 16 places from s where the word's ends can be
            auto posti = [&](int s) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + s));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + s + k - 1));
                return unsigned(_mm_movemask_epi8(_mm_and_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(a, p0), _mm_cmpeq_epi8(a, p1)),
                    _mm_or_si128(_mm_cmpeq_epi8(b, u0), _mm_cmpeq_epi8(b, u1)))));
            };
            auto prova = [&](int s, unsigned posto) {
                for (; posto; posto &= posto - 1)
                    if (Uguale(t + s + __builtin_ctz(posto)))
                        return true;
                return false;
            };
            for (; i + 15 <= ultimo; i += 16)
                if (prova(i, posti(i)))
                    return 1;
            if (i <= ultimo) {   // the last places, in 16 that overlap those done
                const int s = ultimo - 15;
                if (prova(s, posti(s) & (~0u << (i - s))))
                    return 1;
            }
            i = ultimo + 1;
        }
#endif
        for (; i <= ultimo; ++i)
            if ((t[i] == m_primo[0] || t[i] == m_primo[1]) && Uguale(t + i))
                return 1;
        return Ascii(t, n) || Valido(t, n) ? 0 : -1;
    }

private:
    // UTF-8 of any value Leggi can give (up to 21 bits), the same form a
    // well-formed text has for it; its length.
    static int Scrivi(unsigned char* r, char32_t c)
    {
        if (c < 0x80) {
            r[0] = static_cast<unsigned char>(c);
            return 1;
        }
        if (c < 0x800) {
            r[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            r[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            return 2;
        }
        if (c < 0x10000) {
            r[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            r[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            r[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            return 3;
        }
        r[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        r[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        r[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        r[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 4;
    }

    static void Scrivi(std::vector<unsigned char>& r, char32_t c)
    {
        unsigned char b[4];
        r.insert(r.end(), b, b + Scrivi(b, c));
    }

    // Every character the fold changes, with what it gives; empty when one of
    // them changes its length in UTF-8, and the bytes cannot be searched so.
    static const std::vector<std::pair<char32_t, char32_t>>& Piegati()
    {
        static const std::vector<std::pair<char32_t, char32_t>> tabella = [] {
            std::vector<std::pair<char32_t, char32_t>> t;
            unsigned char a[4], b[4];
            for (char32_t u = 0; u < 0x110000; ++u) {
                const char32_t f = Piega(u);
                if (f == u)
                    continue;
                if (Scrivi(a, u) != Scrivi(b, f))
                    return std::vector<std::pair<char32_t, char32_t>>();
                t.emplace_back(u, f);
            }
            return t;
        }();
        return tabella;
    }

    // The first (or last) bytes of the characters that fold to c (folded
    // already): c's own and those of the characters the fold makes c of. False
    // when they are more than two, or the fold does not keep lengths.
    static bool Estremi(char32_t c, unsigned char (&r)[2], bool primo)
    {
        const auto& piegati = Piegati();
        if (piegati.empty())
            return false;
        unsigned char b[4];
        auto estremo = [&](char32_t x) {
            const int n = Scrivi(b, x);
            return primo ? b[0] : b[n - 1];
        };
        r[0] = r[1] = estremo(c);
        for (const auto& [u, f] : piegati) {
            if (f != c)
                continue;
            const unsigned char e = estremo(u);
            if (e == r[0] || e == r[1])
                continue;
            if (r[1] != r[0])
                return false;
            r[1] = e;
        }
        return true;
    }

    // The folded word at p, with at least the word's length of text left.
    bool Uguale(const unsigned char* p) const
    {
        const int k = int(m_ago.size());
        for (int j = 0; j < k;) {
            if (p[j] < 0x80) {
                if (Piega(p[j]) != m_ago[size_t(j)])
                    return false;
                ++j;
                continue;
            }
            int l = 0;
            const char32_t c = Leggi(p + j, k - j, l);
            unsigned char f[4];
            // only a character in its own form: any other bytes (a lone one, an
            // overlong form) are for the reading character by character
            if (Scrivi(f, c) != l || std::memcmp(f, p + j, size_t(l)) != 0 || Scrivi(f, Piega(c)) != l
                || std::memcmp(f, m_ago.data() + j, size_t(l)) != 0)
                return false;
            j += l;
        }
        return true;
    }

    // Length of the well-formed UTF-8 sequence at p (b >= 0x80), 0 if it is not one.
    static int Lunghezza(const unsigned char* p, int n)
    {
        const unsigned char b = p[0];
        auto seguito = [&](int k) { return k < n && (p[k] & 0xC0) == 0x80; };
        if (b >= 0xC2 && b <= 0xDF)
            return seguito(1) ? 2 : 0;
        if (b >= 0xE0 && b <= 0xEF) {
            if (!seguito(1) || (b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] > 0x9F))
                return 0;
            return seguito(2) ? 3 : 0;
        }
        if (b >= 0xF0 && b <= 0xF4) {
            if (!seguito(1) || (b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] > 0x8F))
                return 0;
            return seguito(2) && seguito(3) ? 4 : 0;
        }
        return 0;
    }

    static bool Ascii(const unsigned char* t, int n)
    {
        int i = 0;
        unsigned alti = 0;
#ifdef __SSE2__
        if (n >= 16) {
            for (; i + 16 <= n; i += 16)
                alti |= unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i))));
            alti |= unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + n - 16))));
            return alti == 0;
        }
#endif
        for (; i < n; ++i)
            alti |= t[i] & 0x80u;
        return alti == 0;
    }

    static bool Valido(const unsigned char* t, int n)
    {
        for (int i = 0; i < n;) {
#ifdef __SSE2__
            if (i + 16 <= n) {   // 16 plain ASCII bytes at a time
                const unsigned alti = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i))));
                if (alti == 0) {
                    i += 16;
                    continue;
                }
                i += __builtin_ctz(alti);
            }
#endif
            if (t[i] < 0x80) {
                ++i;
                continue;
            }
            const int l = Lunghezza(t + i, n - i);
            if (l == 0)
                return false;
            i += l;
        }
        return true;
    }

    std::vector<unsigned char> m_ago;   // the folded word
    unsigned char m_primo[2] = {}, m_ultimo[2] = {};
#ifdef __SSE2__
    __m128i m_p0{}, m_p1{}, m_u0{}, m_u1{};
#endif
};

struct ModelloCompilato {
    Modello modello;
    char32_t escape = 0;
    bool parola = false;
    Parola cerca;

    bool Confronta(const unsigned char* t, int n)
    {
        if (parola) {
            const int r = cerca.Cerca(t, n);
            if (r >= 0)
                return r == 1;
        }
        return ::Confronta(modello, TestoUtf8{t, n});
    }
};

std::unique_ptr<ModelloCompilato> CompilaUtf8(const unsigned char* p, int np, char32_t escape)
{
    auto m = std::make_unique<ModelloCompilato>();
    m->modello = Compila(DaUtf8(p, np), escape);
    m->escape = escape;
    m->parola = m->cerca.Prepara(m->modello);
    return m;
}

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
        sqlite3_result_int(ctx, m->Confronta(t, nt) ? 1 : 0);
        return;
    }
    auto nuovo = CompilaUtf8(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), escape);
    sqlite3_result_int(ctx, nuovo->Confronta(t, nt) ? 1 : 0);
    sqlite3_set_auxdata(ctx, 0, nuovo.release(), Elimina);
}

}   // namespace

bool RegistraLikeSqlite(sqlite3* db)
{
    if (!db)
        return false;
    const int flag = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    return sqlite3_create_function_v2(db, "like", 2, flag, nullptr, FunzioneLike, nullptr,
                                      nullptr, nullptr)
        == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flag, nullptr, FunzioneLike, nullptr,
                                      nullptr, nullptr)
        == SQLITE_OK;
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

bool SomigliaLikeUtf8(const QByteArray& testo, const QByteArray& modello, char32_t escape, bool scorciatoie)
{
    const auto* t = reinterpret_cast<const unsigned char*>(testo.constData());
    auto m = CompilaUtf8(reinterpret_cast<const unsigned char*>(modello.constData()), int(modello.size()), escape);
    if (!scorciatoie)
        return Confronta(m->modello, TestoUtf8{t, int(testo.size())});
    return m->Confronta(t, int(testo.size()));
}
