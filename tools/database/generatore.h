#pragma once
// Reproducible product data for the demo, test and benchmark databases.
#include <cstdint>
#include <string>

namespace Generatore {

/// splitmix64: small, fast, and the same sequence on every platform for a seed.
class Casuale {
public:
    explicit Casuale(std::uint64_t seme) : m_s(seme) {}
    std::uint64_t Prossimo()
    {
        std::uint64_t z = (m_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// 0 .. n-1
    std::uint64_t Sotto(std::uint64_t n) { return n ? Prossimo() % n : 0; }
    /// true with probability percento/100
    bool Percento(unsigned percento) { return Sotto(100) < percento; }

private:
    std::uint64_t m_s;
};

/// The check digit of the first 12 digits of an EAN-13.
inline char CifraControllo(const char* dodici)
{
    int somma = 0;
    for (int i = 0; i < 12; ++i)
        somma += (dodici[i] - '0') * (i % 2 ? 3 : 1);
    return char('0' + (10 - somma % 10) % 10);
}

/// A valid EAN-13 made from a number below 10^10 with a two-digit prefix
/// (80..83 are Italy's): distinct numbers give distinct codes.
inline std::string Ean13(int prefisso, std::uint64_t numero)
{
    char b[14];
    b[0] = char('0' + prefisso / 10);
    b[1] = char('0' + prefisso % 10);
    for (int i = 11; i >= 2; --i) {
        b[i] = char('0' + numero % 10);
        numero /= 10;
    }
    b[12] = CifraControllo(b);
    b[13] = 0;
    return std::string(b, 13);
}

}   // namespace Generatore
