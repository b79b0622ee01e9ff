#include "core/dialetto.h"

#include "core/sqlite_like.h"

#include <vector>

QString Dialetto::SelectLimitato(int righe) const
{
    if (m_tipo == Tipo::SqlServer)
        return QStringLiteral("SELECT TOP %1").arg(righe);
    return QStringLiteral("SELECT");
}

QString Dialetto::CodaLimite(int righe) const
{
    if (m_tipo == Tipo::SqlServer)
        return {};
    return QStringLiteral(" LIMIT %1").arg(righe);
}

QString Dialetto::BloccoLettura() const
{
    return m_tipo == Tipo::SqlServer ? QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") : QString();
}

QString Dialetto::InizioTransazione() const { return QStringLiteral("BEGIN IMMEDIATE"); }

QString Dialetto::CodaChiave(const QString& colonna) const
{
    // In the same batch, so in the same scope: a trigger's own insert changes
    // @@IDENTITY, never SCOPE_IDENTITY(). (OUTPUT without INTO is refused on a
    // table with a trigger.)
    return m_tipo == Tipo::SqlServer ? QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS bigint)")
                                     : QStringLiteral(" RETURNING ") + colonna;
}

QString Dialetto::OrdinePerChiave(const QString& colonna) const
{
    return m_tipo == Tipo::SqlServer ? QStringLiteral(" ORDER BY ") + colonna : QString();
}

namespace {

// The NOCASE collation of SQLite folds A-Z only: the bounds are written in
// its folded form, so they order exactly as the index does.
QString MinuscoleAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(char16_t(c.unicode() + 32));
    return r;
}

// The forms of a character that our LIKE takes as equal: itself and, for a
// letter Windows-1252 has in both cases, the other case.
std::vector<char16_t> Forme(char16_t c)
{
    const char32_t basso = PiegaLike(c);
    std::vector<char16_t> forme{c};
    if (basso != c) {
        forme.push_back(char16_t(basso));
        return forme;
    }
    for (const char32_t alto : {char32_t(c - 32), char32_t(0x160), char32_t(0x152), char32_t(0x17D),
                                char32_t(0x178)})
        if (alto != c && alto < 0x10000 && PiegaLike(alto) == basso)
            forme.push_back(char16_t(alto));
    return forme;
}

// At most this many ranges for one pattern (three accented capitals).
constexpr size_t MassimoVarianti = 8;

}   // namespace

QString Dialetto::CondizioneLike(const QString& colonna, const QString& modello,
                                 QVariantList& parametri) const
{
    const QString like = colonna + QStringLiteral(" LIKE ?");

    // The literal part in front of the first wildcard, and whether a wildcard
    // is there at all.
    qsizetype fine = 0;
    while (fine < modello.size()) {
        const QChar c = modello.at(fine);
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            break;
        ++fine;
    }
    const bool senzaJolly = fine == modello.size();

    if (m_tipo == Tipo::SqlServer) {
        // SQL Server seeks its index for a LIKE by itself; a server that makes
        // the LIKE a case-blind pattern match (Babelfish) reads the whole table.
        // An equality or a range in front, in the column's own collation, is
        // searched on the index by both; the LIKE stays the exact filter.
        // Without a wildcard the equality is the whole condition: a LIKE on
        // nvarchar counts the trailing blanks of a stored '8001234567897 ',
        // which the equality (and a scanner) ignores.
        if (senzaJolly && fine > 0) {
            parametri << modello;
            return colonna + QStringLiteral(" = ?");
        }
        // The upper end raises the prefix's last digit below 9 and drops what
        // follows: no collation joins a digit to a neighbour (as Czech "ch" or
        // Danish "aa" join letters), so every text that begins with the prefix
        // sorts below it. A prefix without such a digit keeps the plain LIKE.
        qsizetype cifra = fine - 1;
        while (cifra >= 0
               && !(modello.at(cifra) >= QLatin1Char('0') && modello.at(cifra) <= QLatin1Char('8')))
            --cifra;
        if (cifra < 0) {
            parametri << modello;
            return like;
        }
        parametri << modello.left(fine)
                  << modello.left(cifra) + QChar(char16_t(modello.at(cifra).unicode() + 1)) << modello;
        return QStringLiteral("(%1 >= ? AND %1 < ? AND %2)").arg(colonna, like);
    }

    // The literal in every case form that NOCASE orders apart (it folds A-Z
    // only, our LIKE the whole of Windows-1252): "È" is searched as "È" and
    // "è", each a range of the index. Past a few accented letters, or at a
    // character the bounds cannot be raised past, the prefix stops there.
    std::vector<QString> varianti{QString()};
    qsizetype usato = 0;
    for (; usato < fine; ++usato) {
        const char16_t c = modello.at(usato).unicode();
        if (c >= 0xD7FF)
            break;
        if (c < 0x80) {
            const QString a = MinuscoleAscii(QString(QChar(c)));
            for (QString& v : varianti)
                v += a;
            continue;
        }
        const std::vector<char16_t> forme = Forme(c);
        if (varianti.size() * forme.size() > MassimoVarianti)
            break;
        std::vector<QString> nuove;
        for (const QString& v : varianti)
            for (const char16_t f : forme)
                nuove.push_back(v + QChar(f));
        varianti = std::move(nuove);
    }

    const QString nocase = colonna + QStringLiteral(" COLLATE NOCASE");
    if (usato == 0) {
        parametri << modello;
        return like;
    }
    if (senzaJolly && usato == fine) {
        if (varianti.size() == 1) {
            parametri << modello << modello;
            return QStringLiteral("(%1 = ? AND %2)").arg(nocase, like);
        }
        QStringList segnaposto;
        for (const QString& v : varianti) {
            parametri << v;
            segnaposto << QStringLiteral("?");
        }
        parametri << modello;
        return QStringLiteral("(%1 IN (%2) AND %3)")
            .arg(nocase, segnaposto.join(QStringLiteral(", ")), like);
    }

    QStringList intervalli;
    for (const QString& basso : varianti) {
        QString alto = basso;
        // The first text past every one that starts with the prefix. DEL (0x7F)
        // cannot be raised within ASCII: drop it and raise the one before.
        while (!alto.isEmpty() && alto.back().unicode() == 0x7F)
            alto.chop(1);
        if (alto.isEmpty()) {
            parametri << basso;
            intervalli << QStringLiteral("%1 >= ?").arg(nocase);
            continue;
        }
        alto.back() = QChar(char16_t(alto.back().unicode() + 1));
        parametri << basso << alto;
        intervalli << QStringLiteral("%1 >= ? AND %1 < ?").arg(nocase);
    }
    parametri << modello;
    if (intervalli.size() == 1)
        return QStringLiteral("(%1 AND %2)").arg(intervalli.front(), like);
    for (QString& i : intervalli)
        i = QLatin1Char('(') + i + QLatin1Char(')');
    return QStringLiteral("((%1) AND %2)").arg(intervalli.join(QStringLiteral(" OR ")), like);
}
