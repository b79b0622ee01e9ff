#include "dati/elenco.h"

#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/interruzione.h"
#include "core/recordset.h"
#include "core/tabelle.h"
#include "dati/descrizioni.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <optional>

namespace {


// A piece ends when a tenth of a second has gone by since the last one (the
// clock is read once every so many rows): the window takes a few big pieces,
// and has painted its first screen before the second comes.
constexpr qint64 IntervalloMs = 100;
constexpr qsizetype OgniQuanteRighe = 1024;

// A piece ends when its room is used, so it never grows by a copy that leaves
// the old one's memory behind; the next one is made at once, twice its size.
BloccoRisultati PrimoPezzo()
{
    BloccoRisultati b;
    b.Riserva(OgniQuanteRighe, 64 * OgniQuanteRighe);
    return b;
}

/// No more room in `b` for a row of `byte` bytes of text.
bool Finito(const BloccoRisultati& b, qsizetype byte)
{
    return b.Righe() > 0 && (b.Pieno() || !b.Entra(byte));
}

/// The piece after `finito`, whose room not used is given back.
BloccoRisultati Seguente(BloccoRisultati& finito)
{
    BloccoRisultati b;
    b.Riserva(2 * finito.Righe(), 2 * finito.Byte());
    finito.Stringi();
    return b;
}

// Rows kept in such pieces, for a part read on a helper.
class Pezzi {
public:
    void Accoda(const RigaLetta& riga)
    {
        const QByteArray codice = riga.Utf8(1), descrizione = riga.Utf8(2);
        if (Finito(m_pezzo, codice.size() + descrizione.size())) {
            BloccoRisultati b = Seguente(m_pezzo);
            m_finiti.push_back(std::move(m_pezzo));
            m_pezzo = std::move(b);
        }
        m_pezzo.Accoda(codice, descrizione, riga.Intero(0), Tabella::Prodotti);
    }
    /// The pieces, the last one included.
    std::vector<BloccoRisultati> Finiti()
    {
        if (m_pezzo.Righe() > 0) {
            m_pezzo.Stringi();
            m_finiti.push_back(std::move(m_pezzo));
        }
        return std::move(m_finiti);
    }

private:
    BloccoRisultati m_pezzo = PrimoPezzo();
    std::vector<BloccoRisultati> m_finiti;
};

}   // namespace

void LeggiElenco(Connessione& conn, const QString& sql, const QVariantList& parametri,
                 const std::vector<qint64>& mostrati, int primaConsegna,
                 const std::function<void(PezzoElenco&&)>& consegna, Interruzione* interruzione,
                 ScansioneInParti* parti)
{
    // A scan of the whole table on SQLite is read in rowid ranges at once, the
    // first here and handed on as it comes, the others kept in pieces on the
    // helpers and handed on after it, in the ranges' order. Only with nothing
    // on screen: the rows shown are compared with the first ones read.
    static const QRegularExpression forma(QStringLiteral("^(SELECT [^;]+ FROM (\\w+) WHERE )([^;]+)$"));
    std::vector<ScansioneInParti::Intervallo> intervalli;
    QString sqlParte;
    if (parti && mostrati.empty() && conn.HandleSqlite()) {
        const QRegularExpressionMatch m = forma.match(sql);
        if (m.hasMatch()) {
            sqlParte = m.captured(1) + ScansioneInParti::NellIntervallo(m.captured(3));
            try {
                intervalli = parti->Intervalli(conn, m.captured(2), sql, sqlParte, parametri);
            } catch (const Errore&) {   // a statement that cannot be split so: the plain one
                intervalli.clear();
            }
        }
    }
    const int n = int(intervalli.size());
    std::vector<std::vector<BloccoRisultati>> altre(size_t(std::max(0, n)));
    std::optional<ScansioneInParti::Letture> aiuti;
    if (n > 1)
        aiuti.emplace(*parti, conn, n, interruzione, [&](Connessione& c, int i, Interruzione& fermo) {
            Pezzi pezzi;
            LeggiRigheTesti(
                c, sqlParte, ScansioneInParti::Parametri(intervalli[size_t(i)], parametri),
                [&pezzi](const RigaLetta& riga) { pezzi.Accoda(riga); }, &fermo);
            altre[size_t(i)] = pezzi.Finiti();
        });

    size_t letti = 0;
    bool uguali = true;
    BloccoRisultati primi;   // kept until they prove to be the ones shown
    PezzoElenco pezzo;
    qsizetype prima = primaConsegna;
    QElapsedTimer orologio;
    orologio.start();
    auto consegnaPezzo = [&] {
        // a piece ended by the clock holds room it will not use
        BloccoRisultati seguente = Seguente(pezzo.blocco);
        consegna(std::move(pezzo));
        pezzo = PezzoElenco();
        pezzo.blocco = std::move(seguente);
        prima = 0;
        orologio.restart();
    };
    pezzo.blocco = PrimoPezzo();
    LeggiRigheTesti(
        conn, n > 1 ? sqlParte : sql,
        n > 1 ? ScansioneInParti::Parametri(intervalli[0], parametri) : parametri,
        [&](const RigaLetta& riga) {
            const qint64 id = riga.Intero(0);
            if (letti < mostrati.size()) {
                uguali = uguali && id == mostrati[letti];
                primi.Accoda(riga.Utf8(1), riga.Utf8(2), id, Tabella::Prodotti);
                if (++letti == mostrati.size() && !uguali) {
                    pezzo.daCapo = true;
                    pezzo.blocco = std::move(primi);
                }
                return;
            }
            ++letti;
            const QByteArray codice = riga.Utf8(1), descrizione = riga.Utf8(2);
            if (prima == 0 && Finito(pezzo.blocco, codice.size() + descrizione.size()))
                consegnaPezzo();
            pezzo.blocco.Accoda(codice, descrizione, id, Tabella::Prodotti);
            const qsizetype righe = pezzo.blocco.Righe();
            if (prima > 0 ? righe >= prima
                          : pezzo.blocco.Pieno() || (righe % OgniQuanteRighe == 0 && orologio.elapsed() >= IntervalloMs))
                consegnaPezzo();
        },
        interruzione);
    if (letti < mostrati.size()) {   // fewer rows than were shown: the list anew
        pezzo.daCapo = true;
        pezzo.blocco = std::move(primi);
    }
    // The piece in hand goes before a helper is waited for: the first screen
    // never waits for a later range.
    auto passa = [&] {
        if (interruzione && interruzione->Interrotta())   // overtaken: as the plain read would stop
            throw Errore(NumeroErrore::Interrotta, QStringLiteral("Operazione annullata."));
        if (pezzo.blocco.Righe() > 0) {
            pezzo.blocco.Stringi();
            consegna(std::move(pezzo));
            pezzo = PezzoElenco();
        }
    };
    for (int i = 1; i < n; ++i) {
        passa();
        aiuti->Attendi(i);
        for (BloccoRisultati& b : altre[size_t(i)]) {
            passa();
            pezzo.blocco = std::move(b);
        }
    }
    pezzo.fine = true;
    pezzo.blocco.Stringi();
    consegna(std::move(pezzo));
}
