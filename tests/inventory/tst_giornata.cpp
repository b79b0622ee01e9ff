// An operator's day through the window: a station moved to another database,
// the cursor after a deletion or an undo, a count by the keyboard alone.
#include "support/finestra_prova.h"

#include "ui/inventario/controllo_giornale.h"
#include "ui/inventario/frm_da_contare.h"
#include "support/cartella_prova.h"

#include <QStatusBar>
#include <QTableView>

class TestGiornata : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cambioDatabase_data();
    void cambioDatabase();
    void cambioVersoDatabaseAssente();
    void conteggiDiUnAltroDatabase_data() { cambioDatabase_data(); }
    void conteggiDiUnAltroDatabase();
    void scansioneDopoEliminazione_data();
    void scansioneDopoEliminazione();
    void contaPerDescrizione_data() { MotoriProva(); }
    void contaPerDescrizione();
    void contaDaContare_data() { MotoriProva(); }
    void contaDaContare();
    void tabulazione();
};

namespace {

QList<ProdottoProva> Negozio(const QString& prefisso, const QString& descrizione)
{
    return {Articolo(1, prefisso + QStringLiteral("1"), descrizione + QStringLiteral(" uno"),
                     prefisso + QStringLiteral("001")),
            Articolo(2, prefisso + QStringLiteral("2"), descrizione + QStringLiteral(" due"),
                     prefisso + QStringLiteral("002")),
            Articolo(3, prefisso + QStringLiteral("3"), descrizione + QStringLiteral(" tre"),
                     prefisso + QStringLiteral("003"))};
}

ContatoProva Contato(const QString& descrizione, qint64 idTarvino, double quantita)
{
    ContatoProva c;
    c.descrizione = descrizione;
    c.barcode = QStringLiteral("BC%1").arg(idTarvino);
    c.codice = QStringLiteral("COD%1").arg(idTarvino);
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaReale = quantita;
    c.giacenzaStatistica = 10;
    c.idTarvino = idTarvino;
    return c;
}

/// A new connection saved as the configuration dialog saves it.
void SalvaConnessione(FinestraProva& p, const QString& stringa)
{
    QVERIFY(p.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa));
    p.principale.StringaConnessione = stringa;
}

/// Keys typed where the cursor is, as a scanner types them, then Enter.
void DoveStaIlCursore(FinestraProva& p, const QString& testo)
{
    p.f().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.finestra.get()));
    QWidget* w = QApplication::focusWidget();
    QVERIFY2(w, "no field has the cursor");
    QTest::keyClicks(w, testo);
    QTest::keyClick(w, Qt::Key_Return);
}

/// A key where the cursor is, in the window or in a dialog over it.
void Premi(int tasto)
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY2(w, "no field has the cursor");
    QTest::keyClick(w, Qt::Key(tasto));
}

QString Fuoco() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }

QString Avanzamento(FinestraProva& p) { return p.Widget<QLabel>("lblAvanzamento")->text(); }

}   // namespace

void TestGiornata::cambioDatabase_data()
{
    QTest::addColumn<Motore>("verso");
    for (Motore m : MotoriDisponibili())
        if (m != Motore::OdbcSqlite)
            QTest::newRow(qPrintable(QStringLiteral("SQLite verso ") + NomeMotore(m))) << m;
}

// A running station whose connection is changed: at the next test of the
// indicator everything the window shows and stores is of the new database.
void TestGiornata::cambioDatabase()
{
    QFETCH(Motore, verso);
    CartellaProva cartella;
    DatabaseProva prima(Motore::Sqlite, cartella.CartellaProgramma(), QStringLiteral("demo.db"));
    prima.Riempi(Negozio(QStringLiteral("A"), QStringLiteral("Pane")), {},
                 {Contato(QStringLiteral("Pane uno"), 1, 4)});
    DatabaseProva dopo(verso, cartella.CartellaProgramma(), QStringLiteral("negozio.db"));
    dopo.Riempi(Negozio(QStringLiteral("B"), QStringLiteral("Vino")), {},
                {Contato(QStringLiteral("Vino uno"), 1, 2), Contato(QStringLiteral("Vino due"), 2, 1)});

    FinestraProva p(prima.Stringa());
    QTRY_VERIFY(Avanzamento(p).startsWith(QStringLiteral("Contati 1 di 3 prodotti")));
    QCOMPARE(p.lista().rowCount(), 1);

    SalvaConnessione(p, dopo.Stringa());
    // until the next test the station stays on the first one, whole
    p.Conta(QStringLiteral("A002"), QStringLiteral("1"));
    QCOMPARE(prima.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("2"));
    QCOMPARE(p.lista().rowCount(), 2);

    QTest::mouseClick(p.Widget<QLabel>("lblTest1"), Qt::LeftButton);
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QCOMPARE(p.lista().rowCount(), 2);
    QCOMPARE(p.lista().data(p.lista().index(0, ModelloInventario::Descrizione)).toString(), QStringLiteral("Vino uno"));
    QCOMPARE(p.Totali(), QStringLiteral("25|3,75|21,25"));   // at the purchase price
    QTRY_VERIFY2(Avanzamento(p).startsWith(QStringLiteral("Contati 2 di 3 prodotti")), qPrintable(Avanzamento(p)));

    {   // the undo of the first database's count is gone with it
        RispondiModali modali;
        p.Tasto(Qt::Key_F4);
        QTRY_COMPARE(modali.visti.size(), 1);
        QCOMPARE(modali.visti[0].testo, QStringLiteral("Nessun conteggio da annullare."));
    }

    // the description search asks the new database
    p.Widget<QLineEdit>("txtNome")->setFocus();
    QTest::keyClicks(p.Widget<QLineEdit>("txtNome"), QStringLiteral("vino t"));
    p.f().AttendiRicerca();
    QCOMPARE(p.Righe().size(), 1);
    QVERIFY2(p.Righe().at(0).contains(QStringLiteral("Vino tre")), qPrintable(p.Righe().at(0)));

    // a code of the first database only is unknown; the new one's is counted there
    p.Scansiona(QStringLiteral("A003"));
    QVERIFY(p.Widget<QLineEdit>("TxtIdProdotto")->text().isEmpty());
    p.Conta(QStringLiteral("B003"), QStringLiteral("5"));
    QCOMPARE(dopo.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = 3")),
             QStringLiteral("5"));
    QCOMPARE(prima.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("2"));
    QCOMPARE(p.lista().rowCount(), 3);
    QTRY_VERIFY2(Avanzamento(p).startsWith(QStringLiteral("Contati 3 di 3 prodotti")), qPrintable(Avanzamento(p)));
    QVERIFY(p.errori.isEmpty());
}

// The new database does not answer: nothing of the old one stays on screen and
// nothing is counted into it.
void TestGiornata::cambioVersoDatabaseAssente()
{
    CartellaProva cartella;
    DatabaseProva prima(Motore::Sqlite, cartella.CartellaProgramma(), QStringLiteral("demo.db"));
    prima.Riempi(Negozio(QStringLiteral("A"), QStringLiteral("Pane")), {},
                 {Contato(QStringLiteral("Pane uno"), 1, 4)});
    FinestraProva p(prima.Stringa());
    QTRY_VERIFY(Avanzamento(p).startsWith(QStringLiteral("Contati 1 di 3 prodotti")));

    SalvaConnessione(p, QStringLiteral("Provider=SQLite;Data Source=") + cartella.CartellaProgramma() + QStringLiteral("/manca/negozio.db"));
    QTest::mouseClick(p.Widget<QLabel>("lblTest1"), Qt::LeftButton);
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("NO"));
    QCOMPARE(p.lista().rowCount(), 0);
    QCOMPARE(p.Totali(), QStringLiteral("||"));
    QCOMPARE(Avanzamento(p), QString());

    {   // a scan finds nothing of the first database
        RispondiModali modali;
        p.Scansiona(QStringLiteral("A002"));
        // (with the journal on, an unknown code to be looked up when the database answers)
        QVERIFY(p.Widget<QLineEdit>("TxtIdProdotto")->text().toInt() == 0);
        QVERIFY(!p.Widget<QLineEdit>("txtDescrizione1")->text().contains(QStringLiteral("Pane")));
        QCOMPARE(p.lista().rowCount(), 0);
        QCOMPARE(prima.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("1"));
    }

    // the old one configured again: the station is back on it
    SalvaConnessione(p, prima.Stringa());
    QTest::mouseClick(p.Widget<QLabel>("lblTest1"), Qt::LeftButton);
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QCOMPARE(p.lista().rowCount(), 1);
    p.Conta(QStringLiteral("A002"), QStringLiteral("1"));
    QCOMPARE(prima.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("2"));
}

// Counts waiting for a database that went away are never put into the one the
// station is moved to meanwhile: they wait, and go once into theirs when the
// station is back on it.
void TestGiornata::conteggiDiUnAltroDatabase()
{
    QFETCH(Motore, verso);
#ifdef Q_OS_WIN
    QSKIP("Windows does not let an open database file be moved away");
#endif
    CartellaProva cartella;
    DatabaseProva prima(Motore::Sqlite, cartella.CartellaProgramma(), QStringLiteral("demo.db"));
    prima.Riempi(Negozio(QStringLiteral("A"), QStringLiteral("Pane")), {}, {Contato(QStringLiteral("Pane uno"), 1, 4)});
    DatabaseProva dopo(verso, cartella.CartellaProgramma(), QStringLiteral("negozio.db"));
    dopo.Riempi(Negozio(QStringLiteral("B"), QStringLiteral("Vino")), {}, {Contato(QStringLiteral("Vino due"), 2, 1)});
    const QString file = QDir(cartella.CartellaProgramma()).filePath(QStringLiteral("demo.db"));
    const QString via = file + QStringLiteral(".via");
    FinestraProva p(prima.Stringa());
    const auto indicatore = [&] {
        auto* l = p.Widget<QLabel>("lblInAttesa");
        return l->isVisible() ? l->text() : QString();
    };
    p.Scansiona(QStringLiteral("A002"));   // known to the station: id 2, as "Vino due" in the other
    QVERIFY(QFile::rename(file, via));
    {
        RispondiModali modali;
        p.Conta(QStringLiteral("A002"), QStringLiteral("3"));
        QVERIFY2(modali.visti.isEmpty(), qPrintable(modali.visti.value(0).testo));
    }
    QCOMPARE(indicatore(), QStringLiteral("IN ATTESA 1"));

    SalvaConnessione(p, dopo.Stringa());
    QTest::mouseClick(p.Widget<QLabel>("lblTest1"), Qt::LeftButton);
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QCOMPARE(indicatore(), QStringLiteral("IN ATTESA 1 (altro database)"));
    QVERIFY(p.f().controlloGiornale().ripresa().Applica());
    QCOMPARE(dopo.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = 2")),
             QStringLiteral("1"));
    QCOMPARE(dopo.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("1"));
    QCOMPARE(p.lista().rowCount(), 1);   // not a line of this database's list
    {                                    // closing says where it goes
        RispondiModali modali({QMessageBox::No});
        p.f().close();
        QCOMPARE(modali.visti.size(), 1);
        QCOMPARE(modali.visti[0].testo,
                 QStringLiteral("Un conteggio è in attesa di un altro database.\nSono conservati su questa postazione "
                                "e saranno applicati quando la postazione sarà collegata al loro database.\n\n"
                                "Chiudere il programma?"));
    }

    QVERIFY(QFile::rename(via, file));
    SalvaConnessione(p, prima.Stringa());
    QTest::mouseClick(p.Widget<QLabel>("lblTest1"), Qt::LeftButton);
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QTRY_COMPARE(prima.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = 2")),
                 QStringLiteral("3"));
    QCOMPARE(indicatore(), QString());
    // once: neither another round nor a restart applies it again
    QVERIFY(p.f().controlloGiornale().ripresa().Applica());
    p.Avvia();
    QTRY_COMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QCOMPARE(prima.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = 2")),
             QStringLiteral("3"));
    QCOMPARE(prima.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("2"));
    QCOMPARE(dopo.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = 2")),
             QStringLiteral("1"));
    QVERIFY(p.errori.isEmpty());
}

void TestGiornata::scansioneDopoEliminazione_data()
{
    QTest::addColumn<QString>("come");
    for (Motore m : MotoriDisponibili())
        for (const char* come : {"eliminata", "non confermata", "cambiata altrove", "senza riga", "F4"})
            QTest::newRow(qPrintable(QString::fromLatin1(come) + QLatin1Char(' ') + NomeMotore(m)))
                << QString::fromLatin1(come);
}

// Whatever a deletion or an undo ends in, the next scan goes into the code
// field and loads its product.
void TestGiornata::scansioneDopoEliminazione()
{
    QFETCH(QString, come);
    FinestraProva p(Negozio(QStringLiteral("A"), QStringLiteral("Pane")), {},
                    {Contato(QStringLiteral("Pane uno"), 1, 4), Contato(QStringLiteral("Pane due"), 2, 3)});
    RispondiModali modali({come == QLatin1String("non confermata") ? QMessageBox::No : QMessageBox::Yes});
    if (come == QLatin1String("F4")) {
        p.Conta(QStringLiteral("A003"), QStringLiteral("2"));
        p.Tasto(Qt::Key_F4);
        QTRY_COMPARE(modali.visti.size(), 1);
    } else {
        if (come != QLatin1String("senza riga"))
            p.ScegliRiga(0);
        if (come == QLatin1String("cambiata altrove"))
            p.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = 9 WHERE IDInventarioReale = 1"));
        QTest::mouseClick(p.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
        QVERIFY(!modali.visti.isEmpty());
    }
    QCOMPARE(p.f().focusWidget(), p.Widget<QLineEdit>("txtCodice"));
    DoveStaIlCursore(p, QStringLiteral("A002"));
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("2"));
    QCOMPARE(p.f().focusWidget(), p.Widget<QLineEdit>("TxtCopieReali"));
    QVERIFY(p.errori.isEmpty());
}

// F2, a few letters, Down to the product, Enter, the quantity, Enter: the
// keyboard alone; with one result Enter alone takes it.
void TestGiornata::contaPerDescrizione()
{
    FinestraProva p(Negozio(QStringLiteral("A"), QStringLiteral("Pane")));
    p.Tasto(Qt::Key_F2);
    QCOMPARE(Fuoco(), QStringLiteral("txtNome"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pane d"));
    p.f().AttendiRicerca();
    QCOMPARE(p.Righe().size(), 1);
    Premi(Qt::Key_Down);
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("2"));
    QCOMPARE(Fuoco(), QStringLiteral("txtNome"));
    Premi(Qt::Key_Return);
    QCOMPARE(Fuoco(), QStringLiteral("TxtCopieReali"));
    DoveStaIlCursore(p, QStringLiteral("4"));
    QCOMPARE(p.Tabella(QStringLiteral("IDProdottoTarvino, GiacenzaReale")), (QList<QStringList>{{"2", "4"}}));
    QCOMPARE(Fuoco(), QStringLiteral("txtCodice"));

    p.Tasto(Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pane t"));
    p.f().AttendiRicerca();
    Premi(Qt::Key_Return);
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("3"));
    QCOMPARE(Fuoco(), QStringLiteral("TxtCopieReali"));
    DoveStaIlCursore(p, QStringLiteral("1"));
    QCOMPARE(p.Tabella(QStringLiteral("IDProdottoTarvino, GiacenzaReale")),
             (QList<QStringList>{{"2", "4"}, {"3", "1"}}));

    // nothing found: Enter stays in the field
    p.Tasto(Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zzz"));
    p.f().AttendiRicerca();
    Premi(Qt::Key_Return);
    QCOMPARE(Fuoco(), QStringLiteral("txtNome"));
    QVERIFY(p.errori.isEmpty());
}

// F3, the filter, Down into the list, Down, Enter: the product is loaded and
// its quantity waits for the count.
void TestGiornata::contaDaContare()
{
    FinestraProva p(Negozio(QStringLiteral("A"), QStringLiteral("Pane")));
    bool visto = false;
    RispondiModali risposte;
    risposte.suDialogo = [&](QWidget* w) {
        auto* d = qobject_cast<FrmDaContare*>(w);
        QVERIFY(d);
        visto = true;
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTRY_COMPARE(Fuoco(), QStringLiteral("txtFiltro"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("PANE"));
        Premi(Qt::Key_Down);   // at once, before the filter's own pause is over
        QCOMPARE(Fuoco(), QStringLiteral("lvwDaContare"));
        QCOMPARE(d->modello()->rowCount(), 3);
        Premi(Qt::Key_Down);   // "Pane due", the second by code
        Premi(Qt::Key_Return);
        QVERIFY(!d->isVisible());
    };
    p.Tasto(Qt::Key_F3);
    QVERIFY(visto);
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("2"));
    QCOMPARE(p.f().focusWidget(), p.Widget<QLineEdit>("TxtCopieReali"));
    DoveStaIlCursore(p, QStringLiteral("6"));
    QCOMPARE(p.Tabella(QStringLiteral("IDProdottoTarvino, GiacenzaReale")), (QList<QStringList>{{"2", "6"}}));
    QVERIFY(p.errori.isEmpty());
}

// Tab from the description goes to the quantity, never into a read-only field
// or the result rows; round the window it comes back to the code.
void TestGiornata::tabulazione()
{
    FinestraProva p(Negozio(QStringLiteral("A"), QStringLiteral("Pane")));
    p.Tasto(Qt::Key_F1);
    QStringList giro{Fuoco()};
    for (int i = 0; i < 11; ++i) {
        Premi(Qt::Key_Tab);
        giro << Fuoco();
    }
    QCOMPARE(giro, (QStringList{"txtCodice", "CheckTipoRicerca", "txtNome", "TxtCopieReali", "cmdSalva", "cmdModifica", "CmdElimina", "lvwProdotti", "cmdSelezionaTutto", "cmdDeselezionaTutto", "txtFiltroLista", "txtCodice"}));
}

QTEST_MAIN(TestGiornata)
#include "tst_giornata.moc"
