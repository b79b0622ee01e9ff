#include "dati/conteggio.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/log_salva_riga.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "core/codici_errore.h"
#include "core/tabelle.h"
#include "dati/colonne_inventario.h"
#include "dati/lista_inventario.h"

#include <array>
#include <cmath>

// The counted rows of InventarioReale: a save, a deletion, and how their errors read.

namespace {

Errore NonNumero(const QString& testo)
{
    return Errore(NumeroErrore::Conversione,
                  QStringLiteral("Tipo non corrispondente: \"%1\" non è un numero").arg(testo));
}

double GiacenzaLetta(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        throw Errore(NumeroErrore::UsoNonValido, QStringLiteral("Utilizzo non valido di Null"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw NonNumero(v.toString());
    return d;
}

}   // namespace

GuastoTransitorio TipoGuasto(const Errore& e)
{
    switch (e.Tipo()) {
    case TipoErrore::Occupato: return GuastoTransitorio::Occupato;
    case TipoErrore::NessunaRisposta: return GuastoTransitorio::NessunaRisposta;
    case TipoErrore::ConnessionePersa: return GuastoTransitorio::Perso;
    case TipoErrore::Deadlock: return GuastoTransitorio::Deadlock;
    case TipoErrore::Rifiutato: return GuastoTransitorio::Rifiutato;
    default: return GuastoTransitorio::Nessuno;
    }
}

QString MessaggioGuasto(GuastoTransitorio g, const QString& azione)
{
    switch (g) {
    case GuastoTransitorio::Perso: return QStringLiteral("Il collegamento con il database si è interrotto: %1.").arg(azione);
    case GuastoTransitorio::NessunaRisposta:
        return QStringLiteral("Il database non risponde entro il tempo di attesa: %1.").arg(azione);
    case GuastoTransitorio::Deadlock:
        return QStringLiteral("Il database ha annullato l'operazione, scelta come vittima di un deadlock: %1.")
            .arg(azione);
    case GuastoTransitorio::Rifiutato: return QStringLiteral("Il database ha rifiutato l'operazione: %1.").arg(azione);
    default: return QStringLiteral("Il database è occupato da un'altra postazione: %1.").arg(azione);
    }
}

QString WhereProdottoContato(Tabella tabella)
{
    return tabella == Tabella::Prodotti ? QStringLiteral(" WHERE IDProdottoTarvino = ? AND COALESCE(IDProdottoEliminato, 0) = 0")
                                        : QStringLiteral(" WHERE IDProdottoEliminato = ? AND COALESCE(IDProdottoTarvino, 0) = 0");
}

namespace {

/// The product's counted row read under the write lock (BEGIN IMMEDIATE on
/// SQLite, UPDLOCK + HOLDLOCK on SQL Server, which also bars an insert of the
/// same product meanwhile), in the open transaction `tr`.
RecordSet RigaContataBloccata(Connessione& conn, Transazione& tr, const Conteggio& c)
{
    const bool perTarvino = c.idTarvino != 0;
    // Not every server honours the locking read below (one that takes the
    // hints and ignores them lets two stations insert the same product): a
    // lock of the product's own, which every station asks for first, does.
    tr.Blocca(QStringLiteral("Contamerce.InventarioReale.%1%2")
                  .arg(perTarvino ? QLatin1Char('T') : QLatin1Char('E'))
                  .arg(perTarvino ? c.idTarvino : c.idEliminato));
    return RecordSet(conn,
                     QStringLiteral("SELECT IDInventarioReale, GiacenzaReale FROM InventarioReale")
                         + conn.dialetto().BloccoLettura() + WhereProdottoContato(perTarvino ? Tabella::Prodotti : Tabella::ProdottiC),
                     {perTarvino ? c.idTarvino : c.idEliminato});
}

/// Row `chiave` read back whole into `esito` (its total and its line of the list).
void LeggiRigaContata(Connessione& conn, EsitoConteggio& esito)
{
    bool letta = false;
    QStringList nomi;
    ListaInventario::Posizioni colonne;
    LeggiRighe(
        conn, QStringLiteral("SELECT * FROM InventarioReale WHERE IDInventarioReale = ?"), {esito.chiave},
        [&](const RigaLetta& r) {
            if (letta)
                return;
            letta = true;
            const int g =
                ListaInventario::TrovaColonna(nomi, InventarioReale::Nome(InventarioReale::GiacenzaReale));
            esito.totale = GiacenzaLetta(g >= 0 ? r.Valore(g) : QVariant());
            try {
                colonne = ListaInventario::TrovaColonne(nomi);
                ListaInventario::AggiungiRiga(r, colonne, esito.riga);
            } catch (const Errore&) {
                // a row the list cannot show (a Null in it): the reload reports it
                esito.riga.clear();
            }
        },
        &nomi);
    if (!letta)
        throw Errore(NumeroErrore::Generico, QStringLiteral("La riga salvata non si trova più."));
}

/// Totals of decimal(18,3) read back as doubles.
bool StessoTotale(double a, double b) { return std::fabs(a - b) < 0.0005; }

}   // namespace

bool DatabaseNonRaggiungibile(const Errore& e)
{
    // the kinds as the driver's error was classified: a lock another station
    // holds (Occupato) or a deadlock is waited out, never journaled
    return e.Tipo() == TipoErrore::ConnessionePersa || e.Tipo() == TipoErrore::NessunaRisposta;
}

namespace {

EsitoConteggio RegistraUnaVolta(Connessione& conn, const Conteggio& c, LetturaPrima* primaLetta,
                                const std::function<void(const LetturaPrima&)>& primaDiScrivere)
{
    const Dialetto& d = conn.dialetto();
    LetturaPrima locale;
    LetturaPrima& prima = primaLetta ? *primaLetta : locale;
    prima = LetturaPrima();
    EsitoConteggio esito;
    // the lookup's answer holds until the commit
    Transazione tr(conn);
    const RecordSet rs = RigaContataBloccata(conn, tr, c);
    prima.letta = true;
    prima.riga = !rs.Vuoto();
    if (prima.riga) {
        // a Null total, written by another program, takes no count
        const QVariant g = rs.Campo(QStringLiteral("GiacenzaReale"));
        bool numero = false;
        const double totale = g.isNull() ? 0 : g.toDouble(&numero);
        if (!numero) {
            esito.chiave = rs.Campo(QStringLiteral("IDInventarioReale")).toLongLong();
            esito.totaleIlleggibile = true;
            return esito;   // rolled back: nothing written
        }
        prima.totale = totale;
    }
    if (primaDiScrivere)
        primaDiScrivere(prima);
    if (!prima.riga) {
        using namespace InventarioReale;
        // The product's texts are copied: a shop's Prodotti may hold wider ones
        // than the columns of the count, which take what fits.
        const QString tabella = QStringLiteral("InventarioReale");
        const auto Taglia = [&](const QString& testo, Indice colonna) {
            const int n = conn.LarghezzaColonna(tabella, Nome(colonna));
            return conn.Testo(n > 0 && testo.size() > n ? testo.left(n) : testo, tabella, Nome(colonna));
        };
        std::array<QVariant, NumeroColonne> v;
        v[DescProdotto] = Taglia(c.descrizione, DescProdotto);
        v[Barcode] = Taglia(c.barcode, Barcode);
        v[PrezzoPubblico] = c.prezzoPubblico;
        v[PrezzoAcquisto] = c.prezzoAcquisto;
        v[IVA] = 0;
        v[IDCategoria] = 1000;
        v[Categoria] = Taglia(QStringLiteral("Generico"), Categoria);
        v[UM] = Taglia(QStringLiteral("N°"), UM);
        v[Modifica] = 0;
        v[Modificato] = 0;
        v[GiacenzaReale] = c.quantita;
        v[GiacenzaStatistica] = c.giacenzaStatistica;
        v[DataModifica] = c.data;
        v[IDProdottoTarvino] = c.idTarvino;
        v[IDProdottoEliminato] = c.idEliminato;
        v[CodInterno] = Taglia(c.codInterno, CodInterno);
        const QString chiave = Nome(IDInventarioReale);
        const QVariant k = conn.EseguiScalare(
            QStringLiteral("INSERT INTO InventarioReale (") + ElencoInserite() + QStringLiteral(")")
                + QStringLiteral(" VALUES (") + SegnapostiInseriti()
                + QStringLiteral(")") + d.CodaChiave(chiave),
            ValoriInseriti(v));
        bool ok = false;
        esito.chiave = k.toLongLong(&ok);
        if (!ok)
            throw Errore(NumeroErrore::Generico,
                         QStringLiteral("Il database non ha restituito la chiave della riga inserita."));
        esito.nuovaRiga = true;
    } else {
        esito.chiave = rs.Campo(QStringLiteral("IDInventarioReale")).toLongLong();
        // Added by the database, not written back from what we read.
        conn.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + %1 "
                                   "WHERE IDInventarioReale = ?")
                        .arg(conn.ParametroDecimale(QStringLiteral("InventarioReale"),
                                                    QStringLiteral("GiacenzaReale"))),
                    {c.quantita, esito.chiave});
    }
    // Read back whole, in the same transaction: the list shows it as stored.
    LeggiRigaContata(conn, esito);
    prima.commitInviato = true;
    tr.Conferma();
    return esito;
}

}   // namespace

EsitoConteggio RegistraConteggio(Connessione& conn, const Conteggio& c, LetturaPrima* primaLetta,
                                 const std::function<void(const LetturaPrima&)>& primaDiScrivere)
{
    // A deadlock's victim had all of its transaction rolled back by the server
    // (the connection is reset as the transaction ends): once more, then the
    // operator is told it was not saved.
    try {
        return RegistraUnaVolta(conn, c, primaLetta, primaDiScrivere);
    } catch (const Errore& e) {
        if (e.Tipo() != TipoErrore::Deadlock)
            throw;
    }
    return RegistraUnaVolta(conn, c, primaLetta, primaDiScrivere);
}

EsitoVerifica VerificaConteggio(Connessione& conn, const Conteggio& c, const LetturaPrima& prima)
{
    EsitoVerifica v;
    v.totaleAtteso = (prima.riga ? prima.totale : 0) + c.quantita;
    Transazione tr(conn);
    const RecordSet rs = RigaContataBloccata(conn, tr, c);
    v.riga = !rs.Vuoto();
    if (v.riga) {
        const QVariant g = rs.Campo(QStringLiteral("GiacenzaReale"));
        v.totaleOra = g.isNull() ? 0 : GiacenzaLetta(g);
        v.conteggio.chiave = rs.Campo(QStringLiteral("IDInventarioReale")).toLongLong();
    }
    if (!prima.commitInviato) {
        // rolled back by the server with the link, or never sent
        v.esito = Applicazione::NonApplicato;
        return v;
    }
    if (!v.riga)
        v.esito = prima.riga ? Applicazione::Incerto : Applicazione::NonApplicato;
    else if (StessoTotale(v.totaleOra, v.totaleAtteso))
        v.esito = Applicazione::Applicato;
    else if (prima.riga && StessoTotale(v.totaleOra, prima.totale))
        v.esito = Applicazione::NonApplicato;
    else
        v.esito = Applicazione::Incerto;
    // a count of 0 changes no total: applied or not, the table is the same
    if (v.esito == Applicazione::Incerto && c.quantita == 0 && prima.riga == v.riga)
        v.esito = Applicazione::NonApplicato;
    if (v.esito == Applicazione::Applicato) {
        v.conteggio.nuovaRiga = !prima.riga;
        LeggiRigaContata(conn, v.conteggio);
    }
    return v;
}

bool EliminaRigaVista(Connessione& conn, qint64 chiave, double giacenzaVista)
{
    const Dialetto& d = conn.dialetto();
    Transazione tr(conn);
    const RecordSet rs(conn,
                       QStringLiteral("SELECT GiacenzaReale FROM InventarioReale") + d.BloccoLettura()
                           + QStringLiteral(" WHERE IDInventarioReale = ?"),
                       {chiave});
    if (rs.Vuoto())
        return false;
    const QVariant g = rs.Valore(0);
    // a Null total is listed as 0 (an unreadable row): it may be deleted
    const bool nulla = g.isNull();
    bool ok = nulla;
    const double giacenza = nulla ? 0 : g.toDouble(&ok);
    if (!ok || giacenza != giacenzaVista)
        return false;
    // the total in the condition too: a server that ignores the lock hints
    // still deletes nothing that changed meanwhile
    if (nulla)
        conn.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = ? "
                                   "AND GiacenzaReale IS NULL"),
                    {chiave});
    else
        conn.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = ? "
                                   "AND GiacenzaReale = %1")
                        .arg(conn.ParametroDecimale(QStringLiteral("InventarioReale"), QStringLiteral("GiacenzaReale"))),
                    {chiave, giacenza});
    const RecordSet resta(conn,
                          QStringLiteral("SELECT IDInventarioReale FROM InventarioReale "
                                         "WHERE IDInventarioReale = ?"),
                          {chiave});
    if (!resta.Vuoto())
        return false;
    tr.Conferma();
    return true;
}

QString DescrizioneLog(QString descrizione)
{
    return descrizione.replace(QLatin1Char('\''), QStringLiteral("''"));
}

bool ScriviLogConteggio(LogSalvaRiga& log, const Conteggio& c, const EsitoConteggio& e, QString* errore)
{
    return log.Scrivi(VoceLog{QStringLiteral("Salva"), e.nuovaRiga ? QVariant() : QVariant(e.chiave), DescrizioneLog(c.descrizione), c.idTarvino, c.idEliminato, c.barcode, c.codInterno, e.totale, e.nuovaRiga ? QVariant() : QVariant(c.quantita)}, errore);
}
