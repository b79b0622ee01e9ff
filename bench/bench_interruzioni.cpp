// Several stations counting through outages: each station a real window in
// this process with a journal of its own, scanning and counting round after
// round, while the database is taken away twice (the SQL Server behind a relay
// that refuses every link, or the SQLite file moved away). At the end every
// journal must be empty and the table must hold one row per product whose
// total is the sum of every station's counts of it, and each station's
// LOGSalvaRiga.Dat one line per count.
//
//   bench_interruzioni [cicli=300] [postazioni=4] [sqlite] [--server=SCRIPT]
//
// On the SQL Server of CONTAMERCE_TDS (a database of its own, dropped at the
// end), or on SQLite when it is not set or "sqlite" is given. With --server
// the server itself is stopped and started again by `SCRIPT stop` and
// `SCRIPT start` (the tds-server script of a server of one's own, with its
// TDS_DIR and TDS_PORT in the environment) instead of the relay's refusal.
// Loopback only; bounded: the wait for the journals ends after 120 s.
#include "banco.h"
#include "inventory/staffetta_prova.h"
#include "core/rapporto_errore.h"
#include "ui/inventario/frm_inventario.h"
#include "dati/giornale.h"
#include "support/database_prova.h"
#include "support/servizi_prova.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int NumeroProdotti = 60;

QString Barcode(int p) { return QStringLiteral("80000%1").arg(p, 8, 10, QLatin1Char('0')); }

struct Postazione {
    QTemporaryDir cartella;
    std::unique_ptr<PiattaformaBanco> piattaforma;
    std::unique_ptr<ServiziProva> servizi;
    std::unique_ptr<FrmInventario> finestra;
    QLineEdit* codice = nullptr;
    QLineEdit* quantita = nullptr;
    int conteggi = 0;
};

void Invia(QLineEdit* campo, const QString& testo)
{
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, testo);
    QTest::keyClick(campo, Qt::Key_Return);
}

}   // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int cicli = a.size() > 1 ? a[1].toInt() : 300;
    const int quante = a.size() > 2 ? a[2].toInt() : 4;
    const bool sqlite = a.contains(QStringLiteral("sqlite")) || StringaTds().isEmpty();
    QString script;
    for (const QString& x : a)
        if (x.startsWith(QLatin1String("--server=")))
            script = x.mid(9);
    if (cicli < 10 || quante < 1 || quante > 16) {
        std::fprintf(stderr, "uso: bench_interruzioni [cicli>=10] [postazioni 1-16] [sqlite]\n");
        return 2;
    }

    QTemporaryDir cartellaDati;
    DatabaseProva db(sqlite ? Motore::Sqlite : Motore::Tds, cartellaDati.path());
    QList<ProdottoProva> prodotti;
    for (int p = 1; p <= NumeroProdotti; ++p)
        prodotti << ProdottoProva{p, QStringLiteral("P%1").arg(p), QStringLiteral("Prodotto %1").arg(p), Barcode(p),
                                  2.5, 1.25, 10};
    db.Riempi(prodotti);

    std::unique_ptr<Staffetta> relay;
    QString stringa = db.Stringa();
    if (!sqlite) {
        relay = std::make_unique<Staffetta>(PortaServer(db.StringaOdbc()));
        stringa = AttraversoStaffetta(db.StringaOdbc(), *relay);
    }
    const QString altrove = db.File() + QStringLiteral(".spostato");
    auto server = [&](const char* azione) {
        if (QProcess::execute(QStringLiteral("bash"), {script, QString::fromLatin1(azione)}) != 0)
            std::fprintf(stderr, "%s %s non riuscito\n", qPrintable(script), azione);
    };
    auto via = [&] {
        if (!script.isEmpty() && !sqlite)
            server("stop");
        else if (relay)
            relay->Interrompi();
        else
            QFile::rename(db.File(), altrove);
    };
    auto ritorno = [&] {
        if (!script.isEmpty() && !sqlite)
            server("start");
        else if (relay)
            relay->Riprendi();
        else
            QFile::rename(altrove, db.File());
    };

    // a box in the operator's way is a failure of the run: counted, and closed
    int finestrelle = 0;
    QStringList testiFinestrelle;
    QTimer chiudi;
    QObject::connect(&chiudi, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++finestrelle;
            testiFinestrelle << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    chiudi.start(20);

    std::vector<std::unique_ptr<Postazione>> postazioni;
    int errori = 0;
    for (int s = 0; s < quante; ++s) {
        auto p = std::make_unique<Postazione>();
        p->piattaforma = std::make_unique<PiattaformaBanco>(p->cartella.path());
        p->servizi = std::make_unique<ServiziProva>(*p->piattaforma, [&errori, s](const RapportoErrore& r) {
            ++errori;
            std::fprintf(stderr, "postazione %d: errore %.0f: %s\n", s + 1, r.numero, qPrintable(r.descrizione));
        });
        p->servizi->parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa);
        p->servizi->parametri.Scrivi(QStringLiteral("Suoni"), QStringLiteral("0"));
        p->finestra = std::make_unique<FrmInventario>(p->servizi->servizi());
        p->finestra->show();
        p->finestra->Form_Load();
        p->codice = Controllo<QLineEdit>(p->finestra.get(), "txtCodice");
        p->quantita = Controllo<QLineEdit>(p->finestra.get(), "TxtCopieReali");
        if (!p->finestra->giornale()) {
            std::fprintf(stderr, "postazione %d senza giornale\n", s + 1);
            return 1;
        }
        postazioni.push_back(std::move(p));
    }

    std::map<int, double> attesi;
    // the database away twice, for a tenth of the run each time
    const int via1 = cicli / 3, ritorno1 = via1 + cicli / 10, via2 = 2 * cicli / 3, ritorno2 = via2 + cicli / 10;
    QElapsedTimer t;
    t.start();
    int inAttesaMassimo = 0;
    for (int c = 0; c < cicli; ++c) {
        if (c == via1 || c == via2)
            via();
        if (c == ritorno1 || c == ritorno2)
            ritorno();
        for (int s = 0; s < quante; ++s) {
            Postazione& p = *postazioni[size_t(s)];
            p.finestra->activateWindow();
            const int prodotto = 1 + (c * 7 + s * 13) % NumeroProdotti;
            const int q = 1 + (c + s) % 5;
            Invia(p.codice, Barcode(prodotto));
            Invia(p.quantita, QString::number(q));
            attesi[prodotto] += q;
            ++p.conteggi;
            inAttesaMassimo = std::max(inAttesaMassimo, p.finestra->giornale()->ContaInAttesa());
        }
    }
    const qint64 conteggio = t.elapsed();
    // every journal applied: by the back-off of each station, at most 120 s
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        int resta = 0;
        for (auto& p : postazioni)
            resta += p->finestra->giornale()->ContaInAttesa();
        if (resta == 0 || attesa.elapsed() > 120000)
            break;
        QTest::qWait(100);
    }
    const qint64 applicazione = attesa.elapsed();

    int resta = 0, daVerificare = 0;
    bool logGiusti = true;
    for (size_t s = 0; s < postazioni.size(); ++s) {
        Postazione& p = *postazioni[s];
        resta += p.finestra->giornale()->ContaInAttesa();
        daVerificare += p.finestra->giornale()->ContaDaVerificare();
        QFile log(p.cartella.filePath(QStringLiteral("LOGSalvaRiga.Dat")));
        int righe = 0;
        if (log.open(QIODevice::ReadOnly))
            righe = int(log.readAll().count("\r\n")) - 1;   // without the header
        if (righe != p.conteggi) {
            logGiusti = false;
            std::printf("postazione %zu: %d righe in LOGSalvaRiga.Dat per %d conteggi\n", s + 1, righe, p.conteggi);
        }
    }
    const QList<QStringList> righe = db.Interroga(QStringLiteral(
        "SELECT IDProdottoTarvino, COUNT(*), SUM(GiacenzaReale) FROM InventarioReale GROUP BY IDProdottoTarvino"));
    int sbagliati = 0;
    for (const QStringList& r : righe) {
        const int prodotto = r[0].toInt();
        if (r[1] != QLatin1String("1") || r[2].toDouble() != attesi[prodotto]) {
            ++sbagliati;
            std::printf("prodotto %d: %s righe, totale %s, atteso %g\n", prodotto, qPrintable(r[1]), qPrintable(r[2]),
                        attesi[prodotto]);
        }
    }
    const bool ok = resta == 0 && daVerificare == 0 && sbagliati == 0 && int(righe.size()) == int(attesi.size())
        && finestrelle == 0 && logGiusti && errori == 0;
    std::printf("%s, %d postazioni, %d cicli ciascuna, il database via due volte per %d cicli\n",
                sqlite                 ? "SQLite (file spostato e rimesso)"
                    : script.isEmpty() ? "TDS server (staffetta che rifiuta i collegamenti)"
                                       : "TDS server (fermato e riavviato)",
                quante, cicli, cicli / 10);
    std::printf("conteggi %d in %.1f s; in attesa al massimo su una postazione: %d; applicati tutti %.1f s dopo "
                "l'ultimo\n",
                cicli * quante, double(conteggio) / 1000, inAttesaMassimo, double(applicazione) / 1000);
    std::printf("righe %d (prodotti contati %d), sbagliate %d; ancora in attesa %d, da verificare %d; finestre di "
                "messaggio %d; errori %d; LOGSalvaRiga.Dat %s\n",
                int(righe.size()), int(attesi.size()), sbagliati, resta, daVerificare, finestrelle, errori,
                logGiusti ? "una riga per conteggio" : "SBAGLIATO");
    for (const QString& testo : testiFinestrelle)
        std::printf("  messaggio: %s\n", qPrintable(testo.left(200)));
    std::printf("%s\n", ok ? "ESITO: giusto" : "ESITO: SBAGLIATO");
    postazioni.clear();
    return ok ? 0 : 1;
}
