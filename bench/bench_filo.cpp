// What the program sends to SQL Server, as the server reads it: one pass of a
// count's steps (code search, product read, a new count, an added count, the
// undo, a deletion, a description search, a product correction) through a relay
// on 127.0.0.1 that keeps each TDS request, printed as the server sees it; then
// the save's time, new rows and additions. Needs CONTAMERCE_TDS (scripts/bench
// sets it from ../shared/tds-server).
//
//   bench_filo [saves timed, default 200]
#include "staffetta.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/tabelle.h"
#include "dati/annulla.h"
#include "dati/conteggio.h"
#include "dati/descrizioni.h"
#include "dati/prodotto.h"
#include "dati/ricerca_codice.h"
#include "dati/modifica_prodotto.h"
#include "support/database_prova.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The last three figures are the same for each product; only the id and the texts vary.
ProdottoProva Articolo(qint64 id, const QString& codice, const QString& descrizione, const QString& barcode)
{
    return ProdottoProva{id, codice, descrizione, barcode, 2.5, 1.25, 10};
}

// Called straight after each step, so that the requests of that step come out under its own
// heading.
void Stampa(Staffetta& s, const char* passo)
{
    std::printf("-- %s\n", passo);
    for (const std::string& r : s.Richieste())
        std::printf("   %s\n", r.c_str());
}

// Sorts its own copy, so the caller's order is kept. With an even count it takes the upper of the
// two middle values: of four, the third. An empty list gives 0, as when no save added to a row.
double Mediana(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t.empty() ? 0 : t[t.size() / 2];
}

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // At least 10 saves are timed: "5" becomes 10, and so does a word, which atoi reads as 0.
    const int salvataggi = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    // Having no server counts as a skip, not a failure, hence the exit code 0.
    if (StringaTds().isEmpty()) {
        std::printf("TDS server: CONTAMERCE_TDS non impostata, saltato\n");
        return 0;
    }
    QTemporaryDir cartella;
    DatabaseProva db(Motore::Tds, cartella.path());
    // The number is padded to five digits, so product 7 gets 8000000000007, always 13 digits.
    QList<ProdottoProva> prodotti;
    for (int i = 1; i <= 400; ++i)
        prodotti << Articolo(i, QStringLiteral("C%1").arg(i), QStringLiteral("Prodotto numero %1").arg(i),
                             QStringLiteral("80000000%1").arg(i, 5, 10, QLatin1Char('0')));
    // Ż and Ω lie outside Latin-1, so the requests for this product show how such letters travel
    // to the server.
    prodotti << Articolo(401, QStringLiteral("Z1"), QString::fromUtf8("Birra Żywiec Ω 0,5L"),
                         QStringLiteral("5900014004551"));
    db.Riempi(prodotti);

    // The port in the connection string is swapped for the relay's, and the relay is given the
    // real one. With Port=14330 and a relay listening on 50000, the program connects to 50000 and
    // the relay passes it on to 14330. A string without a port means 1433, the SQL Server default,
    // and gets the relay's port appended.
    const QRegularExpression porta(QStringLiteral("Port=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    QString stringa = db.StringaOdbc();
    const auto m = porta.match(stringa);
    Staffetta relay(m.hasMatch() ? m.captured(1).toInt() : 1433);
    if (m.hasMatch())
        stringa.replace(m.capturedStart(1), m.capturedLength(1), QString::number(relay.Porta()));
    else
        stringa += QStringLiteral(";Port=%1").arg(relay.Porta());

    Connessione conn;
    conn.Apri(stringa, cartella.path());
    const auto nessuna = [](const RigaLetta&) {};
    // Recording starts after Apri, so the requests made while connecting are not printed under the
    // first step.
    relay.Registra(true);
    LeggiPassaggioCodice(conn, PassaggioCodice::BarcodeProdotti, QStringLiteral("5900014004551"), nessuna);
    Stampa(relay, "ricerca per barcode");
    LeggiProdottoEContato(conn, 401, Tabella::Prodotti);
    Stampa(relay, "lettura del prodotto");
    Conteggio c;
    c.descrizione = QString::fromUtf8("Birra Żywiec Ω 0,5L");
    c.barcode = QStringLiteral("5900014004551");
    c.codInterno = QStringLiteral("Z1");
    c.prezzoPubblico = 1.2;
    c.prezzoAcquisto = 0.8;
    c.giacenzaStatistica = 10;
    c.data = QDate(2027, 1, 3);
    c.idTarvino = 401;
    c.quantita = 2;
    try {
        const EsitoConteggio nuovo = RegistraConteggio(conn, c);
        Stampa(relay, "primo conteggio (riga nuova)");
        std::printf("   descrizione salvata: %s\n",
                    qPrintable(db.Valore(QStringLiteral("SELECT DescProdotto FROM InventarioReale WHERE "
                                                        "IDInventarioReale = %1")
                                             .arg(nuovo.chiave))));
        // The same count again: product 401 now has its row, so the quantity is added to it, 2 + 2
        // = 4.
        const EsitoConteggio aggiunto = RegistraConteggio(conn, c);
        Stampa(relay, "conteggio aggiunto");
        // The undo takes back only the second count, so it gets that count's quantity and the
        // total it left. The row is then back at the first total, which is the one the deletion
        // below is given; the order of these steps matters.
        UltimoConteggio u;
        u.chiave = aggiunto.chiave;
        u.quantita = c.quantita;
        u.totale = aggiunto.totale;
        AnnullaConteggio(conn, u);
        Stampa(relay, "annullamento");
        EliminaRigaVista(conn, nuovo.chiave, nuovo.totale);
        Stampa(relay, "eliminazione della riga");
    } catch (const Errore& e) {
        // Prints what was sent up to the error, then reconnects so the remaining steps can run.
        // The requests of the reconnection are fetched and thrown away, or they would appear under
        // the next heading.
        Stampa(relay, "salvataggio");
        std::printf("   ERRORE %g: %s\n", double(e.Numero()), qPrintable(e.Descrizione()));
        conn.Apri(stringa, cartella.path());
        relay.Richieste();
    }
    // The pattern fits 111 descriptions: number 1, 10 to 19 and 100 to 199.
    LeggiDescrizioni(conn, Tabella::Prodotti, QStringLiteral("%numero 1%"), 10, nessuna);
    Stampa(relay, "ricerca per descrizione");
    CorrezioneProdotto k;
    k.barcode = QStringLiteral("8000000000001");
    k.descrizione = QStringLiteral("Prodotto numero 1 corretto");
    k.prezzoPubblico = 2.5;
    k.prezzoAcquisto = 1.5;
    CorreggiProdotto(conn, Tabella::Prodotti, qint64(1), k, {});
    Stampa(relay, "correzione del prodotto");
    // Recording is switched off before the timed saves, which would otherwise pay for it.
    relay.Registra(false);

    // The save's time: half new rows, half additions, alternately.
    std::vector<double> nuove, aggiunte;
    for (int i = 0; i < salvataggi; ++i) {
        // Two saves in a row share a product: i = 0 and 1 give product 1, i = 2 and 3 product 2.
        // The first makes the row, the second adds to it. From i = 800 the products come round
        // again and find their rows, so each time is filed by what the save reports, not by
        // whether i is even.
        c.idTarvino = 1 + (i / 2) % 400;
        c.descrizione = QStringLiteral("Prodotto numero %1").arg(c.idTarvino);
        c.barcode = QStringLiteral("80000000%1").arg(c.idTarvino, 5, 10, QLatin1Char('0'));
        QElapsedTimer t;
        t.start();
        try {
            const EsitoConteggio e = RegistraConteggio(conn, c);
            (e.nuovaRiga ? nuove : aggiunte).push_back(double(t.nsecsElapsed()) / 1e6);
        } catch (const Errore& e) {
            // A failed save ends the run without printing medians.
            std::printf("ERRORE %g: %s\n", double(e.Numero()), qPrintable(e.Descrizione()));
            return 1;
        }
    }
    std::printf("salvataggio, mediana: riga nuova %.2f ms (%zu), aggiunta %.2f ms (%zu)\n", Mediana(nuove),
                nuove.size(), Mediana(aggiunte), aggiunte.size());
    return 0;
}
