#include "core/errore.h"
#include "core/codici_errore.h"

#include <algorithm>
#include <initializer_list>

namespace {

TipoErrore TipoDelProgramma(int numero)
{
    switch (numero) {
    case NumeroErrore::ConnessionePersa:
    case NumeroErrore::Connessione: return TipoErrore::ConnessionePersa;
    case NumeroErrore::TempoScaduto: return TipoErrore::NessunaRisposta;
    case NumeroErrore::BloccoScaduto: return TipoErrore::Occupato;
    case NumeroErrore::Interrotta: return TipoErrore::Interrotta;
    case NumeroErrore::Conversione:
    case NumeroErrore::Overflow: return TipoErrore::Conversione;
    default: return TipoErrore::Altro;
    }
}

constexpr int NumeroGenericoBabelfish = 33557097;

bool Tra(int n, std::initializer_list<int> numeri)
{
    return std::find(numeri.begin(), numeri.end(), n) != numeri.end();
}

bool Contiene(const QString& testo, const char* parte)
{
    return testo.contains(QLatin1String(parte), Qt::CaseInsensitive);
}

}   // namespace

Errore::Errore(int numero, QString descrizione)
    : Errore(numero, std::move(descrizione), TipoDelProgramma(numero))
{
}

TipoErrore ClassificaErrore(int numero, const QString& sqlstate, const QString& testo, bool sqlite)
{
    const QString s = sqlstate.toUpper();
    if (sqlite) {
        // SQLITE_BUSY, SQLITE_LOCKED and their extended codes: another connection holds the file
        const int primario = numero & 0xFF;
        if (primario == 5 || primario == 6 || Contiene(testo, "database is locked")
            || Contiene(testo, "database table is locked"))
            return TipoErrore::Occupato;
        if (primario == 9 || s == QLatin1String("HY008"))   // SQLITE_INTERRUPT
            return TipoErrore::Interrotta;
        if (primario == 19)   // SQLITE_CONSTRAINT: a trigger's RAISE, a key, NOT NULL
            return TipoErrore::Rifiutato;
        if (primario == 20)   // SQLITE_MISMATCH
            return TipoErrore::Conversione;
        if (Contiene(testo, "no such table") || Contiene(testo, "no such column"))
            return TipoErrore::OggettoMancante;
        if (s.startsWith(QLatin1String("08")))
            return TipoErrore::ConnessionePersa;
        return TipoErrore::Altro;
    }
    // SQL Server's own numbers first: they say the most. The TDS server of the
    // tests (Babelfish) gives most of its errors one number of its own, which
    // says nothing: its text decides, at the end.
    if (numero == NumeroGenericoBabelfish)
        numero = 0;
    if (numero == 1205)
        return TipoErrore::Deadlock;
    if (numero == 1222)
        return TipoErrore::Occupato;
    if (Tra(numero, {3902, 3903}))
        return TipoErrore::TransazioneChiusa;
    // 2402: FreeTDS could not convert a text to the server's code page, and the
    // statement is left half sent (every next one fails: "Invalid cursor state").
    if (Tra(numero, {2402, 233, 10053, 10054, 20004, 20006, 20017, 20047}))
        return TipoErrore::ConnessionePersa;
    if (numero == 20003 || numero == -2)   // FreeTDS, SqlClient: the server did not answer in time
        return TipoErrore::NessunaRisposta;
    if (numero >= 50000 || Tra(numero, {547, 2601, 2627, 515, 3609}))
        return TipoErrore::Rifiutato;
    if (Tra(numero, {8152, 2628}))
        return TipoErrore::Troncamento;
    if (Tra(numero, {208, 207, 2812, 4121}))
        return TipoErrore::OggettoMancante;
    if (Tra(numero, {241, 242, 245, 248, 8114, 8115, 220, 232, 293}))
        return TipoErrore::Conversione;
    // then the SQLSTATE, which every ODBC driver gives
    if (s.startsWith(QLatin1String("08")) || s == QLatin1String("24000"))
        return TipoErrore::ConnessionePersa;
    if (s == QLatin1String("40001"))
        return TipoErrore::Deadlock;
    if (s == QLatin1String("HYT00") || s == QLatin1String("HYT01") || s == QLatin1String("S1T00"))
        return TipoErrore::NessunaRisposta;
    if (s == QLatin1String("HY008") || s == QLatin1String("S1008"))
        return TipoErrore::Interrotta;
    if (s == QLatin1String("22001"))
        return TipoErrore::Troncamento;
    if (s.startsWith(QLatin1String("23")))
        return TipoErrore::Rifiutato;
    if (s == QLatin1String("42S02") || s == QLatin1String("42S22") || s == QLatin1String("42S12"))
        return TipoErrore::OggettoMancante;
    if (s == QLatin1String("22003") || s == QLatin1String("22018") || s == QLatin1String("22007")
        || s == QLatin1String("22008"))
        return TipoErrore::Conversione;
    // A server of the same protocol that reports nearly everything under one
    // number in PostgreSQL's words (the TDS server of the tests).
    if (Contiene(testo, "Communication link failure"))
        return TipoErrore::ConnessionePersa;
    if (Contiene(testo, "deadlock detected"))
        return TipoErrore::Deadlock;
    if (Contiene(testo, "lock timeout"))
        return TipoErrore::Occupato;
    if (Contiene(testo, "Invalid object name")
        || (Contiene(testo, "does not exist") && (Contiene(testo, "relation") || Contiene(testo, "column"))))
        return TipoErrore::OggettoMancante;
    if (Contiene(testo, "value too long"))
        return TipoErrore::Troncamento;
    if (Contiene(testo, "violates") && Contiene(testo, "constraint"))
        return TipoErrore::Rifiutato;
    return TipoErrore::Altro;
}
