/*
 * Runs the description search either as one statement or, on a large SQLite table, as several
 * rowid ranges read at once. Intervalli decides which by asking SQLite for its query plans; no
 * ranges means the plain statement. Otherwise Letture starts the helpers, the caller reads the
 * first range itself, and the helpers' rows are buffered and handed on in range order. How helpers
 * run is left to the class that implements AvviaParte, FermaParte and AttendiParte.
 */
#include "dati/descrizioni.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/interruzione.h"
#include "core/recordset.h"
#include "core/tabelle.h"

#include <QThread>

#include <algorithm>
#include <optional>

// Both are held to at least 1; Intervalli divides by the minimum, so 0 must not get through.
ScansioneInParti::ScansioneInParti(int parti, qint64 minimo) : m_parti(std::max(1, parti)), m_minimo(std::max<qint64>(1, minimo))
{
}

ScansioneInParti::~ScansioneInParti() = default;

int ScansioneInParti::Predefinite()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);   // the processors this process may use
}

namespace {

// Lets a buffered row go through the same callback as one read live. It refers to the list without
// copying it, so the list must outlive it, and only the columns stored in the list may be asked
// for.
class RigaCopiata : public RigaLetta {
public:
    explicit RigaCopiata(const QVariantList& v) : m_v(v) {}
    bool IsNull(int c) const override { return m_v[c].isNull(); }
    double Numero(int c) const override { return m_v[c].toDouble(); }
    qint64 Intero(int c) const override { return m_v[c].toLongLong(); }
    QString Testo(int c) const override { return m_v[c].toString(); }
    QDateTime DataOra(int c) const override { return m_v[c].toDateTime(); }
    QVariant Valore(int c) const override { return m_v[c]; }

private:
    const QVariantList& m_v;
};

// The lines of SQLite's plan for `sql`.
QStringList Piano(Connessione& conn, const QString& sql, const QVariantList& parametri)
{
    QStringList righe;
    // The fourth column of EXPLAIN QUERY PLAN holds the step's text.
    LeggiRighe(conn, QStringLiteral("EXPLAIN QUERY PLAN ") + sql, parametri,
               [&](const RigaLetta& r) { righe << r.Testo(3); });
    return righe;
}

// One line, "<passo> <tabella><resto>" ("SCAN TABLE x" before SQLite 3.36, "SCAN x" since).
bool Piano(const QStringList& piano, const QString& passo, const QString& tabella, const QString& resto)
{
    // A second line would mean another step, such as a sort or a subquery, and the ranges could no
    // longer be trusted to give the same order.
    if (piano.size() != 1)
        return false;
    for (const QString& t : {QString(), QStringLiteral("TABLE ")}) {
        const QString atteso = passo + QLatin1Char(' ') + t + tabella + resto;
        // With no rest the match is exact, so a scan that goes on with USING INDEX is refused: its
        // rows come in the index's order, not by rowid.
        if (resto.isEmpty() ? piano[0] == atteso : piano[0].startsWith(atteso))
            return true;
    }
    return false;
}

}   // namespace

std::vector<ScansioneInParti::Intervallo> ScansioneInParti::Intervalli(Connessione& conn, const QString& tabella,
                                                                       const QString& sql, const QString& sqlParte,
                                                                       const QVariantList& parametri)
{
    m_ultime = 1;
    std::vector<Intervallo> intervalli;
    if (m_parti < 2 || !conn.HandleSqlite())
        return intervalli;
    // These values stay when the table is empty, since min is then Null; the width becomes 0 and
    // no ranges are made.
    qint64 primo = 0, ultimo = -1;
    // each on its own: together in one SELECT, SQLite reads the whole table for them
    LeggiRighe(conn, QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(tabella), {},
               [&](const RigaLetta& r) {
                   if (!r.IsNull(0)) {
                       primo = r.Intero(0);
                       ultimo = r.Intero(1);
                   }
               });
    // Unsigned, because the distance between a very low negative rowid and a very high one does
    // not fit in a qint64.
    const quint64 ampiezza = ultimo >= primo ? quint64(ultimo) - quint64(primo) : 0;
    // With 4 parts and a minimum of 50000, a width of 120000 gives 2 parts. Rowids are measured,
    // not rows, so gaps make the parts uneven.
    const int n = int(std::min<quint64>(quint64(m_parti), ampiezza / quint64(m_minimo)));
    // In parts only when the plain statement is a scan of the table in rowid
    // order and so is each part in its range: then the parts' rows, one after
    // the other, are the plain statement's.
    if (n < 2 || !Piano(Piano(conn, sql, parametri), QStringLiteral("SCAN"), tabella, {})
        || !Piano(Piano(conn, sqlParte, QVariantList{primo, ultimo} + parametri), QStringLiteral("SEARCH"), tabella,
                  QStringLiteral(" USING INTEGER PRIMARY KEY ")))
        return intervalli;
    const quint64 passo = ampiezza / quint64(n);
    for (int i = 0; i < n; ++i) {
        // Rowids 1 to 200001 in 4 parts give a step of 50000: 1-50000, 50001-100000, 100001-150000
        // and 150001-200001. The last range ends at the highest rowid, so it takes what the
        // division leaves over.
        const qint64 a = qint64(quint64(primo) + passo * quint64(i));
        const qint64 b = i + 1 < n ? qint64(quint64(primo) + passo * quint64(i + 1)) - 1 : ultimo;
        intervalli.emplace_back(a, b);
    }
    m_ultime = n;
    return intervalli;
}

ScansioneInParti::Letture::Letture(ScansioneInParti& parti, const Connessione& conn, int n, const Interruzione* padre,
                                   const std::function<void(Connessione&, int, Interruzione&)>& lavoro)
    : m_parti(parti), m_lavoro(lavoro), m_n(n)
{
    const auto* f = &m_lavoro;   // lives until every part is over
    for (int i = 1; i < n; ++i)
        parti.AvviaParte(
            i, conn, [f, i](Connessione& c, Interruzione& fermo) { (*f)(c, i, fermo); }, padre);
}

ScansioneInParti::Letture::~Letture()
{
    // All parts are told to stop before the first wait, so they wind down together. Parts already
    // waited for by Attendi are stopped and waited for again, which the overrides must allow.
    // Errors returned here are dropped, as a destructor must not throw.
    for (int i = 1; i < m_n; ++i)
        m_parti.FermaParte(i);
    for (int i = 1; i < m_n; ++i)
        m_parti.AttendiParte(i);
}

void ScansioneInParti::Letture::Attendi(int i)
{
    if (const std::optional<Errore> e = m_parti.AttendiParte(i))
        throw *e;   // a read stopped says so, as the plain statement would
}

int LeggiDescrizioni(Connessione& conn, Tabella daTabella, const QString& modello, int limite,
                     const RigaCodice& riga, Interruzione* interruzione, ScansioneInParti* parti)
{
    const Dialetto& d = conn.dialetto();
    QVariantList parametri;
    const QString condizione = d.CondizioneLike(QStringLiteral("Descrizione"), modello, parametri);
    const QString tabella = NomeTabella(daTabella);
    conn.TestiDellaColonna(parametri, tabella, QStringLiteral("Descrizione"));
    const QString inizio = d.SelectLimitato(limite) + QStringLiteral(" IDProdotto, CodInterno, Descrizione FROM ")
        + tabella + QStringLiteral(" WHERE ");
    const QString sql = inizio + condizione + d.OrdinePerChiave(QStringLiteral("IDProdotto")) + d.CodaLimite(limite);
    int righe = 0;
    auto consegna = [&](const RigaLetta& r) {
        riga(r);
        ++righe;
    };

    // Each part keeps the full limit, because all the matches may lie in one range. It needs no
    // ordering clause: the search by rowid already gives that order.
    const QString sqlParte = inizio + ScansioneInParti::NellIntervallo(condizione) + d.CodaLimite(limite);
    const std::vector<ScansioneInParti::Intervallo> intervalli = parti ? parti->Intervalli(conn, tabella, sql, sqlParte, parametri) : std::vector<ScansioneInParti::Intervallo>();
    if (intervalli.empty()) {
        LeggiRighe(conn, sql, parametri, consegna, nullptr, interruzione);
        return righe;
    }

    // The first part here, the others on the helpers; each of those stops when
    // the search is stopped, or once the parts before it gave enough rows.
    const int n = int(intervalli.size());
    // Sized beforehand so that each helper fills only its own element, which is read after Attendi
    // for that part. Declared before the helpers' object, it is destroyed after their last write,
    // also when an exception leaves the function.
    std::vector<std::vector<QVariantList>> letture(static_cast<size_t>(n));
    ScansioneInParti::Letture aiuti(*parti, conn, n, interruzione, [&](Connessione& c, int i, Interruzione& fermo) {
        std::vector<QVariantList>& v = letture[size_t(i)];
        LeggiRighe(
            c, sqlParte, ScansioneInParti::Parametri(intervalli[size_t(i)], parametri),
            [&v](const RigaLetta& r) { v.push_back({r.Valore(0), r.Valore(1), r.Valore(2)}); }, nullptr,
            &fermo);
    });
    LeggiRighe(conn, sqlParte, ScansioneInParti::Parametri(intervalli[0], parametri), consegna,
               nullptr, interruzione);
    // With a limit of 50, 30 rows from the first part and 40 from the second, 20 of the second are
    // handed on and the third is never waited for here; leaving the function stops it.
    for (int i = 1; i < n && righe < limite; ++i) {
        aiuti.Attendi(i);
        for (const QVariantList& v : letture[size_t(i)]) {
            if (righe >= limite)
                break;
            consegna(RigaCopiata(v));
        }
    }
    return righe;
}
