// Two stations counting on one database: every count lands once, one row per
// product, whatever the order of the saves.
#include "support/finestra_prova.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "lavori/aggiornamento_lista.h"
#include "dati/conteggio.h"
#include "dati/lista_inventario.h"
#include "support/database_prova.h"
#include "support/piattaforma_prova.h"

#include <QThread>

#include <atomic>

namespace {

QList<ProdottoProva> Prodotti()
{
    return {
        Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011")),
        Articolo(2, QStringLiteral("B2"), QStringLiteral("Biscotti"), QStringLiteral("8000000000028")),
    };
}

QList<ProdottoProva> Eliminati()
{
    return {Articolo(100, QStringLiteral("E1"), QStringLiteral("Vecchio prodotto"), QStringLiteral("8005555555555"))};
}

// Callers pass one of the two ids as 0, so their sum is the id in use: Di(0, 100, 1) is described
// as "Prodotto 100".
Conteggio Di(qint64 idTarvino, qint64 idEliminato, double quantita)
{
    Conteggio c;
    c.descrizione = QStringLiteral("Prodotto %1").arg(idTarvino + idEliminato);
    c.data = QDate(2024, 12, 17);
    c.idTarvino = idTarvino;
    c.idEliminato = idEliminato;
    c.quantita = quantita;
    return c;
}

}   // namespace

class TestDuePostazioni : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void finestreAlterne();
    void salvataggiContemporanei_data();
    void salvataggiContemporanei();
    void postazioneOdbc();
    void listaDellAltraPostazione();
    void ricaricaCompleta();
    void comeLaRicarica_data() { MotoriProva(); }
    void comeLaRicarica();
};

void TestDuePostazioni::finestreAlterne()
{
    FinestraProva a(Prodotti(), Eliminati());
    FinestraProva b(a);   // its list was loaded before any count of a

    a.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("2"));   // finds a's row
    b.Conta(QStringLiteral("8005555555555"), QStringLiteral("1"));
    a.Conta(QStringLiteral("8005555555555"), QStringLiteral("1,5"));
    a.Conta(QStringLiteral("8000000000028"), QStringLiteral("4"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("-1"));

    QCOMPARE(a.Tabella(), (QList<QStringList>{{"1", "Acqua naturale", "4", "1", "0"}, {"2", "Vecchio prodotto", "2.5", "0", "100"}, {"3", "Biscotti", "4", "2", "0"}}));
    // each log line holds the total as stored, the other station's counts included
    QCOMPARE(b.RigheLog().mid(1),
             (QStringList{RigaLog("Salva", "1", "Acqua naturale", "1", "0", "8000000000011", "A1", "5", "2"),
                          RigaLog("Salva", "", "Vecchio prodotto", "0", "100", "8005555555555", "E1", "1", ""),
                          RigaLog("Salva", "1", "Acqua naturale", "1", "0", "8000000000011", "A1", "4", "-1")}));
    QCOMPARE(a.RigheLog().at(2),
             RigaLog("Salva", "2", "Vecchio prodotto", "0", "100", "8005555555555", "E1", "2,5", "1,5"));
    QTRY_COMPARE_WITH_TIMEOUT(b.lista().rowCount(), 3, 1000);   // a's row, after b's save
    QVERIFY(a.errori.isEmpty());
    QVERIFY(b.errori.isEmpty());
}

void TestDuePostazioni::salvataggiContemporanei_data() { MotoriProva(); }
void TestDuePostazioni::salvataggiContemporanei()
{
    PiattaformaProva cartella;
    DatabaseProva db(MotoreCorrente(), cartella.CartellaProgramma(), QStringLiteral("condiviso.db"));
    db.Riempi(Prodotti(), Eliminati());
    const QString stringa = db.Stringa();

    // Two stations, each with its own connection, saving the same
    // three products at the same time, as fast as they can.
    constexpr int Giri = 150;
    std::atomic<int> pronte{0};
    QStringList errori;
    QMutex m;
    auto postazione = [&](double quantita) {
        return QThread::create([&, quantita] {
            PiattaformaProva p;
            Connessione conn;
            try {
                conn.Apri(stringa, p.CartellaProgramma());
                ++pronte;
                while (pronte < 2)
                    QThread::yieldCurrentThread();
                for (int i = 0; i < Giri; ++i) {
                    RegistraConteggio(conn, Di(1, 0, quantita));
                    RegistraConteggio(conn, Di(0, 100, quantita));
                    RegistraConteggio(conn, Di(2, 0, 1));
                }
            } catch (const Errore& e) {
                QMutexLocker l(&m);
                errori << e.Descrizione();
                ++pronte;
            }
        });
    };
    std::unique_ptr<QThread> uno(postazione(1)), due(postazione(0.5));
    uno->start();
    due->start();
    QVERIFY(uno->wait(60000));
    QVERIFY(due->wait(60000));
    QVERIFY2(errori.isEmpty(), qPrintable(errori.join(QLatin1Char('\n'))));

    QCOMPARE(db.Interroga(QStringLiteral("SELECT IDProdottoTarvino, IDProdottoEliminato, COUNT(*), "
                                         "SUM(GiacenzaReale) FROM InventarioReale "
                                         "GROUP BY IDProdottoTarvino, IDProdottoEliminato ORDER BY 1, 2")),
             (QList<QStringList>{{"0", "100", "1", "225"}, {"1", "0", "1", "225"}, {"2", "0", "1", "300"}}));
}

void TestDuePostazioni::postazioneOdbc()
{
    // the second station through ODBC, the client path a SQL Server takes
    if (!OdbcSqliteDisponibile())
        QSKIP("no SQLite ODBC driver on this machine");
    FinestraProva a(Prodotti(), Eliminati());
    FinestraProva b(a, true);
    QCOMPARE(b.principale.connessione().db().driverName(), QStringLiteral("QODBC"));

    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("2,5"));
    a.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1,25"));
    b.Conta(QStringLiteral("8005555555555"), QStringLiteral("3"));
    QCOMPARE(a.Tabella(), (QList<QStringList>{{"1", "Acqua naturale", "4.75", "1", "0"}, {"2", "Vecchio prodotto", "3", "0", "100"}}));
    QCOMPARE(b.RigheLog().at(2),
             RigaLog("Salva", "1", "Acqua naturale", "1", "0", "8000000000011", "A1", "4,75", "1,25"));
    QCOMPARE(b.lista().rowCount(), 2);
    QCOMPARE(b.lista().Testo(0, ModelloInventario::QtaReale), QStringLiteral("4,75"));
    QCOMPARE(b.lista().Testo(0, ModelloInventario::DataInv), QStringLiteral("17/12/2024"));
    QCOMPARE(b.lista().Evidenziata(), 1);
    QCOMPARE(b.Totali(), QStringLiteral("25|9,6875|15,31"));

    RispondiModali r({QMessageBox::Yes});
    b.ScegliRiga(1);
    QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    QCOMPARE(a.Tabella().size(), 1);
    QVERIFY(a.errori.isEmpty());
    QVERIFY(b.errori.isEmpty());
}

void TestDuePostazioni::listaDellAltraPostazione()
{
    // b's list follows a's counts and deletions: after b's next save, and
    // while b is idle; b's check marks stay where a reload would keep no line.
    FinestraProva a(Prodotti(), Eliminati());
    FinestraProva b(a);
    QVERIFY(!b.f().controlloLista().RicaricaCompleta());
    a.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    a.Conta(QStringLiteral("8005555555555"), QStringLiteral("1"));
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("2"));
    // the saved row at once, highlighted; a's two within a second
    QCOMPARE(b.lista().rowCount(), 1);
    QCOMPARE(b.lista().Evidenziata(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(b.lista().rowCount(), 3, 1000);
    QCOMPARE(b.lista().Testo(b.lista().Evidenziata(), ModelloInventario::ID), QStringLiteral("3"));
    QCOMPARE(b.Totali(), QStringLiteral("37,5|7,5|30,00"));

    b.lista().ImpostaSpunta(0, true);
    b.lista().ImpostaSpunta(2, true);
    RispondiModali r({QMessageBox::Yes});
    a.ScegliRiga(1);
    QTest::mouseClick(a.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    a.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(b.lista().rowCount(), 2, 5000);   // idle: no save in b
    QTRY_COMPARE(b.lista().Testo(0, ModelloInventario::QtaReale), QStringLiteral("4"));
    QVERIFY(b.lista().Spuntata(0) && b.lista().Spuntata(1));
    QCOMPARE(b.lista().Evidenziata(), 1);
    QCOMPARE(b.Totali(), QStringLiteral("25|7,5|17,50"));
    QVERIFY(a.errori.isEmpty());
    QVERIFY(b.errori.isEmpty());
}

void TestDuePostazioni::ricaricaCompleta()
{
    // RicaricaCompleta=1: every save reads the whole table again, as it is.
    FinestraProva a(Prodotti(), Eliminati());
    FinestraProva b(a);
    QVERIFY(b.parametri.Scrivi(QStringLiteral("RicaricaCompleta"), QStringLiteral("1")));
    b.Avvia();
    QVERIFY(b.f().controlloLista().RicaricaCompleta());
    a.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("2"));
    QCOMPARE(b.lista().rowCount(), 2);
    QCOMPARE(b.lista().Evidenziata(), 1);
    QVERIFY(!b.f().controlloLista().aggiornamento()->Occupato());
    QVERIFY(b.errori.isEmpty());
}

namespace {

// Every cell of the list, and the totals, as the window shows them.
QStringList Mostrato(FinestraProva& p)
{
    QStringList t;
    const ModelloInventario& m = p.lista();
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList riga;
        for (int c = 0; c < ModelloInventario::NumeroColonne; ++c)
            riga << m.Testo(r, c);
        t << riga.join(QLatin1Char('|'));
    }
    return t << p.Totali();
}

}   // namespace

void TestDuePostazioni::comeLaRicarica()
{
    // b's list, brought up to date by its refreshes (the new keys, then the
    // whole table), is the list a reload shows, after every kind of change:
    // its own counts, additions, deletions and undo, another station's new
    // rows, additions and deletions, another program's changes.
    FinestraProva a(Prodotti(), Eliminati());
    FinestraProva b(a);
    FinestraProva riferimento(a);
    auto uguale = [&](const char* passo) {
        auto fermo = [&] { return !b.f().controlloLista().InAggiornamento(); };
        for (bool completa : {false, true}) {
            QTRY_VERIFY(fermo());
            if (completa)
                b.f().controlloLista().aggiornamento()->CompletaSubito();
            b.f().controlloLista().RichiediAggiornamento();
            QTRY_VERIFY(fermo());
        }
        riferimento.f().CaricaDati();
        QCOMPARE(Mostrato(b), Mostrato(riferimento));
        QVERIFY2(b.errori.isEmpty(), passo);
    };
    auto eliminaIn = [](FinestraProva& p, int riga) {
        RispondiModali r({QMessageBox::Yes});
        p.ScegliRiga(riga);
        QTest::mouseClick(p.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    };

    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    uguale("conteggio");
    a.Conta(QStringLiteral("8000000000028"), QStringLiteral("2"));
    a.Conta(QStringLiteral("8005555555555"), QStringLiteral("1"));
    uguale("righe nuove dell'altra postazione");
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1,5"));
    uguale("aggiunta");
    a.Conta(QStringLiteral("8000000000028"), QStringLiteral("4"));
    uguale("aggiunta dell'altra postazione");
    eliminaIn(a, 0);
    uguale("riga eliminata dall'altra postazione");
    a.Conta(QStringLiteral("8000000000011"), QStringLiteral("2"));   // a new row after the deleted one
    b.Conta(QStringLiteral("8005555555555"), QStringLiteral("2"));
    uguale("riga nuova e aggiunta");
    eliminaIn(b, 0);
    uguale("riga eliminata");
    {
        RispondiModali r({QMessageBox::Yes});
        b.Tasto(Qt::Key_F4);
    }
    uguale("annullamento");
    // another program: a total, a deletion, a row put in with a key below the last
    DatabaseProva& db = *a.dati;
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 0.5"));
    uguale("altro programma: totali");
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = (SELECT MAX(IDInventarioReale) "
                             "FROM InventarioReale)"));
    uguale("altro programma: l'ultima riga eliminata");
    a.Conta(QStringLiteral("8000000000028"), QStringLiteral("1"));
    uguale("dopo l'ultima riga eliminata");
    QVERIFY(a.errori.isEmpty());
}

QTEST_MAIN(TestDuePostazioni)
#include "tst_due_postazioni.moc"
