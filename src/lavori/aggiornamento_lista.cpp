#include "lavori/aggiornamento_lista.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "core/recordset.h"
#include "dati/lista_inventario.h"

#include <QPointer>
#include <QThread>

#include <algorithm>
#include <limits>

#include <cmath>
#include <map>

namespace {

// Wide ranges first: a hundred thousand rows make 25 of them; inside one that
// differs, narrow ones, so that a save moves some sixty rows at most.
constexpr qint64 Largo = 4096;
constexpr qint64 Stretto = 64;
// Above this many wide ranges that differ, they are read whole.
constexpr int MassimoRaffinati = 8;

struct Aggregato {
    qint64 righe = 0;
    qint64 chiavi = 0;
    double somma = 0;
    double pesata = 0;     // GiacenzaReale × (key mod 61): two changes that cancel out still show
    double assoluta = 0;   // for the rounding allowance
};
using Aggregati = std::map<qint64, Aggregato>;

// Keys whose integer quotient by `larghezza` is `b` (the quotient truncates on both databases).
std::pair<qint64, qint64> Intervallo(qint64 b, qint64 larghezza)
{
    if (b > 0)
        return {b * larghezza, (b + 1) * larghezza};
    if (b < 0)
        return {(b - 1) * larghezza + 1, b * larghezza + 1};
    return {-larghezza + 1, larghezza};
}

Aggregati DelModello(const IstantaneaLista& l, qint64 larghezza, qint64 da, qint64 a)
{
    // The list is in key order but for lines appended out of it: a range's
    // lines come in a run, summed before its entry is looked up.
    Aggregati m;
    const qint32* id = l.id.constData();
    const double* giacenza = l.giacenzaReale.constData();
    Aggregato x;
    qint64 corrente = 0;
    bool aperto = false;
    const auto chiudi = [&] {
        if (!aperto)
            return;
        Aggregato& y = m[corrente];
        y.righe += x.righe;
        y.chiavi += x.chiavi;
        y.somma += x.somma;
        y.pesata += x.pesata;
        y.assoluta += x.assoluta;
        x = Aggregato();
    };
    for (qsizetype i = 0, n = l.id.size(); i < n; ++i) {
        const qint64 k = id[i];
        if (k < da || k >= a)
            continue;
        const qint64 b = k / larghezza;
        if (!aperto || b != corrente) {
            chiudi();
            corrente = b;
            aperto = true;
        }
        const double g = giacenza[i];
        ++x.righe;
        x.chiavi += k;
        x.somma += g;
        x.pesata += g * double(k % 61);
        x.assoluta += std::fabs(g);
    }
    chiudi();
    return m;
}

Aggregati DelDatabase(Connessione& conn, qint64 larghezza, const std::pair<qint64, qint64>* intervallo)
{
    // CAST: a sum of int keys overflows int on SQL Server
    const QString gruppo = QStringLiteral("IDInventarioReale / %1").arg(larghezza);
    QString sql = QStringLiteral("SELECT ") + gruppo
        + QStringLiteral(", COUNT(*), SUM(CAST(IDInventarioReale AS BIGINT)), SUM(GiacenzaReale), "
                         "SUM(GiacenzaReale * (IDInventarioReale % 61)) FROM InventarioReale");
    QVariantList parametri;
    if (intervallo) {
        sql += QStringLiteral(" WHERE IDInventarioReale >= ? AND IDInventarioReale < ?");
        parametri = {intervallo->first, intervallo->second};
    }
    sql += QStringLiteral(" GROUP BY ") + gruppo;
    Aggregati d;
    LeggiRighe(conn, sql, parametri, [&](const RigaLetta& r) {
        Aggregato& x = d[r.Intero(0)];
        x.righe = r.Intero(1);
        x.chiavi = r.Intero(2);
        x.somma = r.Numero(3);
        x.pesata = r.Numero(4);
    });
    return d;
}

bool Uguali(const Aggregato& m, const Aggregato& d)
{
    if (m.righe != d.righe || m.chiavi != d.chiavi)
        return false;
    // Both sides add the same values in their own order and precision.
    const double margine = 1e-9 + 1e-12 * m.assoluta;
    return std::fabs(m.somma - d.somma) <= margine && std::fabs(m.pesata - d.pesata) <= 61 * margine;
}

QVector<qint64> Diversi(const Aggregati& m, const Aggregati& d)
{
    QVector<qint64> r;
    auto i = m.cbegin();
    auto j = d.cbegin();
    while (i != m.cend() || j != d.cend()) {
        if (j == d.cend() || (i != m.cend() && i->first < j->first)) {
            r.append(i->first);
            ++i;
        } else if (i == m.cend() || j->first < i->first) {
            r.append(j->first);
            ++j;
        } else {
            if (!Uguali(i->second, j->second))
                r.append(i->first);
            ++i;
            ++j;
        }
    }
    return r;
}

struct ErroreRiga {
    Errore e;
};

// The rows of [da, a), read as the list reads them.
TrattoLista LeggiTratto(Connessione& conn, qint64 da, qint64 a)
{
    TrattoLista t;
    t.da = da;
    t.a = a;
    QStringList nomi;
    ListaInventario::Posizioni c;
    LeggiRighe(
        conn,
        QStringLiteral("SELECT * FROM InventarioReale WHERE IDInventarioReale >= ? AND "
                       "IDInventarioReale < ? ORDER BY IDInventarioReale"),
        {t.da, t.a},
        [&](const RigaLetta& r) {
            if (c.isEmpty())
                c = ListaInventario::TrovaColonne(nomi);
            try {
                ListaInventario::AggiungiRiga(r, c, t.righe);
            } catch (const Errore& e) {
                throw ErroreRiga{e};
            }
        },
        &nomi);
    return t;
}

void Fallito(EsitoAggiornamento& esito, EsitoAggiornamento::Stato stato, const Errore& e)
{
    esito.stato = stato;
    esito.numeroErrore = e.Numero();
    esito.tipoErrore = e.Tipo();
    esito.descrizione = e.Descrizione();
    esito.tratti.clear();
}

}   // namespace

EsitoAggiornamento ConfrontaLista(Connessione& conn, const IstantaneaLista& lista)
{
    EsitoAggiornamento esito;
    esito.generazione = lista.generazione;
    esito.chiaveLetta = lista.ultima;
    try {
        // before the comparison: every key up to it is in the list once the result is in
        LeggiRighe(conn, QStringLiteral("SELECT MAX(IDInventarioReale) FROM InventarioReale"), {},
                   [&](const RigaLetta& r) {
                       if (!r.IsNull(0))
                           esito.chiaveLetta = std::max(esito.chiaveLetta, r.Intero(0));
                   });
        QVector<std::pair<qint64, qint64>> daLeggere;
        const QVector<qint64> larghi = Diversi(DelModello(lista, Largo, std::numeric_limits<qint64>::min(),
                                                          std::numeric_limits<qint64>::max()),
                                               DelDatabase(conn, Largo, nullptr));
        for (qint64 b : larghi) {
            const auto intervallo = Intervallo(b, Largo);
            if (larghi.size() > MassimoRaffinati) {
                daLeggere.append(intervallo);
                continue;
            }
            for (qint64 s : Diversi(DelModello(lista, Stretto, intervallo.first, intervallo.second),
                                    DelDatabase(conn, Stretto, &intervallo)))
                daLeggere.append(Intervallo(s, Stretto));
        }
        // neighbouring ranges in one read
        QVector<std::pair<qint64, qint64>> uniti;
        for (const auto& x : daLeggere) {
            if (!uniti.isEmpty() && uniti.last().second == x.first)
                uniti.last().second = x.second;
            else
                uniti.append(x);
        }
        for (const auto& x : uniti)
            esito.tratti.append(LeggiTratto(conn, x.first, x.second));
    } catch (const ErroreRiga& x) {
        Fallito(esito, EsitoAggiornamento::ErroreDati, x.e);
    } catch (const Errore& e) {
        Fallito(esito, EsitoAggiornamento::ErroreDatabase, e);
    }
    return esito;
}

EsitoAggiornamento RigheNuove(Connessione& conn, const IstantaneaLista& lista)
{
    EsitoAggiornamento esito;
    esito.generazione = lista.generazione;
    esito.completa = false;
    esito.chiaveLetta = lista.ultima;
    try {
        // keys are 32-bit on both databases: the range ends past the last one
        TrattoLista t = LeggiTratto(conn, lista.ultima + 1, qint64(std::numeric_limits<qint32>::max()) + 1);
        if (t.righe.size() > 0)
            esito.chiaveLetta = std::max(esito.chiaveLetta, qint64(t.righe.id.last()));
        if (t.righe.id != lista.id || t.righe.giacenzaReale != lista.giacenzaReale)
            esito.tratti.append(std::move(t));
    } catch (const ErroreRiga& x) {
        Fallito(esito, EsitoAggiornamento::ErroreDati, x.e);
    } catch (const Errore& e) {
        Fallito(esito, EsitoAggiornamento::ErroreDatabase, e);
    }
    return esito;
}

AggiornamentoLista::AggiornamentoLista(Istantanea istantanea, ScrittoAltrove scrittoAltrove, QObject* parent)
    : QObject(parent), m_istantanea(std::move(istantanea)), m_scrittoAltrove(std::move(scrittoAltrove))
{
    connect(&m_lavoratore, &Lavoratore::Risposta, this,
            [this](quint64, std::any& e) { Concludi(std::any_cast<const EsitoAggiornamento&>(e)); });
}

AggiornamentoLista::~AggiornamentoLista() = default;

void AggiornamentoLista::Imposta(const Collegamento& database)
{
    m_database = database;
}

void AggiornamentoLista::Prepara(bool restaAperta)
{
    m_lavoratore.Accoda(m_database, [restaAperta](Lavoratore::Contesto& c) {
        // a failure closes it: the first refresh opens it again, or says why not
        c.Conn().ScriviSulDisco();
        if (!restaAperta)
            c.Chiudi();
    });
}

void AggiornamentoLista::Richiedi()
{
    if (m_inCorso) {
        m_inAttesa = true;
        return;
    }
    Avvia();
}

void AggiornamentoLista::Caricata(qint64 millisecondi)
{
    m_daCompleta.start();
    m_lettura = millisecondi;
}

void AggiornamentoLista::CompletaSubito()
{
    m_daCompleta.invalidate();
}

qint64 AggiornamentoLista::DurataCompleta() const
{
    qint64 d = -1;
    for (qint64 x : m_durate)
        if (x > 0 && (d < 0 || x < d))
            d = x;
    return std::max<qint64>(d, 0);
}

qint64 AggiornamentoLista::Periodo() const
{
    const qint64 d = DurataCompleta();
    if (d > 0)
        return std::max(PeriodoMinimo, FattorePeriodo * d);
    // Before the first comparison, the list's read stands for it (a list just
    // read is not compared again at once), for a minute at most: on a server
    // the read of every row costs more than its sums.
    return std::clamp(FattorePeriodo * m_lettura, PeriodoMinimo, qint64(60000));
}

void AggiornamentoLista::Avvia()
{
    m_inCorso = true;
    m_inAttesa = false;
    const bool forzata = !m_daCompleta.isValid();
    bool completa = forzata || m_daCompleta.elapsed() >= Periodo();
    if (completa && m_scrittoAltrove)
        completa = m_scrittoAltrove() || forzata;   // asked even when forced: it notes the moment
    if (completa)
        m_daCompleta.start();
    IstantaneaLista lista = m_istantanea ? m_istantanea(completa) : IstantaneaLista();
    lista.completa = completa;
    m_lavoratore.Accoda(m_database, [lista = std::move(lista)](Lavoratore::Contesto& c) {
        EsitoAggiornamento e;
        QElapsedTimer tempo;
        tempo.start();
        try {
            Connessione& conn = c.Conn();
            e = lista.completa ? ConfrontaLista(conn, lista) : RigheNuove(conn, lista);
        } catch (const Errore& x) {
            Fallito(e, EsitoAggiornamento::ErroreDatabase, x);
        }
        e.completa = lista.completa;
        e.millisecondi = tempo.elapsed();
        if (e.stato == EsitoAggiornamento::ErroreDatabase)
            c.Chiudi();   // opened again at the next request
        c.Rispondi(std::move(e));
    });
}

void AggiornamentoLista::Concludi(const EsitoAggiornamento& e)
{
    m_inCorso = false;
    if (e.completa) {
        if (e.stato == EsitoAggiornamento::Riuscito) {
            m_durate[m_prossimaDurata] = std::max<qint64>(e.millisecondi, 1);
            m_prossimaDurata = (m_prossimaDurata + 1) % m_durate.size();
        } else if (e.stato == EsitoAggiornamento::ErroreDatabase)
            m_daCompleta.invalidate();   // due again at the next request
    }
    Q_EMIT Pronto(e);
    if (m_inAttesa && !m_inCorso)
        Avvia();
    Q_EMIT Concluso();
}
