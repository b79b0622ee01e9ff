/*
 * Turns counted inventory rows into CSV bytes and saves such bytes to disk as two separate steps.
 * Testo walks the rows by index, appends their fields to one Uscita buffer and returns it;
 * ScriviFile only writes what it is given. Text and numbers have two routes that must give the
 * same characters: the Campo functions build a QString, while the Aggiungi helpers and
 * ScriviCampoNumero write bytes directly and leave what they cannot handle to the QString route. A
 * change of format in one route has to be made in the other.
 */
#include "dati/esporta_csv.h"

#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/numeri.h"
#include "dati/righe_inventario.h"

#include <QDate>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace EsportaCsv {

QString CampoTesto(const QString& testo)
{
    QString t = testo;
    if (!t.isEmpty()) {
        const QChar c = t.front();
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-')
            || c == QLatin1Char('@') || c == QLatin1Char('\t') || c == QLatin1Char('\r'))
            t.prepend(QLatin1Char('\''));
    }
    // Runs after the apostrophe is added, so that it ends up inside the quotes: =A;B becomes '=A;B
    // and then "'=A;B".
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))
        || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

QString CampoNumero(double valore, int decimali, int minimi)
{
    QString t = QString::number(valore, 'f', qMax(decimali, 0));
    // -0,00 reads as a negative amount of nothing
    if (t.startsWith(QLatin1Char('-')) && std::fabs(t.toDouble()) == 0)
        t.remove(0, 1);
    // Here decimali is at least 1, so a finite number has a point to find. With 3 decimals and
    // minimi 0, 2.500 stops at 2.5, while 3.000 shrinks to "3." and then loses the point too.
    if (minimi >= 0 && minimi < decimali) {
        qsizetype fine = t.size();
        const qsizetype punto = t.indexOf(QLatin1Char('.'));
        while (fine > punto + 1 + minimi && t.at(fine - 1) == QLatin1Char('0'))
            --fine;
        if (fine == punto + 1)
            --fine;   // no decimals left: no comma either
        t.truncate(fine);
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString CampoQuantita(double valore) { return CampoNumero(valore, 3, 0); }

QString CampoPrezzo(double valore) { return CampoNumero(valore, 4, 2); }

namespace {

// The file is made in one buffer grown by doubling, written through a plain
// pointer: a line costs no string of its own.
class Uscita {
public:
    explicit Uscita(qsizetype stima) { m_dati.resize(std::max<qsizetype>(stima, 4096)); }
    // Gives room for n bytes at the end without counting them as used: Avanza does that once the
    // caller knows how many it wrote. The pointer holds only until the next call, since growing
    // the buffer can move the data.
    char* Spazio(qsizetype n)
    {
        if (m_usati + n > m_dati.size())
            m_dati.resize(std::max(m_dati.size() * 2, m_usati + n));
        return m_dati.data() + m_usati;
    }
    void Avanza(qsizetype n) { m_usati += n; }
    void Aggiungi(const char* t, qsizetype n)
    {
        std::memcpy(Spazio(n), t, size_t(n));
        m_usati += n;
    }
    void Aggiungi(const QByteArray& t) { Aggiungi(t.constData(), t.size()); }
    void Aggiungi(char c) { Aggiungi(&c, 1); }
    QByteArray Fine()
    {
        m_dati.truncate(m_usati);
        return std::move(m_dati);
    }

private:
    QByteArray m_dati;
    qsizetype m_usati = 0;
};

// A text field as CampoTesto makes it, in UTF-8: plain ASCII that needs no
// quotes is copied as it is, anything else goes through CampoTesto.
void AggiungiTesto(Uscita& u, QAnyStringView t)
{
    const qsizetype n = t.size();
    const uchar* c = BytesLatin1(t);
    bool semplice = c != nullptr;
    for (qsizetype i = 0; i < n && semplice; ++i)
        semplice = c[i] < 0x80 && c[i] != ';' && c[i] != '"' && c[i] != '\n' && c[i] != '\r';
    if (!semplice) {
        u.Aggiungi(CampoTesto(t.toString()).toUtf8());
        return;
    }
    // One byte more than the text, for a possible apostrophe. A leading CR needs no test here, as
    // the loop above already sent it to CampoTesto.
    char* p = u.Spazio(n + 1);
    char* q = p;
    if (n > 0 && (c[0] == '=' || c[0] == '+' || c[0] == '-' || c[0] == '@' || c[0] == '\t'))
        *q++ = '\'';
    std::memcpy(q, c, size_t(n));
    u.Avanza(q + n - p);
}

void AggiungiNumero(Uscita& u, double valore, int decimali, int minimi = -1)
{
    char* p = u.Spazio(CampoNumeroMassimo);
    const int n = ScriviCampoNumero(p, valore, decimali, minimi);
    if (n >= 0) {
        u.Avanza(n);
        return;
    }
    // The -1 comes before any byte is written and nothing was advanced, so the same position is
    // used again.
    u.Aggiungi(CampoNumero(valore, decimali, minimi).toLatin1());
}

void AggiungiIntero(Uscita& u, qint64 v)
{
    char* p = u.Spazio(24);
    u.Avanza(std::to_chars(p, p + 24, v).ptr - p);
}

// Two digits of a date or time.
char* DueCifre(char* p, int v)
{
    p[0] = char('0' + v / 10);
    p[1] = char('0' + v % 10);
    return p + 2;
}

// TestoDataInventario in bytes, for the dates it writes with four digits of
// year; the rest (none in a real count) is left to it.
void AggiungiData(Uscita& u, qint64 giorno, qint32 ora)
{
    int a = 0, m = 0, g = 0;
    const QDate data = QDate::fromJulianDay(giorno);
    data.getDate(&a, &m, &g);
    if (!data.isValid() || a < 1000 || a > 9999 || ora < 0 || ora >= 86400000) {
        u.Aggiungi(TestoDataInventario(giorno, ora).toUtf8());
        return;
    }
    // dd/mm/yyyy hh:mm:ss takes 19 bytes. ora is in milliseconds: 45296789 gives 45296 seconds,
    // written as 12:34:56. At 0 the date stands alone.
    char* p = u.Spazio(19);
    char* q = DueCifre(p, g);
    *q++ = '/';
    q = DueCifre(q, m);
    *q++ = '/';
    q = DueCifre(DueCifre(q, a / 100), a % 100);
    if (ora > 0) {
        const int s = ora / 1000;
        *q++ = ' ';
        q = DueCifre(q, s / 3600);
        *q++ = ':';
        q = DueCifre(q, s / 60 % 60);
        *q++ = ':';
        q = DueCifre(q, s % 60);
    }
    u.Avanza(q - p);
}

}   // namespace

int ScriviCampoNumero(char* uscita, double valore, int decimali, int minimi)
{
    // valore = m * 2^e exactly; times 10^decimali and rounded to a whole
    // number in 128 bits, halves away from zero as Qt's fixed form rounds
    static constexpr quint64 Potenze[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (!std::isfinite(valore) || decimali < 0 || decimali > 8)
        return -1;
    // Splits the IEEE double: a normal one gets its hidden top bit back, while an exponent field
    // of 0 (zero and subnormals) keeps m as stored. For 2.5, m is 5 * 2^50 and e is -51.
    quint64 bit = 0;
    std::memcpy(&bit, &valore, sizeof bit);
    const bool negativo = bit >> 63;
    const int esponente = int((bit >> 52) & 0x7FF);
    quint64 m = bit & ((quint64(1) << 52) - 1);
    int e = -1074;
    if (esponente != 0) {
        m |= quint64(1) << 52;
        e = esponente - 1075;
    }
    using U128 = unsigned __int128;
    U128 q = 0;
    if (m == 0) {
        q = 0;
    } else if (e >= 0) {
        if (e > 10)
            return -1;
        q = U128(m << e) * Potenze[decimali];
    } else if (-e < 100) {
        const int s = -e;
        // The product stays below 2^80. The bits shifted out are compared with one half: 0.125 at
        // 2 decimals is 12.5 and goes up to 0,13, while 1.005 is stored slightly below that value
        // and gives 1,00.
        const U128 n = U128(m) * Potenze[decimali];
        q = n >> s;
        if (n - (q << s) >= U128(1) << (s - 1))
            ++q;
    }   // else below 2^-47: 0 at any of these decimals
    // Below this limit q fits in a quint64, so the narrowing that follows loses nothing.
    if (q >= U128(10000000000000000000ULL))
        return -1;
    const quint64 x = quint64(q);
    const quint64 intere = x / Potenze[decimali];
    quint64 resto = x % Potenze[decimali];
    char* p = uscita;
    // a value that rounds to nothing has no sign
    if (negativo && x != 0)
        *p++ = '-';
    p = std::to_chars(p, p + 20, intere).ptr;
    // 12.5 at 4 decimals with minimi 2 has a resto of 5000, cut to 50 with 2 digits left, hence
    // 12,50.
    int cifre = decimali;
    if (minimi >= 0 && minimi < decimali)
        while (cifre > minimi && resto % 10 == 0) {
            resto /= 10;
            --cifre;
        }
    if (cifre > 0) {
        *p++ = ',';
        // Filled from the right so that leading zeros survive: 3.05 has resto 5 and two digits,
        // written as 05.
        for (int i = cifre - 1; i >= 0; --i) {
            p[i] = char('0' + resto % 10);
            resto /= 10;
        }
        p += cifre;
    }
    return int(p - uscita);
}

QByteArray Testo(const RigheInventario& r)
{
    Uscita u(r.size() * 140 + 512);
    u.Aggiungi(QByteArrayLiteral("\xEF\xBB\xBF"
                                 "ID;CodInterno;Barcode;Descrizione;Data Inv.;Prezzo acquisto;Qta Tarvino;"
                                 "Qta Reale;Qta Differenza;Valore Tarvino;Valore Reale;Valore Differenza\r\n"));
    // The totals add unrounded products, so they can differ from the sum of the printed values:
    // two rows worth 0.004 print 0,00 twice and a total of 0,01.
    double totMag = 0, totReale = 0;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const double prezzo = r.prezzoAcquisto[i];
        const double libro = r.giacenzaStatistica[i];
        const double contato = r.giacenzaReale[i];
        // the same sums as the window's totals
        totMag += prezzo * libro;
        totReale += prezzo * contato;
        AggiungiIntero(u, r.id[i]);
        for (const RigheInventario::Campo c : {RigheInventario::TestoCodInterno, RigheInventario::TestoBarcode,
                                               RigheInventario::TestoDescrizione}) {
            u.Aggiungi(';');
            AggiungiTesto(u, r.Testo(i, c));
        }
        u.Aggiungi(';');
        AggiungiData(u, r.giorno[i], r.ora[i]);
        u.Aggiungi(';');
        AggiungiNumero(u, prezzo, 4, 2);
        // Book minus counted, so a shortage is positive: 10 on the books and 7 found give 3. A
        // surplus starts with a minus and gets no apostrophe, as numbers do not pass through
        // AggiungiTesto.
        for (const double q : {libro, contato, libro - contato}) {
            u.Aggiungi(';');
            AggiungiNumero(u, q, 3, 0);
        }
        for (const double v : {prezzo * libro, prezzo * contato, prezzo * libro - prezzo * contato}) {
            u.Aggiungi(';');
            AggiungiNumero(u, v, 2);
        }
        u.Aggiungi("\r\n", 2);
    }
    u.Aggiungi("\r\n", 2);
    for (const auto& [nome, totale] : {std::pair{"TOT MAG;", totMag}, std::pair{"TOT REALE;", totReale},
                                       std::pair{"TOT DIFF.;", totMag - totReale}}) {
        u.Aggiungi(nome, qsizetype(std::strlen(nome)));
        AggiungiNumero(u, totale, 2);
        u.Aggiungi("\r\n", 2);
    }
    return u.Fine();
}

void ScriviFile(const QString& percorso, const QByteArray& dati)
{
    // A short write counts as a failure too. When f goes out of scope without a commit, QSaveFile
    // drops its temporary file and an older file at percorso stays as it was.
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit())
        throw Errore(NumeroErrore::File,
                     QStringLiteral("Impossibile scrivere il file %1: %2").arg(percorso, f.errorString()));
}

}   // namespace EsportaCsv
