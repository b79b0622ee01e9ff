/*
 * Holds a list's lines as parallel columns, where the same index in each column makes up one line,
 * and joins a line's five texts into one block in a shared buffer, either bytes or UTF-16. A new
 * line's texts go in first, through TestiLatin1 or `letti`, and AggiungiDopoTesti then completes
 * the line with its numbers. Replacing, joining, extracting and sorting lines move column values
 * and recompute the offsets in `inizio`, while counters track characters no longer in use. The
 * free functions at the end compare, search and format such values.
 */
#include "dati/righe_inventario.h"

#include <QDate>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

void RigheInventario::reserve(qsizetype n)
{
    inizio.reserve(n);
    lunghezze.reserve(n);
    idCategoria.reserve(n);
    modificato.reserve(n);
    for (auto* v : {&prezzoPubblico, &prezzoAcquisto, &giacenzaReale, &giacenzaStatistica})
        v->reserve(n);
    giorno.reserve(n);
    for (auto* v : {&ora, &id, &idTarvino, &idEliminato})
        v->reserve(n);
}

// Assigning a fresh object also resets the private counters and a pending `m_pronti`, which
// emptying the columns one by one would leave behind.
void RigheInventario::clear() { *this = RigheInventario(); }

qsizetype RigheInventario::Deposita(QStringView t)
{
    const char16_t* c = t.utf16();
    const qsizetype n = t.size();
    // The OR gathers the high bits of all characters without a branch in the loop: 0x41 and 0x20AC
    // give 0x20ED, so the whole line goes to the wide buffer.
    char16_t alti = 0;   // above 0xFF only when a character is
    for (qsizetype i = 0; i < n; ++i)
        alti |= c[i];
    if (alti > 0xFF) {
        const qsizetype da = testiLarghi.size();
        testiLarghi.append(t);
        // The complement keeps even offset 0 recognisable as wide, since ~0 is -1; a plain minus
        // sign could not mark it.
        return ~da;
    }
    const qsizetype da = testi.size();
    // Doubling avoids copying the whole buffer for every added line; the max covers a text longer
    // than the doubled capacity, as with the first one in an empty buffer.
    if (testi.capacity() < da + n)
        testi.reserve(std::max(testi.capacity() * 2, da + n));
    testi.resize(da + n);
    char* p = testi.data() + da;
    for (qsizetype i = 0; i < n; ++i)
        p[i] = char(c[i]);
    return da;
}

// Decodes straight into the tail of `testi`. After a success, AggiungiDopoTesti or AnnullaTesti
// must come before the next call, because `m_pronti` remembers a single start.
bool RigheInventario::TestiLatin1(const std::array<QByteArray, NumeroTesti>& utf8, std::array<qint32, NumeroTesti>& l)
{
    // The UTF-8 byte count is an upper bound for the Latin-1 one, so the decoding loop can write
    // without checking for room.
    qsizetype n = 0;
    for (const QByteArray& x : utf8)
        n += x.size();
    const qsizetype da = testi.size();
    if (testi.capacity() < da + n)
        testi.reserve(std::max(testi.capacity() * 2, da + n));
    testi.resize(da + n);
    char* p = testi.data() + da;
    char* q = p;
    for (size_t k = 0; k < utf8.size(); ++k) {
        const auto* c = reinterpret_cast<const uchar*>(utf8[k].constData());
        const qsizetype m = utf8[k].size();
        char* inizioTesto = q;
        for (qsizetype i = 0; i < m; ++i) {
            if (c[i] < 0x80) {
                *q++ = char(c[i]);
            } else if ((c[i] == 0xC2 || c[i] == 0xC3) && i + 1 < m && (c[i + 1] & 0xC0) == 0x80) {
                // U+0080 to U+00FF: the two bytes' eight bits
                *q++ = char(((c[i] & 0x03) << 6) | (c[i + 1] & 0x3F));
                ++i;
            } else {
                // Texts already decoded for this line are dropped too, so the caller can start
                // over with all five in `letti`.
                testi.truncate(da);
                return false;
            }
        }
        l[k] = qint32(q - inizioTesto);
    }
    // Gives back the bytes that two-byte sequences did not need: 0xC3 0xA8 becomes the single byte
    // 0xE8, leaving one spare.
    testi.truncate(da + (q - p));
    m_pronti = da;
    return true;
}

// Truncating is right only while the pending texts are the last thing in `testi`, so nothing may
// be appended between TestiLatin1 and this call.
void RigheInventario::AnnullaTesti()
{
    if (m_pronti >= 0)
        testi.truncate(m_pronti);
    m_pronti = -1;
    letti.clear();
}

void RigheInventario::Aggiungi(const QString& descrizione_, const QString& barcode_, qint16 idCategoria_,
                               const QString& categoria_, const QString& um_, const QString& codInterno_,
                               qint16 modificato_, double prezzoPubblico_, double prezzoAcquisto_,
                               double giacenzaReale_, double giacenzaStatistica_, qint64 giorno_,
                               qint32 ora_, qint32 id_, qint32 idTarvino_, qint32 idEliminato_)
{
    // The five texts are joined in the order of Campo, which the lengths passed below must follow,
    // as nothing separates one text from the next.
    letti.clear();
    for (const QString* t : {&descrizione_, &barcode_, &categoria_, &um_, &codInterno_})
        letti.append(*t);
    AggiungiDopoTesti({qint32(descrizione_.size()), qint32(barcode_.size()), qint32(categoria_.size()),
                       qint32(um_.size()), qint32(codInterno_.size())},
                      idCategoria_, modificato_, prezzoPubblico_, prezzoAcquisto_, giacenzaReale_,
                      giacenzaStatistica_, giorno_, ora_, id_, idTarvino_, idEliminato_);
}

void RigheInventario::AggiungiDopoTesti(const std::array<qint32, NumeroTesti>& l, qint16 idCategoria_,
                                        qint16 modificato_, double prezzoPubblico_, double prezzoAcquisto_,
                                        double giacenzaReale_, double giacenzaStatistica_, qint64 giorno_,
                                        qint32 ora_, qint32 id_, qint32 idTarvino_, qint32 idEliminato_)
{
    // Pending texts win over `letti`. Offset 0 is a valid start, hence the test against -1 by
    // sign.
    if (m_pronti >= 0) {
        inizio.append(m_pronti);
        m_pronti = -1;
    } else {
        inizio.append(Deposita(letti));
    }
    letti.clear();
    lunghezze.append(l);
    idCategoria.append(idCategoria_);
    modificato.append(modificato_);
    prezzoPubblico.append(prezzoPubblico_);
    prezzoAcquisto.append(prezzoAcquisto_);
    giacenzaReale.append(giacenzaReale_);
    giacenzaStatistica.append(giacenzaStatistica_);
    giorno.append(giorno_);
    ora.append(ora_);
    id.append(id_);
    idTarvino.append(idTarvino_);
    idEliminato.append(idEliminato_);
}

namespace {

// Length of a line's whole block. It counts characters, so it serves both buffers.
qsizetype Caratteri(const std::array<qint32, RigheInventario::NumeroTesti>& l)
{
    qsizetype n = 0;
    for (qint32 x : l)
        n += x;
    return n;
}

}   // namespace

// Overwrites line `r`, which must already exist in every column, and appends its texts. The old
// texts of `r` are not counted as dead here; Sostituisci does that beforehand.
void RigheInventario::Copia(qsizetype r, const RigheInventario& da, qsizetype rd)
{
    const auto& l = da.lunghezze[rd];
    const qsizetype n = Caratteri(l);
    const qsizetype i = da.inizio[rd];
    if (i >= 0) {
        inizio[r] = testi.size();
        testi.append(da.testi.constData() + i, n);
    } else {
        inizio[r] = ~testiLarghi.size();
        testiLarghi.append(QStringView(da.testiLarghi).mid(~i, n));
    }
    lunghezze[r] = l;
    idCategoria[r] = da.idCategoria[rd];
    modificato[r] = da.modificato[rd];
    prezzoPubblico[r] = da.prezzoPubblico[rd];
    prezzoAcquisto[r] = da.prezzoAcquisto[rd];
    giacenzaReale[r] = da.giacenzaReale[rd];
    giacenzaStatistica[r] = da.giacenzaStatistica[rd];
    giorno[r] = da.giorno[rd];
    ora[r] = da.ora[rd];
    id[r] = da.id[rd];
    idTarvino[r] = da.idTarvino[rd];
    idEliminato[r] = da.idEliminato[rd];
}

// `nuove` must be another object, because the columns are resized before its lines are read.
void RigheInventario::Sostituisci(qsizetype da, qsizetype n, const RigheInventario& nuove)
{
    const qsizetype k = nuove.size();
    // Counted before the columns change, while the old lengths and the sign that tells the buffer
    // are still there.
    for (qsizetype i = da; i < da + n; ++i)
        (inizio[i] >= 0 ? m_scarto : m_scartoLarghi) += Caratteri(lunghezze[i]);
    const auto adatta = [&](auto& v) {
        if (k < n)
            v.remove(da + k, n - k);
        else if (k > n)
            v.insert(da + n, k - n, typename std::decay_t<decltype(v)>::value_type{});
    };
    adatta(inizio);
    adatta(lunghezze);
    adatta(idCategoria);
    adatta(modificato);
    adatta(prezzoPubblico);
    adatta(prezzoAcquisto);
    adatta(giacenzaReale);
    adatta(giacenzaStatistica);
    adatta(giorno);
    adatta(ora);
    adatta(id);
    adatta(idTarvino);
    adatta(idEliminato);
    // new texts go at the end of their buffer; once one is half dead both are packed again
    for (qsizetype i = 0; i < k; ++i)
        Copia(da + i, nuove, i);
    // Both conditions keep packing rare: 100000 dead characters out of 180000 trigger it, out of
    // 300000 they do not.
    if ((m_scarto > 65536 && m_scarto > testi.size() / 2)
        || (m_scartoLarghi > 65536 && m_scartoLarghi > testiLarghi.size() / 2)) {
        QByteArray compatto;
        QString compattoLarghi;
        compatto.reserve(testi.size() - m_scarto);
        compattoLarghi.reserve(testiLarghi.size() - m_scartoLarghi);
        for (qsizetype r = 0; r < size(); ++r) {
            const qsizetype l = Caratteri(lunghezze[r]);
            const qsizetype i = inizio[r];
            if (i >= 0) {
                // The new start is the packed buffer's size before the append, so these two steps
                // cannot be swapped.
                inizio[r] = compatto.size();
                compatto.append(testi.constData() + i, l);
            } else {
                inizio[r] = ~compattoLarghi.size();
                compattoLarghi.append(QStringView(testiLarghi).mid(~i, l));
            }
        }
        testi = std::move(compatto);
        testiLarghi = std::move(compattoLarghi);
        m_scarto = m_scartoLarghi = 0;
    }
}

void RigheInventario::Accoda(RigheInventario&& altre)
{
    // With texts pending, the move would discard the buffer `m_pronti` points into, so the
    // appending path is taken even when there are no lines.
    if (size() == 0 && m_pronti < 0) {
        *this = std::move(altre);
        return;
    }
    // The old sizes are the shifts for the incoming offsets and must be taken before the appends.
    const qsizetype primo = size(), stretti = testi.size(), larghi = testiLarghi.size();
    testi.append(altre.testi);
    testiLarghi.append(altre.testiLarghi);
    inizio.append(altre.inizio);
    // A wide offset is decoded, shifted and encoded again: start 7 is kept as -8, and after 100
    // existing characters becomes ~107, that is -108.
    for (qsizetype r = primo; r < inizio.size(); ++r)
        inizio[r] = inizio[r] >= 0 ? inizio[r] + stretti : ~(~inizio[r] + larghi);
    lunghezze.append(altre.lunghezze);
    idCategoria.append(altre.idCategoria);
    modificato.append(altre.modificato);
    prezzoPubblico.append(altre.prezzoPubblico);
    prezzoAcquisto.append(altre.prezzoAcquisto);
    giacenzaReale.append(altre.giacenzaReale);
    giacenzaStatistica.append(altre.giacenzaStatistica);
    giorno.append(altre.giorno);
    ora.append(altre.ora);
    id.append(altre.id);
    idTarvino.append(altre.idTarvino);
    idEliminato.append(altre.idEliminato);
    // Dead characters come along with the appended buffers; packing waits for a later Sostituisci.
    m_scarto += altre.m_scarto;
    m_scartoLarghi += altre.m_scartoLarghi;
    altre.clear();
}

RigheInventario RigheInventario::Parte(qsizetype da, qsizetype n) const
{
    RigheInventario r;
    // Copia writes by index, so every column needs its full size first.
    r.inizio.resize(n);
    r.lunghezze.resize(n);
    r.idCategoria.resize(n);
    r.modificato.resize(n);
    for (auto* v : {&r.prezzoPubblico, &r.prezzoAcquisto, &r.giacenzaReale, &r.giacenzaStatistica})
        v->resize(n);
    r.giorno.resize(n);
    for (auto* v : {&r.ora, &r.id, &r.idTarvino, &r.idEliminato})
        v->resize(n);
    for (qsizetype i = 0; i < n; ++i)
        r.Copia(i, *this, da + i);
    return r;
}

void RigheInventario::OrdinaPerChiave()
{
    if (std::is_sorted(id.cbegin(), id.cend()))
        return;
    QVector<qsizetype> ordine(size());
    std::iota(ordine.begin(), ordine.end(), 0);
    // Sorting indices leaves the columns alone until each line is copied once to its final place;
    // being stable, it keeps lines with equal `id` in their present order.
    std::stable_sort(ordine.begin(), ordine.end(), [this](qsizetype a, qsizetype b) { return id[a] < id[b]; });
    RigheInventario o;
    o.Sostituisci(0, 0, *this);   // sizes the columns
    // The texts copied while sizing are in the old order. Copia appends them again in key order,
    // which leaves no dead characters.
    o.testi.clear();
    o.testiLarghi.clear();
    for (qsizetype i = 0; i < ordine.size(); ++i)
        o.Copia(i, *this, ordine[i]);
    *this = std::move(o);
}

// Adds up the lengths before `campo`: with 5, 13, 4, 2 and 6, TestoUM starts 22 characters into
// the block. The view points into the buffer and holds only until that buffer changes.
QAnyStringView RigheInventario::Testo(qsizetype riga, Campo campo) const
{
    const auto& l = lunghezze[riga];
    qsizetype da = 0;
    for (int i = 0; i < campo; ++i)
        da += l[size_t(i)];
    const qsizetype i = inizio[riga];
    if (i >= 0)
        return QLatin1String(testi.constData() + i + da, l[campo]);
    return QStringView(testiLarghi).mid(~i + da, l[campo]);
}

const uchar* BytesLatin1(QAnyStringView t)
{
    // An empty text may have a null data pointer; this address stands in for it, so that null
    // still means "not Latin-1".
    static const uchar vuoto = 0;
    return t.visit([](auto v) -> const uchar* {
        if constexpr (std::is_same_v<decltype(v), QLatin1String>)
            return v.isEmpty() ? &vuoto : reinterpret_cast<const uchar*>(v.data());
        else
            return nullptr;
    });
}

namespace {

// A text as UTF-16, in `spazio` when it is kept as Latin-1.
QStringView InUtf16(QAnyStringView t, QVarLengthArray<char16_t, 256>& spazio)
{
    // The result may point into `spazio`, which must outlive it. Null is taken to mean UTF-16, so
    // a UTF-8 view must not be passed.
    const uchar* c = BytesLatin1(t);
    if (!c)
        return QStringView(static_cast<const char16_t*>(t.data()), t.size());
    spazio.resize(t.size());
    // Latin-1 codes equal the first 256 of Unicode, so widening each byte is the whole conversion.
    for (qsizetype i = 0; i < t.size(); ++i)
        spazio[i] = c[i];
    return QStringView(spazio.constData(), spazio.size());
}

}   // namespace

int ConfrontaTesti(QAnyStringView a, QAnyStringView b)
{
    const uchar* x = BytesLatin1(a);
    const uchar* y = BytesLatin1(b);
    if (x && y) {
        // Qt compares character by character their case foldings, then the lengths
        static const auto piegati = [] {
            std::array<char16_t, 256> t{};
            // Entries are 16 bits wide because a folding can leave Latin-1: 0xB5 folds to 0x3BC.
            for (int c = 0; c < 256; ++c)
                t[size_t(c)] = char16_t(QChar::toCaseFolded(char32_t(c)));
            return t;
        }();
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i)
            if (const int d = int(piegati[x[i]]) - int(piegati[y[i]]))
                return d;
        // Reached when the shorter text is a prefix of the other, which then comes after it.
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1
                                                              : 1;
    }
    // At least one text is UTF-16, so both are compared in that form; up to 256 characters are
    // widened without a heap allocation.
    QVarLengthArray<char16_t, 256> sa, sb;
    return InUtf16(a, sa).compare(InUtf16(b, sb), Qt::CaseInsensitive);
}

bool ContieneTesto(QAnyStringView testo, QStringView parte)
{
    QVarLengthArray<char16_t, 256> s;
    return InUtf16(testo, s).contains(parte, Qt::CaseInsensitive);
}

QString TestoDataInventario(qint64 giorno, qint32 ora)
{
    QString t = QDate::fromJulianDay(giorno).toString(QStringLiteral("dd/MM/yyyy"));
    // 34200000 adds " 09:30:00"; a time of exactly midnight is 0 and shows the date alone.
    if (ora > 0)
        t += QLatin1Char(' ') + QTime::fromMSecsSinceStartOfDay(ora).toString(QStringLiteral("HH:mm:ss"));
    return t;
}
