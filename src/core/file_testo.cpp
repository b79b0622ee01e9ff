#include "core/file_testo.h"

#include "core/codici_errore.h"
#include "core/errore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace {

// Windows-1252 is Latin-1 but for 0x80..0x9F. The five codes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) travel as the C1 controls of the
// same value (as Windows itself does), so that every byte 0..255 is a
// character and back: the scramble of term.ini relies on it.
constexpr char16_t Da80a9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Both ways, built once from the table above.
struct Tabelle {
    std::array<char16_t, 256> daByte{};
    std::array<qint16, 0x10000> versoByte{};   // -1: not in the code page
    Tabelle()
    {
        for (unsigned b = 0; b < 256; ++b)
            daByte[b] = b >= 0x80 && b < 0xA0 ? Da80a9F[b - 0x80] : char16_t(b);
        versoByte.fill(-1);
        for (unsigned b = 0; b < 256; ++b)
            versoByte[daByte[b]] = qint16(b);
    }
};

const Tabelle& tabelle()
{
    static const Tabelle t;
    return t;
}

// Inside a field a control character (a line break, TAB, ESC, NUL, DEL, the
// C1 range) or the separator "|" would split the record or shift its columns:
// the file gets a blank for the one and "¦" for the other. The database keeps
// its value.
char16_t CarattereDiCampo(char16_t u)
{
    if (u == u'|')
        return u'\u00A6';
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029)
        return u' ';
    return u;
}

}   // namespace

QString CampoFisso(const QString& testo, int larghezza)
{
    // a character beyond the BMP takes two QChars but one byte ("?") on disk
    QString t = testo;
    for (qsizetype i = t.size() - 1; i > 0; --i)
        if (t[i].isLowSurrogate() && t[i - 1].isHighSurrogate())
            t.replace(--i, 2, QChar(QChar::ReplacementCharacter));
    for (QChar& c : t)
        c = QChar(CarattereDiCampo(c.unicode()));
    return t.leftJustified(larghezza, QLatin1Char(' '), true) + QLatin1Char('|');
}

void AccodaCampoFisso(QByteArray& riga, QStringView testo, int larghezza)
{
    const Tabelle& t = tabelle();
    const qsizetype inizio = riga.size();
    riga.resize(inizio + larghezza + 1);
    char* p = riga.data() + inizio;
    qsizetype i = 0;
    int n = 0;
    for (; n < larghezza && i < testo.size(); ++n, ++i) {
        const char16_t u = CarattereDiCampo(testo[i].unicode());
        if (u < 0x80) {
            p[n] = char(u);
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < testo.size() && QChar::isLowSurrogate(testo[i + 1].unicode()))
            ++i;   // a character beyond the BMP: one "?"
        const qint16 b = t.versoByte[u];
        p[n] = b < 0 || QChar::isSurrogate(u) ? '?' : char(b);
    }
    for (; n < larghezza; ++n)
        p[n] = ' ';
    p[larghezza] = '|';
}

QString TestoData(const QDateTime& t) { return t.toString(QStringLiteral("dd/MM/yyyy")); }

QString TestoOra(const QDateTime& t) { return t.toString(QStringLiteral("HH:mm:ss")); }

QByteArray InCp1252(const QString& testo)
{
    const Tabelle& t = tabelle();
    QByteArray r;
    r.resize(testo.size());
    qsizetype n = 0;
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const char16_t u = testo[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < testo.size() && QChar::isLowSurrogate(testo[i + 1].unicode()))
            ++i;   // a character beyond the BMP: one "?"
        const qint16 b = t.versoByte[u];
        r[n++] = b < 0 || QChar::isSurrogate(u) ? '?' : char(b);
    }
    r.resize(n);
    return r;
}

QString DaCp1252(const QByteArray& byte)
{
    const Tabelle& t = tabelle();
    QString r;
    r.resize(byte.size());
    for (qsizetype i = 0; i < byte.size(); ++i) {
        const uchar b = uchar(byte[i]);
        r[i] = QChar(t.daByte[b]);
    }
    return r;
}

void AppendiRighe(const QString& percorso, const QStringList& righe, bool* esisteva)
{
    const bool c = QFileInfo::exists(percorso);
    if (esisteva)
        *esisteva = c;
    QByteArray dati;
    for (const QString& r : righe) {
        dati += InCp1252(r);
        dati += "\r\n";
    }
    QFile f(percorso);
    // unbuffered: what write() says is what the file got
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw Errore(NumeroErrore::File,
                     QStringLiteral("Impossibile aprire il file %1: %2").arg(percorso, f.errorString()));
    const qint64 prima = f.size();
    // one write, so that a line is never split between two calls
    const qint64 scritti = f.write(dati);
    if (scritti == dati.size() && f.flush()) {
        f.close();
        if (f.error() == QFileDevice::NoError)
            return;
    }
    // A line written in part would glue the next one onto it: the file goes
    // back to what it was, or away when this call made it.
    QString motivo = f.errorString();
    QStorageInfo disco(QFileInfo(percorso).absolutePath());
    disco.refresh();
    if (disco.isValid() && disco.bytesAvailable() < dati.size() - std::max<qint64>(scritti, 0))
        motivo = QStringLiteral("spazio su disco esaurito");
    if (c) {
        if (!f.isOpen())
            f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        f.resize(prima);
        f.close();
    } else {
        f.close();
        QFile::remove(percorso);
    }
    throw Errore(NumeroErrore::File, QStringLiteral("Impossibile scrivere il file %1: %2").arg(percorso, motivo));
}
