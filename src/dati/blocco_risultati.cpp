#include "dati/blocco_risultati.h"

#include "core/tabelle.h"

#include <QString>

#include <algorithm>

namespace {

bool Spazio(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The lead bytes of the UTF-8 forms of every blank past ASCII that
// QString::trimmed() takes off (U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000).
bool ForseSpazio(unsigned char b) { return b == 0xC2 || b == 0xE1 || b == 0xE2 || b == 0xE3; }

// Takes the ASCII blanks off both ends; false when an end may be another
// blank, which only QString::trimmed() is left to judge.
bool TogliSpaziAscii(QByteArrayView& t)
{
    const char* a = t.data();
    const char* b = a + t.size();
    while (a < b && Spazio(*a))
        ++a;
    while (b > a && Spazio(b[-1]))
        --b;
    t = QByteArrayView(a, b - a);
    if (a == b)
        return true;
    if (ForseSpazio(static_cast<unsigned char>(*a)))
        return false;
    if ((static_cast<unsigned char>(b[-1]) & 0x80) == 0)
        return true;
    // the last character's bytes: at most three of them
    for (const char* p = b - 1; p >= a && p >= b - 3; --p)
        if (ForseSpazio(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

}   // namespace

void BloccoRisultati::AccodaTesti(QByteArrayView codice, QByteArrayView descrizione, qint64 id,
                                  Tabella tabella, bool marcata)
{
    const qsizetype inizio = m_testo.size();
    m_testo.resize(inizio + codice.size() + descrizione.size());   // uninitialised: written below
    char* p = m_testo.data() + inizio;
    std::copy(codice.begin(), codice.end(), p);
    std::copy(descrizione.begin(), descrizione.end(), p + codice.size());
    quint32 c = quint32(codice.size());
    if (marcata)
        c |= Marcata;
    if (tabella == Tabella::ProdottiC)
        c |= DaEliminati;
    m_righe.push_back(Riga{id, quint32(inizio), c});
}

void BloccoRisultati::Accoda(QByteArrayView codice, QByteArrayView descrizione, qint64 id,
                             Tabella tabella, bool marcata)
{
    if (TogliSpaziAscii(codice) & TogliSpaziAscii(descrizione)) {
        AccodaTesti(codice, descrizione, id, tabella, marcata);
        return;
    }
    const QByteArray c = QString::fromUtf8(codice).trimmed().toUtf8();
    const QByteArray d = QString::fromUtf8(descrizione).trimmed().toUtf8();
    AccodaTesti(c, d, id, tabella, marcata);
}

void BloccoRisultati::Riserva(qsizetype righe, qsizetype byte)
{
    m_righe.reserve(size_t(righe));
    m_testo.reserve(byte);
}

void BloccoRisultati::Stringi()
{
    m_testo.squeeze();
    m_righe.shrink_to_fit();
}

QByteArrayView BloccoRisultati::Codice(size_t riga) const
{
    const Riga& r = m_righe[riga];
    return QByteArrayView(m_testo.constData() + r.inizio, qsizetype(r.codice & Lunghezza));
}

QByteArrayView BloccoRisultati::Descrizione(size_t riga) const
{
    const Riga& r = m_righe[riga];
    const size_t inizio = r.inizio + (r.codice & Lunghezza);
    const size_t fine = riga + 1 < m_righe.size() ? m_righe[riga + 1].inizio : size_t(m_testo.size());
    return QByteArrayView(m_testo.constData() + inizio, qsizetype(fine - inizio));
}
