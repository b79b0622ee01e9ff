// Counting through an outage in the window: with the database away the counts
// wait on the station, shown as such, with no box in the way; when it is back
// they are applied once each, in order, with their lines of LOGSalvaRiga.Dat.
#include "staffetta_prova.h"
#include "support/finestra_prova.h"
#include "ui/inventario/controllo_giornale.h"
#include "ui/inventario/frm_da_verificare.h"
#include "dati/giornale.h"

#include <QFile>
#include <QTableWidget>

namespace {

QList<ProdottoProva> Prodotti()
{
    return {
        Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011")),
        Articolo(2, QStringLiteral("B2"), QStringLiteral("Biscotti"), QStringLiteral("8000000000028")),
        Articolo(3, QStringLiteral("C3"), QStringLiteral("Caffè"), QStringLiteral("8000000000035")),
        Articolo(4, QStringLiteral("D4"), QStringLiteral("Dadi"), QStringLiteral("8000000000042")),
    };
}

/// A station on its own database, which the test takes away and gives back:
/// the SQLite file moved away and back, or the SQL Server behind a relay that
/// refuses every link meanwhile.
struct Postazione {
    std::unique_ptr<DatabaseProva> dati;
    std::unique_ptr<Staffetta> relay;
    std::unique_ptr<FinestraProva> b;
    QString altrove;

    explicit Postazione(Motore motore, const QList<ContatoProva>& contati = {},
                        const QList<QPair<QString, QString>>& parametri = {})
    {
        if (motore == Motore::Tds) {
            dati = std::make_unique<DatabaseProva>(Motore::Tds, QDir::tempPath());
            dati->Riempi(Prodotti(), {}, contati);
            relay = std::make_unique<Staffetta>(PortaServer(dati->StringaOdbc()));
            b = std::make_unique<FinestraProva>(AttraversoStaffetta(dati->StringaOdbc(), *relay), parametri);
        } else {
            b = std::make_unique<FinestraProva>(Prodotti(), QList<ProdottoProva>{}, contati, Avvio::Nessuno);
            dati = nullptr;
            for (const auto& [chiave, valore] : parametri)
                QVERIFY(b->parametri.Scrivi(chiave, valore));
            QVERIFY(b->parametri.Scrivi(QStringLiteral("StrConnPrincipale"), b->stringa));
            b->Avvia();
            altrove = b->db + QStringLiteral(".spostato");
        }
    }
    void Via()
    {
        if (relay)
            relay->Interrompi();
        else
            QVERIFY(QFile::rename(b->db, altrove));
    }
    void Ritorno()
    {
        if (relay)
            relay->Riprendi();
        else
            QVERIFY(QFile::rename(altrove, b->db));
    }
    QList<QStringList> Interroga(const QString& sql) { return dati ? dati->Interroga(sql) : b->Interroga(sql); }
    /// code=total of every counted row, by code
    QString Totali()
    {
        QStringList t;
        for (const QStringList& r : Interroga(QStringLiteral(
                 "SELECT CodInterno, GiacenzaReale FROM InventarioReale ORDER BY CodInterno")))
            t << r[0] + QLatin1Char('=') + r[1];
        return t.join(QLatin1Char(' '));
    }
    GiornaleConteggi& giornale() { return *b->f().giornale(); }
    QString Indicatore()
    {
        auto* l = b->Widget<QLabel>("lblInAttesa");
        return l->isVisible() ? l->text() : QString();
    }
    /// The lines of the list that are not stored rows, as the list shows their description.
    QStringList LineeInAttesa()
    {
        QStringList l;
        ModelloInventario& m = b->lista();
        for (int r = m.RigheSalvate(); r < m.rowCount(); ++r)
            l << m.Testo(r, ModelloInventario::Descrizione) + QLatin1Char('|') + m.Testo(r, ModelloInventario::QtaReale);
        return l;
    }
};

}   // namespace

class TestGiornaleFinestra : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void interruzione_data();
    void interruzione();
    void rispostaPersa_data();
    void rispostaPersa();
    void nonApplicabili_data();
    void nonApplicabili();
    void rispostaPersaSenzaGiornale_data();
    void rispostaPersaSenzaGiornale();
    void chiusuraConConteggiInAttesa();
};

void TestGiornaleFinestra::interruzione_data()
{
    QTest::addColumn<Motore>("motore");
    QTest::addColumn<bool>("riavvio");   // the program killed and started again, or left running
    for (Motore m : MotoriDisponibili()) {
        if (m == Motore::OdbcSqlite)
            continue;
        QTest::newRow(qPrintable(QStringLiteral("left running ") + NomeMotore(m))) << m << false;
        QTest::newRow(qPrintable(QStringLiteral("killed and started again ") + NomeMotore(m))) << m << true;
    }
}

void TestGiornaleFinestra::interruzione()
{
    QFETCH(Motore, motore);
    QFETCH(bool, riavvio);
#ifdef Q_OS_WIN
    if (motore == Motore::Sqlite)
        QSKIP("Windows does not let an open database file be moved away");
#endif
    Postazione p(motore);
    FinestraProva& b = *p.b;
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("2"));
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("1"));
    QCOMPARE(p.Totali(), QStringLiteral("A1=2 B2=1"));
    QCOMPARE(b.RigheLog().size(), 3);   // its header and two counts
    QCOMPARE(p.Indicatore(), QString());

    p.Via();
    b.suoni.clear();
    {
        RispondiModali r;
        // two products loaded before, two never seen, one code no product has
        b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
        QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QString());   // saved: the detail emptied
        b.Scansiona(QStringLiteral("B2"));
        QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("Biscotti"));
        b.Quantita(QStringLiteral("1"));
        b.Scansiona(QStringLiteral("8000000000035"));
        QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("in attesa di verifica"));
        QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("TxtCopieReali"));
        b.Quantita(QStringLiteral("4"));
        b.Conta(QStringLiteral("D4"), QStringLiteral("5"));
        b.Conta(QStringLiteral("8009999999999"), QStringLiteral("1"));
        QVERIFY2(r.visti.isEmpty(), qPrintable(r.visti.isEmpty() ? QString() : r.visti[0].testo));
    }
    QVERIFY(b.errori.isEmpty());
    QCOMPARE(p.Indicatore(), QStringLiteral("IN ATTESA 5"));
    QCOMPARE(p.LineeInAttesa(),
             (QStringList{QStringLiteral("\u25CF IN ATTESA: Acqua naturale|+3"), QStringLiteral("\u25CF IN ATTESA: Biscotti|+1"),
                          QStringLiteral("\u25CF IN ATTESA: in attesa di verifica|+4"),
                          QStringLiteral("\u25CF IN ATTESA: in attesa di verifica|+5"),
                          QStringLiteral("\u25CF IN ATTESA: in attesa di verifica|+1")}));
    // its own tone, never the stored count's
    QCOMPARE(b.suoni.count(Suoni::Suono::InAttesa), 5);
    QCOMPARE(b.suoni.count(Suoni::Suono::Salvato), 0);
    QCOMPARE(b.lista().Testo(b.lista().RigheSalvate(), ModelloInventario::Barcode), QStringLiteral("8000000000011"));
    QCOMPARE(b.RigheLog().size(), 3);   // nothing is in the database yet

    p.Ritorno();
    if (riavvio)
        b.Avvia();   // killed: no closing, nothing but the folder stays
    // applied at the start, or by the program's own next try
    QTRY_COMPARE_WITH_TIMEOUT(p.giornale().ContaInAttesa(), 0, 30000);
    QCOMPARE(p.Totali(), QStringLiteral("A1=5 B2=2 C3=4 D4=5"));
    QStringList log = b.RigheLog();
    QCOMPARE(log.size(), 7);
    for (int i = 3; i < 7; ++i)
        QVERIFY2(log[i].startsWith(QStringLiteral("Salva")), qPrintable(log[i]));
    // in the order they were counted
    QVERIFY(log[3].contains(QStringLiteral("Acqua naturale")) && log[4].contains(QStringLiteral("Biscotti"))
            && log[5].contains(QStringLiteral("Caffè")) && log[6].contains(QStringLiteral("Dadi")));
    QCOMPARE(p.Indicatore(), QStringLiteral("DA VERIFICARE 1"));
    QCOMPARE(p.LineeInAttesa(), QStringList{QStringLiteral("\u25B2 DA VERIFICARE: in attesa di verifica|+1")});
    QCOMPARE(p.giornale().DaVerificare().at(0).motivo, QStringLiteral("Nessun prodotto ha il codice 8009999999999."));
    QCOMPARE(b.lista().RigheSalvate(), 4);
    QVERIFY(b.errori.isEmpty());

    // the operator puts it on a product: stored there, and logged
    FrmDaVerificare d(b.f().controlloGiornale().ripresa(), &b.f());
    d.show();
    RispondiModali r({QMessageBox::Yes});
    auto* codice = Widget<QLineEdit>(&d, "txtCodiceProdotto");
    codice->setText(QStringLiteral("A1"));
    QTest::mouseClick(Widget<QPushButton>(&d, "cmdApplica"), Qt::LeftButton);
    QCOMPARE(r.visti.size(), 1);
    QCOMPARE(r.visti[0].testo, QStringLiteral("Applicare la quantità 1 a \"Acqua naturale\" (codice A1)?"));
    QCOMPARE(p.Totali(), QStringLiteral("A1=6 B2=2 C3=4 D4=5"));
    QCOMPARE(b.RigheLog().size(), 8);
    QCOMPARE(p.Indicatore(), QString());
    QCOMPARE(p.LineeInAttesa(), QStringList());
    QCOMPARE(Widget<QTableWidget>(&d, "lstDaVerificare")->rowCount(), 0);
    QVERIFY(b.errori.isEmpty());
}

void TestGiornaleFinestra::rispostaPersa_data()
{
    QTest::addColumn<int>("taglio");
    QTest::addColumn<bool>("interrompi");           // the server stays away after the cut
    QTest::addColumn<QString>("altraPostazione");   // added by another station before it is back
    QTest::addColumn<QString>("totale");
    QTest::addColumn<bool>("daVerificare");
    if (StringaTds().isEmpty())
        QSKIP("no SQL Server for the relay (CONTAMERCE_TDS)");
    using T = Staffetta::Taglio;
    QTest::newRow("answer lost, told at once") << int(T::DopoIlCommit) << false << ""
                                               << "7" << false;
    QTest::newRow("cut before the commit") << int(T::PrimaDelCommit) << false << ""
                                           << "7" << false;
    QTest::newRow("answer lost, told when the server is back") << int(T::DopoIlCommit) << true << ""
                                                               << "7" << false;
    QTest::newRow("answer lost, another station counted meanwhile") << int(T::DopoIlCommit) << true << "5"
                                                                    << "12"
                                                                    << true;
}

// The save's commit reaches the server and its answer is lost (or the link is
// cut before it): the count is stored once, never twice, and when another
// station changed the row meanwhile it goes to the operator with both figures.
/// What the error reports said, for a failure's message.
QString Errori(const FinestraProva& b)
{
    QStringList t;
    for (const RapportoErrore& e : b.errori)
        t << QString::number(e.numero) + QLatin1Char(' ') + QString::number(e.linea) + QLatin1Char(' ') + e.descrizione;
    return t.join(QLatin1Char('\n'));
}

void TestGiornaleFinestra::rispostaPersa()
{
    QFETCH(int, taglio);
    QFETCH(bool, interrompi);
    QFETCH(QString, altraPostazione);
    QFETCH(QString, totale);
    QFETCH(bool, daVerificare);
    ContatoProva biscotti;
    biscotti.descrizione = QStringLiteral("Biscotti");
    biscotti.barcode = QStringLiteral("8000000000028");
    biscotti.prezzoPubblico = 2.5;
    biscotti.prezzoAcquisto = 1.25;
    biscotti.giacenzaReale = 4;
    biscotti.giacenzaStatistica = 10;
    biscotti.idTarvino = 2;
    biscotti.codice = QStringLiteral("B2");
    Postazione p(Motore::Tds, {biscotti});
    FinestraProva& b = *p.b;
    {
        RispondiModali r;
        b.Scansiona(QStringLiteral("8000000000028"));
        p.relay->TagliaAlProssimoCommit(Staffetta::Taglio(taglio), interrompi);
        b.Quantita(QStringLiteral("3"));
        QCOMPARE(p.relay->Tagli(), 1);
        QVERIFY2(r.visti.isEmpty(), qPrintable(r.visti.isEmpty() ? QString() : r.visti[0].testo));
    }
    if (interrompi) {
        QCOMPARE(p.Indicatore(), QStringLiteral("IN ATTESA 1"));
        QVERIFY(p.giornale().InAttesa().at(0).inviata);   // the row is read before anything is sent again
        if (!altraPostazione.isEmpty())
            p.dati->Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + ") + altraPostazione);
        p.Ritorno();
    }
    QTRY_COMPARE_WITH_TIMEOUT(p.giornale().ContaInAttesa(), 0, 30000);
    QCOMPARE(p.Totali(), QStringLiteral("B2=") + totale);
    QCOMPARE(b.RigheLog().size(), daVerificare ? 0 : 2);   // with its header
    if (daVerificare) {
        QCOMPARE(p.Indicatore(), QStringLiteral("DA VERIFICARE 1"));
        const VoceGiornale v = p.giornale().DaVerificare().at(0);
        QVERIFY2(v.motivo.contains(QStringLiteral("Totale ora 12; con il conteggio sarebbe 7.")), qPrintable(v.motivo));
        // discarded by the operator, and logged
        FrmDaVerificare d(b.f().controlloGiornale().ripresa(), &b.f());
        d.show();
        RispondiModali conferma({QMessageBox::Yes});
        QTest::mouseClick(Widget<QPushButton>(&d, "cmdScarta"), Qt::LeftButton);
        QCOMPARE(conferma.visti.size(), 1);
        QCOMPARE(p.giornale().Voce(v.id)->stato, VoceGiornale::Stato::Scartata);
        QCOMPARE(b.RigheLog().size(), 2);
        QVERIFY2(b.RigheLog().at(1).startsWith(QStringLiteral("Scarta")), qPrintable(b.RigheLog().at(1)));
        QCOMPARE(p.Totali(), QStringLiteral("B2=12"));
    } else {
        QVERIFY2(b.RigheLog().at(1).startsWith(QStringLiteral("Salva")), qPrintable(b.RigheLog().at(1)));
    }
    QCOMPARE(p.Indicatore(), QString());
    QVERIFY2(b.errori.isEmpty(), qPrintable(Errori(b)));
}

void TestGiornaleFinestra::nonApplicabili_data()
{
    QTest::addColumn<Motore>("motore");
    QTest::addColumn<QString>("sqlite");   // done from outside while the database is away
    QTest::addColumn<QString>("sqlServer");
    QTest::addColumn<QString>("motivo");   // how the reason begins
    for (Motore m : MotoriDisponibili()) {
        if (m == Motore::OdbcSqlite)
            continue;
        const QString n = QLatin1Char(' ') + NomeMotore(m);
        QTest::newRow(qPrintable(QStringLiteral("product deleted meanwhile") + n))
            << m << "DELETE FROM Prodotti WHERE IDProdotto = 2"
            << "DELETE FROM Prodotti WHERE IDProdotto = 2"
            << "Il prodotto non c'è più nel database.";
        QTest::newRow(qPrintable(QStringLiteral("refused by the database") + n))
            << m
            << "CREATE TRIGGER rifiuta BEFORE INSERT ON InventarioReale WHEN NEW.IDProdottoTarvino = 2 "
               "BEGIN SELECT RAISE(ABORT, 'quantita rifiutata'); END"
            << "CREATE TRIGGER rifiuta ON InventarioReale AFTER INSERT AS "
               "IF EXISTS (SELECT 1 FROM inserted WHERE IDProdottoTarvino = 2) THROW 50000, 'quantita rifiutata', 1"
            << "Il database ha rifiutato il conteggio: ";
    }
}

// A count that cannot be applied by itself goes to the operator, and the ones
// after it still go in.
void TestGiornaleFinestra::nonApplicabili()
{
    QFETCH(Motore, motore);
    QFETCH(QString, sqlite);
    QFETCH(QString, sqlServer);
    QFETCH(QString, motivo);
#ifdef Q_OS_WIN
    if (motore == Motore::Sqlite)
        QSKIP("Windows does not let an open database file be moved away");
#endif
    Postazione p(motore);
    FinestraProva& b = *p.b;
    b.Scansiona(QStringLiteral("8000000000028"));   // loaded once: known while away
    b.Scansiona(QStringLiteral("8000000000011"));
    p.Via();
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("2"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    QCOMPARE(p.Indicatore(), QStringLiteral("IN ATTESA 2"));
    if (p.dati)
        p.dati->Esegui(sqlServer);
    else
        EseguiSqlite(p.altrove, sqlite);
    p.Ritorno();
    QTRY_COMPARE_WITH_TIMEOUT(p.giornale().ContaInAttesa(), 0, 30000);
    QCOMPARE(p.Totali(), QStringLiteral("A1=3"));
    QCOMPARE(p.Indicatore(), QStringLiteral("DA VERIFICARE 1"));
    const QList<VoceGiornale> v = p.giornale().DaVerificare();
    QCOMPARE(v.size(), 1);
    QCOMPARE(v[0].conteggio.idTarvino, 2);
    QVERIFY2(v[0].motivo.startsWith(motivo), qPrintable(v[0].motivo));
    QCOMPARE(b.RigheLog().size(), 2);
    QVERIFY2(b.errori.isEmpty(), qPrintable(Errori(b)));
}

void TestGiornaleFinestra::rispostaPersaSenzaGiornale_data()
{
    QTest::addColumn<int>("taglio");
    if (StringaTds().isEmpty())
        QSKIP("no SQL Server for the relay (CONTAMERCE_TDS)");
    QTest::newRow("answer lost after the commit") << int(Staffetta::Taglio::DopoIlCommit);
    QTest::newRow("cut before the commit") << int(Staffetta::Taglio::PrimaDelCommit);
}

// Without the journal (GiornaleConteggi=0) too, a save whose link broke at
// the commit is looked up before the operator is told: stored after all, or
// not saved and kept in the fields for Enter, never counted twice.
void TestGiornaleFinestra::rispostaPersaSenzaGiornale()
{
    QFETCH(int, taglio);
    Postazione p(Motore::Tds, {}, {{QStringLiteral("GiornaleConteggi"), QStringLiteral("0")}});
    FinestraProva& b = *p.b;
    QVERIFY(!b.f().giornale());
    RispondiModali r;
    b.Scansiona(QStringLiteral("8000000000028"));
    p.relay->TagliaAlProssimoCommit(Staffetta::Taglio(taglio));
    b.Quantita(QStringLiteral("3"));
    QCOMPARE(p.relay->Tagli(), 1);
    if (taglio == int(Staffetta::Taglio::DopoIlCommit)) {
        QVERIFY2(r.visti.isEmpty(), qPrintable(r.visti.isEmpty() ? QString() : r.visti[0].testo));
        QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QString());
    } else {
        QCOMPARE(r.visti.size(), 1);
        QCOMPARE(r.visti[0].testo, QStringLiteral("Il collegamento con il database si è interrotto: il conteggio non è "
                                                  "stato salvato.\nIl prodotto e la quantità restano: premere Invio "
                                                  "per riprovare."));
        QCOMPARE(p.Totali(), QString());
        QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
        QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("TxtCopieReali"));
        QTest::keyClick(b.Widget<QLineEdit>("TxtCopieReali"), Qt::Key_Return);
    }
    QCOMPARE(p.Totali(), QStringLiteral("B2=3"));
    QCOMPARE(b.RigheLog().size(), 2);
    QVERIFY2(b.errori.isEmpty(), qPrintable(Errori(b)));
}

// Closing with counts waiting asks first, and says when they go.
void TestGiornaleFinestra::chiusuraConConteggiInAttesa()
{
#ifdef Q_OS_WIN
    // Windows does not let the open database file be moved away: the server goes instead
    if (StringaTds().isEmpty())
        QSKIP("Windows does not let an open database file be moved away, and there is no TDS server");
    Postazione p(Motore::Tds);
#else
    Postazione p(Motore::Sqlite);
#endif
    FinestraProva& b = *p.b;
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("2"));
    p.Via();
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    {
        RispondiModali r({QMessageBox::No});
        b.f().close();
        QCOMPARE(r.visti.size(), 1);
        QCOMPARE(r.visti[0].testo, QStringLiteral("2 conteggi sono in attesa del database.\nSono conservati su questa "
                                                  "postazione e saranno applicati al prossimo avvio.\n\n"
                                                  "Chiudere il programma?"));
        QVERIFY(b.f().isVisible());
    }
    RispondiModali r({QMessageBox::Yes});
    b.f().close();
    QVERIFY(!b.f().isVisible());
    p.Ritorno();
    b.Avvia();
    QTRY_COMPARE_WITH_TIMEOUT(p.giornale().ContaInAttesa(), 0, 30000);
    QCOMPARE(p.Totali(), QStringLiteral("A1=6"));
}

QTEST_MAIN(TestGiornaleFinestra)
#include "tst_giornale_finestra.moc"
