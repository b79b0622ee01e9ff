/*
 * Turns rows of InventarioReale into lines of the in-memory list and adds up their value on the
 * way. Leggi chooses between one statement over the whole table and several key ranges read at
 * once; either way LeggiQuery runs the statement, finds the columns once and hands each row to
 * AggiungiRiga. That tries a strict reading first and, on an Errore, a tolerant one that marks the
 * description instead of stopping the list. A failed strict attempt must leave neither texts nor
 * totals behind, because the tolerant one then writes the same row again.
 */
#include "dati/lista_inventario.h"

#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "dati/colonne_inventario.h"
#include "dati/descrizioni.h"
#include "dati/righe_inventario.h"

#include <QDate>
#include <QScopeGuard>

#include <array>
#include <limits>

// Reading InventarioReale into the counted list's lines.

namespace {

bool Cifra(char c) { return c >= '0' && c <= '9'; }

// Reads exactly n digits starting at da. The length is tested first, so a caller may ask for a
// field that runs past the end and simply gets false; valore is complete only on true.
bool Cifre(QByteArrayView t, qsizetype da, qsizetype n, int& valore)
{
    if (da + n > t.size())
        return false;
    valore = 0;
    for (qsizetype i = da; i < da + n; ++i) {
        if (!Cifra(t[i]))
            return false;
        valore = valore * 10 + (t[i] - '0');
    }
    return true;
}

// "yyyy-MM-dd", optionally followed by " HH:mm:ss" or "THH:mm:ss[.zzz]": the
// form both databases hand over. Anything else goes the slow way.
bool DataVeloce(QByteArrayView t, qint64& giorno, qint32& ora)
{
    int a, m, g;
    // The length test has to come first: it is what allows t[4] and t[7] to be read.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-' || !Cifre(t, 0, 4, a) || !Cifre(t, 5, 2, m)
        || !Cifre(t, 8, 2, g))
        return false;
    // Digits alone do not make a date: 2023-02-30 passes the tests above and is refused here.
    const QDate d(a, m, g);
    if (!d.isValid())
        return false;
    giorno = d.toJulianDay();
    ora = 0;
    if (t.size() == 10)
        return true;
    int hh, mm, ss = 0, ms = 0;
    // At least one character follows the date at this point. Hours and minutes are required,
    // seconds are not: "2024-03-05 14:30" is accepted, "2024-03-05 14" goes the slow way.
    if ((t[10] != ' ' && t[10] != 'T') || !Cifre(t, 11, 2, hh) || t.size() < 16 || t[13] != ':'
        || !Cifre(t, 14, 2, mm))
        return false;
    qsizetype i = 16;
    if (i < t.size() && t[i] == ':') {
        if (!Cifre(t, 17, 2, ss))
            return false;
        i = 19;
        if (i < t.size() && t[i] == '.') {
            qsizetype j = i + 1;
            int cifre = 0;
            while (j < t.size() && Cifra(t[j])) {
                // Digits past the third are skipped, not rounded: .1239 gives 123 ms.
                if (cifre < 3) {
                    ms = ms * 10 + (t[j] - '0');
                    ++cifre;
                }
                ++j;
            }
            // Scales a short fraction up to milliseconds: .5 leaves ms at 5 with one digit read,
            // so it is multiplied by ten twice and becomes 500.
            while (cifre++ < 3)
                ms *= 10;
            i = j;
        }
    }
    if (i != t.size())
        return false;
    const QTime o(hh, mm, ss, ms);
    if (!o.isValid())
        return false;
    ora = o.msecsSinceStartOfDay();
    return true;
}

}   // namespace

namespace ListaInventario {

void LeggiDataLenta(const RigaLetta& r, int colonna, qint64& giorno, qint32& ora);

void LeggiData(const RigaLetta& r, int colonna, qint64& giorno, qint32& ora)
{
    if (!DataVeloce(r.Utf8(colonna), giorno, ora))
        LeggiDataLenta(r, colonna, giorno, ora);
}

void LeggiDataLenta(const RigaLetta& r, int colonna, qint64& giorno, qint32& ora)
{
    const QDateTime d = r.DataOra(colonna);
    if (!d.isValid())
        throw Errore(NumeroErrore::Conversione, QStringLiteral("Tipo non corrispondente"));
    giorno = d.date().toJulianDay();
    ora = d.time().msecsSinceStartOfDay();
}

qint64 LeggiIntero(const RigaLetta& r, int colonna, qint64 minimo, qint64 massimo)
{
    const qint64 v = r.Intero(colonna);
    // Both bounds are allowed values. Callers here narrow the result with a cast, so this test
    // keeps 40000 from wrapping to -25536 in a 16-bit column.
    if (v < minimo || v > massimo)
        throw Errore(NumeroErrore::Overflow, QStringLiteral("Overflow"));
    return v;
}

int TrovaColonna(const QStringList& nomi, const QString& nome)
{
    for (int k = 0; k < nomi.size(); ++k)
        if (nomi[k].compare(nome, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

Posizioni TrovaColonne(const QStringList& nomi)
{
    Posizioni c(InventarioReale::NumeroColonne, -1);
    for (size_t i = 0; i < InventarioReale::Colonne.size(); ++i) {
        const InventarioReale::Colonna& colonna = InventarioReale::Colonne[i];
        // Columns outside the list keep -1 and are passed over by the Null tests; a listed column
        // cannot stay at -1, because a missing one throws.
        if (!colonna.lista)
            continue;
        const QString nome = QString::fromLatin1(colonna.nome);
        c[qsizetype(i)] = TrovaColonna(nomi, nome);
        if (c[qsizetype(i)] < 0)
            throw Errore(3265,
                         QStringLiteral("Impossibile trovare l'elemento \"%1\" nell'insieme "
                                        "corrispondente al nome o al numero richiesto.")
                             .arg(nome));
    }
    return c;
}

namespace {

// Strict reading of one row, in an order that matters: texts into the buffer, then the reads that
// can still throw, then the finished line and the totals.
void AggiungiRigaLetta(const RigaLetta& r, const Posizioni& c, RigheInventario& righe, Totali* t)
{
    using namespace InventarioReale;
    constexpr qint64 min16 = std::numeric_limits<qint16>::min(), max16 = std::numeric_limits<qint16>::max();
    constexpr qint64 min32 = std::numeric_limits<qint32>::min(), max32 = std::numeric_limits<qint32>::max();
    for (int i : c)
        if (i >= 0 && r.IsNull(i))
            throw Errore(NumeroErrore::UsoNonValido, QStringLiteral("Utilizzo non valido di Null"));
    const auto intero16 = [&](Indice i) { return qint16(LeggiIntero(r, c[i], min16, max16)); };
    const auto intero32 = [&](Indice i) { return qint32(LeggiIntero(r, c[i], min32, max32)); };
    // The texts of nearly every line are Latin-1: decoded from their UTF-8
    // straight into the lines' buffer (from SQLite without a copy in
    // between); any other line's through the reading buffer as before. A
    // failure leaves both as they were.
    auto annulla = qScopeGuard([&] { righe.AnnullaTesti(); });
    std::array<qint32, RigheInventario::NumeroTesti> l;
    // Both ways of reading the texts below follow this order, and so do the lengths in l; changing
    // it would assign texts to the wrong fields.
    const std::array<Indice, RigheInventario::NumeroTesti> campi{DescProdotto, Barcode, Categoria, UM, CodInterno};
    std::array<QByteArray, RigheInventario::NumeroTesti> utf8;
    for (size_t k = 0; k < campi.size(); ++k)
        utf8[k] = r.Utf8(c[campi[k]]);
    if (!righe.TestiLatin1(utf8, l)) {
        QString& testi = righe.letti;
        testi.clear();
        for (size_t k = 0; k < campi.size(); ++k) {
            const qsizetype da = testi.size();
            r.AggiungiTesto(c[campi[k]], testi);
            // The length is what this text added: if testi grows from 12 to 20 characters, l[k] is
            // 8.
            l[k] = qint32(testi.size() - da);
        }
    }
    qint64 giorno;
    qint32 ora;
    const QByteArray data = r.Utf8(c[DataModifica]);
    if (!DataVeloce(data, giorno, ora))
        LeggiDataLenta(r, c[DataModifica], giorno, ora);
    const double prezzoAcquisto = r.Numero(c[PrezzoAcquisto]);
    const double giacenzaReale = r.Numero(c[GiacenzaReale]);
    const double giacenzaStatistica = r.Numero(c[GiacenzaStatistica]);
    const qint16 idCategoria = intero16(IDCategoria), modificato = intero16(Modificato);
    const qint32 id = intero32(IDInventarioReale), idTarvino = intero32(IDProdottoTarvino),
                 idEliminato = intero32(IDProdottoEliminato);
    // PrezzoPubblico is read as an argument, so it too is evaluated before the call: no column
    // read can fail once the line is being added.
    righe.AggiungiDopoTesti(l, idCategoria, modificato, r.Numero(c[PrezzoPubblico]), prezzoAcquisto, giacenzaReale,
                            giacenzaStatistica, giorno, ora, id, idTarvino, idEliminato);
    annulla.dismiss();
    // Totals come last, so a row that failed above has added nothing and the tolerant reading does
    // not count it twice.
    if (t) {
        t->statistico += prezzoAcquisto * giacenzaStatistica;
        t->reale += prezzoAcquisto * giacenzaReale;
    }
}

// A row another program wrote that the list cannot hold as it is (a Null, a
// date that is not one, a number out of its type): listed all the same,
// marked in its description, what cannot be read as empty or 0, so that one
// row does not stop the list, the totals or the stations. Only its key must
// be readable.
void AggiungiRigaIlleggibile(const RigaLetta& r, const Posizioni& c, RigheInventario& righe, Totali* t,
                             const Errore& causa)
{
    using namespace InventarioReale;
    // The reason starts as the error's own words; if a looked-up column is Null, the first such
    // one in table order replaces them with its name.
    QString motivo = causa.Descrizione();
    for (size_t i = 0; i < Colonne.size(); ++i)
        if (c[qsizetype(i)] >= 0 && r.IsNull(c[qsizetype(i)])) {
            motivo = QString::fromLatin1(Colonne[i].nome) + QStringLiteral(" vuoto");
            break;
        }
    // The key is read outside any try: one below 1 or above 2147483647 throws on through
    // AggiungiRiga before a line is added.
    const qint32 id = qint32(LeggiIntero(r, c[IDInventarioReale], 1, std::numeric_limits<qint32>::max()));
    const auto testo = [&](Indice i) { return r.IsNull(c[i]) ? QString() : r.Testo(c[i]); };
    const auto numero = [&](Indice i) {
        try {
            return r.IsNull(c[i]) ? 0.0 : r.Numero(c[i]);
        } catch (const Errore&) {
            return 0.0;
        }
    };
    // A value out of range becomes 0, not the nearest bound. The cast in the catch is needed
    // because both returns must have the same type for the lambda's to be deduced.
    const auto intero = [&](Indice i, qint64 minimo, qint64 massimo) {
        try {
            return r.IsNull(c[i]) ? 0 : LeggiIntero(r, c[i], minimo, massimo);
        } catch (const Errore&) {
            return qint64(0);
        }
    };
    // A Null date keeps these starting values, 30 December 1899 at midnight.
    qint64 giorno = QDate(1899, 12, 30).toJulianDay();
    qint32 ora = 0;
    try {
        if (!r.IsNull(c[DataModifica]))
            LeggiData(r, c[DataModifica], giorno, ora);
    } catch (const Errore&) {
    }
    constexpr qint64 min16 = std::numeric_limits<qint16>::min(), max16 = std::numeric_limits<qint16>::max();
    constexpr qint64 min32 = std::numeric_limits<qint32>::min(), max32 = std::numeric_limits<qint32>::max();
    // Held in variables because the line and the totals both use them: a price that cannot be read
    // is listed as 0 and adds 0 to the sums.
    const double prezzoAcquisto = numero(PrezzoAcquisto), giacenzaReale = numero(GiacenzaReale),
                 giacenzaStatistica = numero(GiacenzaStatistica);
    righe.Aggiungi(RigaIlleggibile::Segno + motivo + QStringLiteral("] ") + testo(DescProdotto), testo(Barcode),
                   qint16(intero(IDCategoria, min16, max16)), testo(Categoria), testo(UM), testo(CodInterno),
                   qint16(intero(Modificato, min16, max16)), numero(PrezzoPubblico), prezzoAcquisto, giacenzaReale,
                   giacenzaStatistica, giorno, ora, id, qint32(intero(IDProdottoTarvino, min32, max32)),
                   qint32(intero(IDProdottoEliminato, min32, max32)));
    if (t) {
        t->statistico += prezzoAcquisto * giacenzaStatistica;
        t->reale += prezzoAcquisto * giacenzaReale;
        t->illeggibili.append(id);
    }
}

}   // namespace

// The bracket stays open: each row adds its reason and "] ", as in "[RIGA ILLEGGIBILE: Barcode
// vuoto] " before the description.
const QString RigaIlleggibile::Segno = QStringLiteral("[RIGA ILLEGGIBILE: ");

void AggiungiRiga(const RigaLetta& r, const Posizioni& c, RigheInventario& righe, Totali* t)
{
    try {
        AggiungiRigaLetta(r, c, righe, t);
    } catch (const Errore& e) {
        AggiungiRigaIlleggibile(r, c, righe, t, e);
    }
}

Totali LeggiQuery(Connessione& conn, const QString& sql, const QVariantList& parametri, RigheInventario& righe)
{
    Totali t;
    QStringList nomi;
    Posizioni c;
    LeggiRigheABlocchi(
        conn, sql, parametri,
        [&](const RigaLetta& r) {
            // An empty c means the columns have not been looked up yet. The lookup waits for the
            // first row, so nomi must be filled by then, and a query without rows does not report
            // a missing column.
            if (c.isEmpty())
                c = TrovaColonne(nomi);
            AggiungiRiga(r, c, righe, &t);
        },
        &nomi);
    return t;
}

Totali Leggi(Connessione& conn, RigheInventario& righe, ScansioneInParti* parti)
{
    const QString sql = QStringLiteral("SELECT * FROM   InventarioReale ORDER BY IDInventarioReale");
    const QString sqlParte = QStringLiteral("SELECT * FROM InventarioReale WHERE ")
        + ScansioneInParti::NellIntervallo(QStringLiteral("1 = 1")) + QStringLiteral(" ORDER BY IDInventarioReale");
    const std::vector<ScansioneInParti::Intervallo> intervalli =
        parti ? parti->Intervalli(conn, QStringLiteral("InventarioReale"), sql, sqlParte, {})
              : std::vector<ScansioneInParti::Intervallo>();
    if (intervalli.size() < 2)
        return LeggiQuery(conn, sql, {}, righe);
    // The first range here, the others on the helpers meanwhile; then one
    // after the other, as the plain statement gives them.
    const int n = int(intervalli.size());
    // One slot per range, so each reading writes to its own element. They are declared before
    // aiuti because its callback refers to them, and so they outlive it when the inner block is
    // left by an exception.
    std::vector<RigheInventario> pezzi(intervalli.size());
    std::vector<Totali> totali(intervalli.size());
    {
        ScansioneInParti::Letture aiuti(*parti, conn, n, nullptr, [&](Connessione& c, int i, Interruzione&) {
            totali[size_t(i)] = LeggiQuery(c, sqlParte, ScansioneInParti::Parametri(intervalli[size_t(i)], {}),
                                           pezzi[size_t(i)]);
        });
        totali[0] = LeggiQuery(conn, sqlParte, ScansioneInParti::Parametri(intervalli[0], {}), righe);
        // Waiting in index order keeps the lines in key order, whichever range finishes first.
        for (int i = 1; i < n; ++i) {
            try {
                aiuti.Attendi(i);
            } catch (const Errore&) {
                // Later ranges are not appended, so the rows kept have no gap before the point of
                // failure.
                righe.Accoda(std::move(pezzi[size_t(i)]));   // the rows read before the failure
                throw;
            }
            righe.Accoda(std::move(pezzi[size_t(i)]));
        }
    }
    // the sums in line order, as the plain statement makes them
    Totali t;
    // Adding the ranges' own sums could change the last digits, since floating-point addition
    // depends on grouping: (0.1 + 0.2) + 0.3 differs from 0.1 + (0.2 + 0.3). The loop covers all
    // of righe, including any lines already there on entry.
    for (qsizetype i = 0; i < righe.size(); ++i) {
        t.statistico += righe.prezzoAcquisto[i] * righe.giacenzaStatistica[i];
        t.reale += righe.prezzoAcquisto[i] * righe.giacenzaReale[i];
    }
    for (const Totali& x : totali)
        t.illeggibili += x.illeggibili;
    return t;
}

}   // namespace ListaInventario
