// The station's journal of counts, and how a save whose commit's answer was
// lost is told applied or not: by the counted row's total afterwards against
// the one the save read under the lock.
#include "staffetta_prova.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/tabelle.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "support/database_prova.h"

#include <QtTest>

namespace {

Conteggio Biscotti(double quantita)
{
    Conteggio c;
    c.descrizione = QStringLiteral("Biscotti");
    c.barcode = QStringLiteral("8000000000028");
    c.codInterno = QStringLiteral("B2");
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaStatistica = 10;
    c.data = QDate(2024, 12, 17);
    c.idTarvino = 2;
    c.quantita = quantita;
    return c;
}

ContatoProva Contato(double giacenza)
{
    ContatoProva c;
    c.descrizione = QStringLiteral("Biscotti");
    c.barcode = QStringLiteral("8000000000028");
    c.giacenzaReale = giacenza;
    c.giacenzaStatistica = 10;
    c.idTarvino = 2;
    c.codice = QStringLiteral("B2");
    return c;
}

QList<ProdottoProva> Prodotti()
{
    return {ProdottoProva{2, QStringLiteral("B2"), QStringLiteral("Biscotti"), QStringLiteral("8000000000028"), 2.5,
                          1.25, 10}};
}

QString Totali(DatabaseProva& db)
{
    QStringList t;
    for (const QStringList& r : db.Interroga(QStringLiteral(
             "SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = 2 ORDER BY IDInventarioReale")))
        t << r.first();
    return t.join(QLatin1Char(','));
}

}   // namespace

class TestGiornale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conteggiSulDisco();
    void prodottiRicordati();
    void verifica_data();
    void verifica();
    void rispostaPersa_data();
    void rispostaPersa();
    void database();
    void giornaleVecchio_data();
    void giornaleVecchio();
};

// Counts kept in order across a restart of the station, each with what it
// needs to be applied or told apart later, and the states they go through.
void TestGiornale::conteggiSulDisco()
{
    QTemporaryDir cartella;
    const QDateTime quando(QDate(2024, 12, 17), QTime(9, 5, 3, 250));
    {
        GiornaleConteggi g;
        g.Apri(cartella.path());
        QCOMPARE(g.Accoda(Biscotti(3), quando), 1);
        LetturaPrima prima;
        prima.letta = prima.riga = prima.commitInviato = true;
        prima.totale = 4.5;
        QCOMPARE(g.Accoda(Biscotti(1.25), quando.addSecs(1), {}, &prima), 2);
        Conteggio ignoto;
        ignoto.quantita = 2;
        ignoto.data = quando.date();
        QCOMPARE(g.Accoda(ignoto, quando.addSecs(2), QStringLiteral("8009999999999")), 3);
    }   // closed as a killed station leaves it: every call was on the disk already
    GiornaleConteggi g;
    g.Apri(cartella.path());
    QList<VoceGiornale> v = g.InAttesa();
    QCOMPARE(v.size(), 3);
    QCOMPARE(g.ContaInAttesa(), 3);
    QCOMPARE(v[0].id, 1);
    QCOMPARE(v[0].scritta, quando);
    QCOMPARE(v[0].conteggio.descrizione, QStringLiteral("Biscotti"));
    QCOMPARE(v[0].conteggio.barcode, QStringLiteral("8000000000028"));
    QCOMPARE(v[0].conteggio.codInterno, QStringLiteral("B2"));
    QCOMPARE(v[0].conteggio.prezzoPubblico, 2.5);
    QCOMPARE(v[0].conteggio.prezzoAcquisto, 1.25);
    QCOMPARE(v[0].conteggio.giacenzaStatistica, 10.0);
    QCOMPARE(v[0].conteggio.data, QDate(2024, 12, 17));
    QCOMPARE(v[0].conteggio.idTarvino, 2);
    QCOMPARE(v[0].conteggio.quantita, 3.0);
    QVERIFY(!v[0].inviata);
    // what the save read under the lock, for the comparison after a lost answer
    QVERIFY(v[1].inviata && v[1].prima.commitInviato && v[1].prima.riga);
    QCOMPARE(v[1].prima.totale, 4.5);
    QCOMPARE(v[2].codiceLetto, QStringLiteral("8009999999999"));
    QCOMPARE(v[2].conteggio.idTarvino, 0);

    g.SegnaNonInviata(2);
    QVERIFY(!g.Voce(2)->inviata);
    g.SegnaApplicata(1);
    g.SegnaDaVerificare(2, QStringLiteral("cambiata"), 9.5);
    g.SegnaDaVerificare(3, QStringLiteral("sconosciuto"));
    QCOMPARE(g.ContaInAttesa(), 0);
    QCOMPARE(g.ContaDaVerificare(), 2);
    v = g.DaVerificare();
    QCOMPARE(v[0].motivo, QStringLiteral("cambiata"));
    QCOMPARE(v[0].totaleOra, std::optional<double>(9.5));
    QCOMPARE(v[1].totaleOra, std::nullopt);
    QCOMPARE(g.Voce(1)->stato, VoceGiornale::Stato::Applicata);

    // put on a product by the operator: it waits again, as a count of that product
    g.Sostituisci(3, Biscotti(2));
    QCOMPARE(g.ContaInAttesa(), 1);
    QCOMPARE(g.InAttesa()[0].conteggio.idTarvino, 2);
    QCOMPARE(g.InAttesa()[0].codiceLetto, QString());
    QCOMPARE(g.InAttesa()[0].conteggio.quantita, 2.0);
    g.Scarta(2, QStringLiteral("scartato"));
    QCOMPARE(g.Voce(2)->stato, VoceGiornale::Stato::Scartata);
    QCOMPARE(g.ContaDaVerificare(), 0);
}

// A count belongs to the database it was taken on: the station on another one
// neither applies nor shows it as its own, and leaves it as it is.
void TestGiornale::database()
{
    QTemporaryDir cartella;
    const QString a = QStringLiteral("sqlite:/negozi/a.db"), b = QStringLiteral("sqlserver:127.0.0.1,1433/negozio");
    GiornaleConteggi g;
    g.Apri(cartella.path(), a);
    g.ImpostaDatabase(a);
    const qint64 attesa = g.Accoda(Biscotti(3), QDateTime::currentDateTime());
    g.SegnaDaVerificare(g.Accoda(Biscotti(1), QDateTime::currentDateTime()), QStringLiteral("cambiata"));
    QCOMPARE(g.Voce(attesa)->database, a);
    g.ImpostaDatabase(b);
    QCOMPARE(g.InAttesa().size(), 0);
    QCOMPARE(g.DaVerificare().size(), 0);
    QCOMPARE(g.ContaInAttesa() + g.ContaDaVerificare(), 0);
    QCOMPARE(g.ContaAltroDatabase(), 2);
    // put on a product of this database by the operator: now it is this one's
    g.ImpostaDatabase(a);
    g.Sostituisci(2, Biscotti(1));
    g.ImpostaDatabase(b);
    QCOMPARE(g.ContaAltroDatabase(), 2);
    g.ImpostaDatabase(a);
    QCOMPARE(g.InAttesa().size(), 2);
    QCOMPARE(g.ContaAltroDatabase(), 0);
}

void TestGiornale::giornaleVecchio_data()
{
    QTest::addColumn<QString>("configurato");
    QTest::newRow("configured database known") << QStringLiteral("sqlite:/negozi/a.db");
    QTest::newRow("no database configured") << QString();
}

// A journal of the previous version, without the database of its counts: they
// are the configured database's, or the operator's when none is; none is lost.
void TestGiornale::giornaleVecchio()
{
    QFETCH(QString, configurato);
    QTemporaryDir cartella;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vecchio"));
        db.setDatabaseName(QDir(cartella.path()).filePath(GiornaleConteggi::NomeFile()));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE Conteggi (Id INTEGER PRIMARY KEY AUTOINCREMENT, Stato INTEGER NOT NULL DEFAULT 0, "
            "Scritta TEXT NOT NULL, Descrizione TEXT NOT NULL, Barcode TEXT NOT NULL, CodInterno TEXT NOT NULL, "
            "PrezzoPubblico REAL NOT NULL, PrezzoAcquisto REAL NOT NULL, GiacenzaStatistica REAL NOT NULL, "
            "Data TEXT NOT NULL, IdTarvino INTEGER NOT NULL, IdEliminato INTEGER NOT NULL, "
            "Quantita REAL NOT NULL, CodiceLetto TEXT NOT NULL DEFAULT '', "
            "Inviata INTEGER NOT NULL DEFAULT 0, RigaPrima INTEGER NOT NULL DEFAULT 0, TotalePrima REAL, "
            "Motivo TEXT NOT NULL DEFAULT '', TotaleOra REAL)")));
        for (int stato : {0, 1, 0})
            QVERIFY(q.exec(QStringLiteral(
                               "INSERT INTO Conteggi (Stato, Scritta, Descrizione, Barcode, CodInterno, PrezzoPubblico, "
                               "PrezzoAcquisto, GiacenzaStatistica, Data, IdTarvino, IdEliminato, Quantita) VALUES "
                               "(%1, '2024-12-17T09:05:03.250', 'Biscotti', '8000000000028', 'B2', 2.5, 1.25, 10, "
                               "'2024-12-17', 2, 0, 3)")
                               .arg(stato)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("vecchio"));
    for (int volta = 0; volta < 2; ++volta) {   // the second open finds the column made
        GiornaleConteggi g;
        g.Apri(cartella.path(), volta == 0 ? configurato : QStringLiteral("sqlite:/negozi/altro.db"));
        g.ImpostaDatabase(configurato);
        if (!configurato.isEmpty()) {
            QCOMPARE(g.ContaInAttesa(), 2);
            QCOMPARE(g.InAttesa()[1].conteggio.quantita, 3.0);
            g.ImpostaDatabase(QStringLiteral("sqlite:/negozi/altro.db"));
            QCOMPARE(g.ContaInAttesa(), 0);
            QCOMPARE(g.ContaAltroDatabase(), 2);
        } else {
            QCOMPARE(g.ContaInAttesa(), 0);
            // looked at on whichever database, with the usual choice
            g.ImpostaDatabase(QStringLiteral("sqlite:/negozi/altro.db"));
            QCOMPARE(g.ContaDaVerificare(), 2);
            QCOMPARE(g.DaVerificare()[0].motivo, QStringLiteral("Conteggio di una versione precedente del "
                                                                "programma: non si sa a quale database appartiene."));
        }
        QCOMPARE(g.Voce(2)->stato, VoceGiornale::Stato::Applicata);
    }
}

void TestGiornale::prodottiRicordati()
{
    QTemporaryDir cartella;
    const QDateTime quando(QDate(2024, 12, 17), QTime(9, 0));
    {
        GiornaleConteggi g;
        g.Apri(cartella.path());
        ProdottoCaricato p;
        p.id = 7;
        p.codInterno = QStringLiteral("A7");
        p.descrizione = QStringLiteral("Acqua");
        p.barcode = QStringLiteral("8000000000073");
        p.prezzoPubblico = 0.5;
        p.prezzoAcquisto = 0.2;
        p.giacenza = 12;
        g.Ricorda(p, quando);
        p.descrizione = QStringLiteral("Acqua naturale");   // seen again: the latest stays
        g.Ricorda(p, quando.addSecs(5));
        ProdottoCaricato e;
        e.tabella = Tabella::ProdottiC;
        e.id = 7;
        e.codInterno = QStringLiteral("8000000000073");   // another's code that is this one's barcode
        e.descrizione = QStringLiteral("Vecchia acqua");
        g.Ricorda(e, quando.addSecs(10));
    }
    GiornaleConteggi g;
    g.Apri(cartella.path());
    const auto b = g.CercaProdotto(QStringLiteral("8000000000073"));
    QVERIFY(b);
    QVERIFY(b->tabella == Tabella::Prodotti);   // a barcode first, as the code search
    QCOMPARE(b->descrizione, QStringLiteral("Acqua naturale"));
    QCOMPARE(b->giacenza, 12.0);
    QCOMPARE(b->prezzoAcquisto, 0.2);
    const auto c = g.CercaProdotto(QStringLiteral("A7"));
    QVERIFY(c && c->id == 7 && c->tabella == Tabella::Prodotti);
    QVERIFY(!g.CercaProdotto(QStringLiteral("A")));   // exactly as scanned, no prefix
    QVERIFY(!g.CercaProdotto(QString()));
}

void TestGiornale::verifica_data()
{
    QTest::addColumn<Motore>("motore");
    QTest::addColumn<bool>("rigaPrima");   // the product had a counted row before the save
    QTest::addColumn<double>("totalePrima");
    QTest::addColumn<bool>("inviato");   // the commit was sent
    QTest::addColumn<QString>("dopo");   // what happened in the database since: SQL, or "" for nothing
    QTest::addColumn<int>("atteso");
    for (Motore m : MotoriDisponibili()) {
        const QString n = QLatin1Char(' ') + NomeMotore(m);
        const auto caso = [&](const char* nome, bool riga, double totale, bool inviato, const char* dopo,
                              Applicazione a) {
            QTest::newRow(qPrintable(QString::fromUtf8(nome) + n)) << m << riga << totale << inviato << QString::fromUtf8(dopo) << int(a);
        };
        const char* aggiunto = "UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 3";
        caso("added, applied", true, 4, true, aggiunto, Applicazione::Applicato);
        caso("added, not applied", true, 4, true, "", Applicazione::NonApplicato);
        caso("new row, applied", false, 0, true, "", Applicazione::Applicato);
        caso("new row, not applied", false, 0, true, "DELETE FROM InventarioReale", Applicazione::NonApplicato);
        caso("another station counted too", true, 4, true,
             "UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 5", Applicazione::Incerto);
        caso("the row deleted meanwhile", true, 4, true, "DELETE FROM InventarioReale", Applicazione::Incerto);
        caso("commit never sent", true, 4, false, "UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 3",
             Applicazione::NonApplicato);
    }
}

void TestGiornale::verifica()
{
    QFETCH(bool, rigaPrima);
    QFETCH(double, totalePrima);
    QFETCH(bool, inviato);
    QFETCH(QString, dopo);
    QFETCH(int, atteso);
    QTemporaryDir cartella;
    DatabaseProva db(MotoreCorrente(), cartella.path());
    // the table as the save left it, or not: a new row of 3, or the old total 4
    db.Riempi(Prodotti(), {}, {Contato(rigaPrima ? totalePrima : 3)});
    if (!dopo.isEmpty())
        db.Esegui(dopo);
    Connessione conn;
    conn.Apri(db.Stringa(), cartella.path());
    LetturaPrima prima;
    prima.letta = true;
    prima.riga = rigaPrima;
    prima.totale = totalePrima;
    prima.commitInviato = inviato;
    const auto righe = db.Interroga(QStringLiteral("SELECT IDInventarioReale, GiacenzaReale FROM InventarioReale"));
    const EsitoVerifica v = VerificaConteggio(conn, Biscotti(3), prima);
    QCOMPARE(int(v.esito), atteso);
    QCOMPARE(v.totaleAtteso, (rigaPrima ? totalePrima : 0) + 3);
    QCOMPARE(v.riga, !righe.isEmpty());
    if (v.riga)
        QCOMPARE(QString::number(v.totaleOra), righe[0][1]);
    if (v.esito == Applicazione::Applicato) {
        // as a save gives it: the row for the list and the log
        QCOMPARE(v.conteggio.chiave, righe[0][0].toLongLong());
        QCOMPARE(v.conteggio.totale, v.totaleAtteso);
        QCOMPARE(v.conteggio.nuovaRiga, !rigaPrima);
    }
    // nothing written
    QCOMPARE(db.Interroga(QStringLiteral("SELECT IDInventarioReale, GiacenzaReale FROM InventarioReale")), righe);
}

void TestGiornale::rispostaPersa_data()
{
    QTest::addColumn<int>("taglio");
    QTest::addColumn<bool>("rigaPrima");
    QTest::addColumn<QString>("totali");   // the table after the save and what it tells
    QTest::addColumn<int>("atteso");
    if (StringaTds().isEmpty())
        QSKIP("no SQL Server for the relay (CONTAMERCE_TDS)");
    using T = Staffetta::Taglio;
    QTest::newRow("answer lost after the commit, added") << int(T::DopoIlCommit) << true << "7" << int(Applicazione::Applicato);
    QTest::newRow("answer lost after the commit, new row") << int(T::DopoIlCommit) << false << "3" << int(Applicazione::Applicato);
    QTest::newRow("link cut before the commit") << int(T::PrimaDelCommit) << true << "4" << int(Applicazione::NonApplicato);
}

// On the server through a relay that cuts the link at the commit: the save
// reports a lost link with its commit sent, and the reopened connection tells
// whether the server applied it; applied once, never twice.
void TestGiornale::rispostaPersa()
{
    QFETCH(int, taglio);
    QFETCH(bool, rigaPrima);
    QFETCH(QString, totali);
    QFETCH(int, atteso);
    QTemporaryDir cartella;
    DatabaseProva db(Motore::Tds, cartella.path());
    db.Riempi(Prodotti(), {}, rigaPrima ? QList<ContatoProva>{Contato(4)} : QList<ContatoProva>{});
    Staffetta relay(PortaServer(db.StringaOdbc()));
    QVERIFY(relay.Porta() != 0);
    Connessione conn;
    conn.Apri(AttraversoStaffetta(db.StringaOdbc(), relay), cartella.path());
    relay.TagliaAlProssimoCommit(Staffetta::Taglio(taglio));
    LetturaPrima prima;
    bool annotata = false;
    try {
        RegistraConteggio(conn, Biscotti(3), &prima, [&](const LetturaPrima&) { annotata = true; });
        QFAIL("the save did not see the link cut");
    } catch (const Errore& e) {
        QVERIFY2(DatabaseNonRaggiungibile(e), qPrintable(e.Descrizione()));
    }
    QCOMPARE(relay.Tagli(), 1);
    QVERIFY(annotata && prima.letta && prima.commitInviato);
    QCOMPARE(prima.riga, rigaPrima);
    QCOMPARE(prima.totale, rigaPrima ? 4.0 : 0.0);
    // the next statement reopens the link
    const EsitoVerifica v = VerificaConteggio(conn, Biscotti(3), prima);
    QCOMPARE(int(v.esito), atteso);
    QCOMPARE(Totali(db), totali);
    if (v.esito == Applicazione::Applicato) {
        // the row the program wrote, as the list shows it
        if (!rigaPrima)
            QCOMPARE(v.conteggio.riga.size(), 1);
        QCOMPARE(v.conteggio.totale, totali.toDouble());
    }
    if (v.esito == Applicazione::NonApplicato) {
        // and only then is it sent again
        RegistraConteggio(conn, Biscotti(3));
        QCOMPARE(Totali(db), QStringLiteral("7"));
    }
}

QTEST_MAIN(TestGiornale)
#include "tst_giornale.moc"
