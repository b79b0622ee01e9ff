// What the operator sees and keeps when the database is busy, when another
// station changed a row meanwhile, and when LOGSalvaRiga.Dat cannot be written:
// a message that says what happened, nothing lost, nothing done twice, and
// the program goes on.
#include "support/finestra_prova.h"
#include "lettore_prova.h"
#include "core/connessione.h"
#include "inventory/conteggio.h"
#include "support/database_prova.h"

#include <QDir>
#include <QElapsedTimer>

#include <sqlite3.h>

namespace {

QList<ProdottoProva> Prodotti()
{
    return {
        Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011")),
        Articolo(2, QStringLiteral("B2"), QStringLiteral("Biscotti"), QStringLiteral("8000000000028")),
    };
}

ContatoProva Contato(qint64 idTarvino, double giacenza)
{
    ContatoProva c;
    c.descrizione = QStringLiteral("Biscotti");
    c.barcode = QStringLiteral("8000000000028");
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaReale = giacenza;
    c.giacenzaStatistica = 10;
    c.idTarvino = idTarvino;
    c.codice = QStringLiteral("B2");
    return c;
}

/// Another station's connection holding a lock on the database file.
class BloccoAltraPostazione {
public:
    BloccoAltraPostazione(const QString& file, const char* inizio)
    {
        sqlite3_open(file.toUtf8().constData(), &m_h);
        // The window's own background reads (the progress line, the list refresh)
        // may hold a read lock for a moment: wait for them as a station would.
        sqlite3_busy_timeout(m_h, 10000);
        if (sqlite3_exec(m_h, inizio, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("lock: %s", sqlite3_errmsg(m_h));
    }
    ~BloccoAltraPostazione() { Rilascia(); }
    void Rilascia()
    {
        if (!m_h)
            return;
        sqlite3_exec(m_h, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_h);
        m_h = nullptr;
    }

private:
    sqlite3* m_h = nullptr;
};

/// The main connection opened again with a short command time-out, so that
/// a test waits for a lock one second rather than the client's default.
void AttesaBreve(FinestraProva& b)
{
    b.modulo.ConnPrincipale.Close();
    b.modulo.ConnPrincipale.CommandTimeout = 1;
    b.modulo.ConnPrincipale.Open(b.stringa, b.piattaforma.CartellaProgramma());
}

void Invio(QWidget* campo)
{
    QTest::keyPress(campo, Qt::Key_Return);
    QTest::keyRelease(campo, Qt::Key_Return);
}

const QString Occupato = QStringLiteral("Il database è occupato da un'altra postazione: ");

} // namespace

class TestGuasti : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void databaseOccupato_data();
    void databaseOccupato();
    void tastiInAttesaDiUnSalvataggioFallito();
    void salvataggioOccupatoSuOgniDatabase_data();
    void salvataggioOccupatoSuOgniDatabase();
    void eliminaSoloLaRigaVista_data();
    void eliminaSoloLaRigaVista();
    void logNonScrivibile_data();
    void logNonScrivibile();
    void rigaVistaSuOgniDatabase_data();
    void rigaVistaSuOgniDatabase();
    void conteggioBloccatoSuOgniDatabase_data();
    void conteggioBloccatoSuOgniDatabase();
    void tipoGuasto_data();
    void tipoGuasto();
};

void TestGuasti::databaseOccupato_data()
{
    QTest::addColumn<QString>("azione");
    QTest::addColumn<QByteArray>("blocco");
    QTest::newRow("save, another station writing") << "salva" << QByteArray("BEGIN IMMEDIATE");
    QTest::newRow("save, another station committing") << "salva" << QByteArray("BEGIN EXCLUSIVE");
    QTest::newRow("code search") << "cerca" << QByteArray("BEGIN EXCLUSIVE");
    QTest::newRow("delete") << "elimina" << QByteArray("BEGIN EXCLUSIVE");
}

void TestGuasti::databaseOccupato()
{
    QFETCH(QString, azione);
    QFETCH(QByteArray, blocco);
    FinestraProva b(Prodotti(), {}, {Contato(2, 4)});
    AttesaBreve(b);
    const auto prima = b.Tabella();
    if (azione == QLatin1String("salva"))
        b.Scansiona(QStringLiteral("8000000000011"));
    if (azione == QLatin1String("elimina"))
        b.ScegliRiga(0);

    auto blocca = std::make_unique<BloccoAltraPostazione>(b.db, blocco.constData());
    RispondiModali r(azione == QLatin1String("elimina")
                         ? QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Ok,
                                                              QMessageBox::Yes}
                         : QList<QMessageBox::StandardButton>{});
    QElapsedTimer attesa;
    attesa.start();
    if (azione == QLatin1String("salva"))
        b.Quantita(QStringLiteral("3"));
    else if (azione == QLatin1String("cerca"))
        b.Scansiona(QStringLiteral("8000000000011"));
    else
        QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    QTRY_VERIFY(!r.visti.isEmpty() && QApplication::activeModalWidget() == nullptr);

    // a bounded wait, then a message saying what was not done; no error dialog
    QVERIFY2(attesa.elapsed() < 10000, qPrintable(QString::number(attesa.elapsed())));
    const BoxVisto& box = r.visti.last();
    QCOMPARE(box.titolo, QStringLiteral("Attenzione!!"));
    QCOMPARE(box.icona, QMessageBox::Warning);
    QVERIFY2(box.testo.startsWith(Occupato), qPrintable(box.testo));
    QVERIFY(b.errori.isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(b.f().isEnabled());
    blocca->Rilascia();
    QCOMPARE(b.Tabella(), prima);
    QVERIFY(b.RigheLog().isEmpty());

    // what the operator had is still there, and the same key tries again
    if (azione == QLatin1String("salva")) {
        QCOMPARE(box.testo, Occupato + QStringLiteral("il conteggio non è stato salvato.\n"
                                                      "Il prodotto e la quantità restano: premere Invio per riprovare."));
        QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
        QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
        QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->selectedText(), QStringLiteral("3"));
        QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("TxtCopieReali"));
        Invio(b.Widget<QLineEdit>("TxtCopieReali"));
        QCOMPARE(b.Tabella().size(), 2);
        QCOMPARE(b.Tabella().at(1).at(2), QStringLiteral("3"));
        QCOMPARE(b.RigheLog().size(), 2);
    } else if (azione == QLatin1String("cerca")) {
        QCOMPARE(b.Widget<QLineEdit>("txtCodice")->selectedText(), QStringLiteral("8000000000011"));
        QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QString());
        QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("txtCodice"));
        Invio(b.Widget<QLineEdit>("txtCodice"));
        QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
        QTRY_COMPARE(b.f().focusWidget(), b.Widget<QLineEdit>("TxtCopieReali"));
    } else {
        QCOMPARE(box.testo, Occupato + QStringLiteral("la riga non è stata eliminata."));
        QCOMPARE(b.Widget<QLineEdit>("TxtIdInvReale")->text(), QStringLiteral("1"));
        QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
        QTRY_VERIFY(b.Tabella().isEmpty());
        QCOMPARE(b.RigheLog().size(), 2);
    }
    QVERIFY(b.errori.isEmpty());
}

void TestGuasti::tastiInAttesaDiUnSalvataggioFallito()
{
    // The next scan comes while the save waits for the lock: it does not
    // replace the quantity kept for the retry, nor load another product.
    FinestraProva b(Prodotti());
    AttesaBreve(b);
    b.Scansiona(QStringLiteral("8000000000011"));
    BloccoAltraPostazione blocco(b.db, "BEGIN IMMEDIATE");
    RispondiModali r;
    LettoreProva l;
    l.TuttoInsieme(QStringLiteral("3\n8000000000028\n"));
    QTRY_VERIFY(l.Consegnati() == 32 && r.visti.size() == 1 && !b.f().LavoroInCorso());
    QTest::qWait(20);
    QVERIFY(r.visti[0].testo.startsWith(Occupato));
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
    QCOMPARE(b.Widget<QLineEdit>("txtCodice")->text(), QStringLiteral("8000000000011"));
    QCOMPARE(b.f().TastiInAttesa(), 0);
    blocco.Rilascia();
    QVERIFY(b.Tabella().isEmpty());
}

void TestGuasti::salvataggioOccupatoSuOgniDatabase_data()
{
    // the window's database is the one the row's name ends with
    QTest::addColumn<Motore>("motore");
    for (Motore m : MotoriDisponibili())
        if (m != Motore::OdbcSqlite)   // that driver waits its own busy time-out
            QTest::newRow(qPrintable("another station saving the product " + NomeMotore(m))) << m;
}

// Through the window, on each real client: another station's save of the
// same product still open; the count waits, says so, stays, and goes on Enter.
void TestGuasti::salvataggioOccupatoSuOgniDatabase()
{
    FinestraProva b(Prodotti(), {}, {Contato(2, 4)});
    AttesaBreve(b);
    b.Scansiona(QStringLiteral("8000000000028"));
    RispondiModali r;
    {
        Connessione altra;
        altra.Open(b.stringa, b.piattaforma.CartellaProgramma());
        Transazione tr(altra);
        altra.Execute(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 1 "
                                     "WHERE IDProdottoTarvino = 2"));
        b.Quantita(QStringLiteral("3"));
        QTRY_COMPARE(r.visti.size(), 1);
        QVERIFY2(r.visti[0].testo.startsWith(Occupato + QStringLiteral("il conteggio non è stato salvato")),
                 qPrintable(r.visti[0].testo));
        QVERIFY(b.errori.isEmpty());
        QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("2"));
        QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
    }   // the other station gives up: rolled back
    Invio(b.Widget<QLineEdit>("TxtCopieReali"));
    QCOMPARE(b.Tabella().at(0).at(2), QStringLiteral("7"));
    QCOMPARE(b.RigheLog().size(), 2);
    QVERIFY(b.errori.isEmpty());
}

void TestGuasti::eliminaSoloLaRigaVista_data()
{
    QTest::addColumn<QString>("altraPostazione");   // SQL run after the pick
    QTest::addColumn<bool>("eliminata");
    // the window's database is the one the row's name ends with
    for (Motore m : MotoriDisponibili()) {
        const QString n = QLatin1Char(' ') + NomeMotore(m);
        QTest::newRow(qPrintable("unchanged" + n)) << "" << true;
        QTest::newRow(qPrintable("counted again meanwhile" + n))
            << "UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 2" << false;
        QTest::newRow(qPrintable("deleted meanwhile" + n)) << "DELETE FROM InventarioReale" << false;
    }
}

void TestGuasti::eliminaSoloLaRigaVista()
{
    QFETCH(QString, altraPostazione);
    QFETCH(bool, eliminata);
    FinestraProva b(Prodotti(), {}, {Contato(2, 4.5)});
    b.ScegliRiga(0);
    if (!altraPostazione.isEmpty())
        b.Esegui(altraPostazione);
    const auto prima = b.Tabella();
    RispondiModali r({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);

    QVERIFY(b.errori.isEmpty());
    QCOMPARE(b.Widget<QLineEdit>("TxtIdInvReale")->text(), QString());
    if (eliminata) {
        QCOMPARE(r.visti.size(), 1);
        QVERIFY(b.Tabella().isEmpty());
        // the quantity deleted, as the row held it
        QCOMPARE(b.RigheLog().at(1),
                 RigaLog("Elimina", "1", "Biscotti", "2", "0", "8000000000028", "B2", "4,5", "0"));
    } else {
        QCOMPARE(r.visti.size(), 2);
        QCOMPARE(r.visti[1].testo,
                 QStringLiteral("La riga è stata cambiata da un'altra postazione dopo che l'elenco è "
                                "stato letto: non è stata eliminata.\nL'elenco viene aggiornato."));
        QCOMPARE(r.visti[1].icona, QMessageBox::Warning);
        QCOMPARE(b.Tabella(), prima);
        QVERIFY(b.RigheLog().isEmpty());
        // reloaded: the list shows what the table holds now
        QCOMPARE(b.lista().rowCount(), int(prima.size()));
        if (!prima.isEmpty())
            QCOMPARE(b.lista().Testo(0, ModelloInventario::QtaReale), QStringLiteral("6,5"));
    }
}

void TestGuasti::logNonScrivibile_data()
{
    QTest::addColumn<bool>("elimina");
    QTest::newRow("save") << false;
    QTest::newRow("delete") << true;
}

void TestGuasti::logNonScrivibile()
{
    QFETCH(bool, elimina);
    FinestraProva b(Prodotti(), {}, {Contato(2, 4)});
    // a folder where the file should be: it cannot be opened for appending
    QVERIFY(QDir(b.piattaforma.CartellaProgramma()).mkdir(QStringLiteral("LOGSalvaRiga.Dat")));
    RispondiModali r({QMessageBox::Yes, QMessageBox::Ok});
    if (elimina) {
        b.ScegliRiga(0);
        QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
        QVERIFY(b.Tabella().isEmpty());
    } else {
        b.Conta(QStringLiteral("8000000000011"), QStringLiteral("3"));
        QCOMPARE(b.Tabella().size(), 2);
        QCOMPARE(b.Tabella().at(1).at(2), QStringLiteral("3"));
    }
    QVERIFY(b.errori.isEmpty());   // no error dialog: the program goes on
    QCOMPARE(r.visti.last().titolo, QStringLiteral("Attenzione!!"));
    QVERIFY2(r.visti.last().testo.startsWith(
                 elimina ? QStringLiteral("La riga è stata eliminata, ma la riga del registro LOGSalvaRiga.Dat non è stata scritta")
                         : QStringLiteral("Il conteggio è stato salvato, ma la riga del registro LOGSalvaRiga.Dat non è stata scritta")),
             qPrintable(r.visti.last().testo));
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QString());
    QCOMPARE(b.lista().rowCount(), elimina ? 0 : 2);
    if (!elimina) {
        // and the next count goes as usual
        b.Conta(QStringLiteral("8000000000011"), QStringLiteral("2"));
        QCOMPARE(b.Tabella().at(1).at(2), QStringLiteral("5"));
    }
}

void TestGuasti::rigaVistaSuOgniDatabase_data()
{
    QTest::addColumn<Motore>("motore");
    QTest::addColumn<QString>("altraPostazione");
    QTest::addColumn<bool>("eliminata");
    for (Motore m : MotoriDisponibili()) {
        const QString n = QLatin1Char(' ') + NomeMotore(m);
        QTest::newRow(qPrintable("unchanged" + n)) << m << "" << true;
        QTest::newRow(qPrintable("counted again" + n))
            << m << "UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 2" << false;
        QTest::newRow(qPrintable("deleted" + n)) << m << "DELETE FROM InventarioReale" << false;
    }
}

// The delete's statements: only the row with the key and the total the
// operator saw goes.
void TestGuasti::rigaVistaSuOgniDatabase()
{
    QFETCH(QString, altraPostazione);
    QFETCH(bool, eliminata);
    PiattaformaProva p;
    DatabaseProva db(MotoreCorrente(), p.CartellaProgramma());
    db.Riempi(Prodotti(), {}, {Contato(2, 4.5), Contato(1, 3)});
    if (!altraPostazione.isEmpty())
        db.Esegui(altraPostazione + QStringLiteral(" WHERE IDInventarioReale = 1"));
    const auto prima = db.Interroga(QStringLiteral("SELECT IDInventarioReale, GiacenzaReale FROM InventarioReale "
                                                   "ORDER BY IDInventarioReale"));
    {
        Connessione c;
        c.Open(db.Stringa(), p.CartellaProgramma());
        QCOMPARE(EliminaRigaVista(c, 1, 4.5), eliminata);
    }
    const auto dopo = db.Interroga(QStringLiteral("SELECT IDInventarioReale, GiacenzaReale FROM InventarioReale "
                                                  "ORDER BY IDInventarioReale"));
    if (eliminata)
        QCOMPARE(dopo, (QList<QStringList>{{"2", "3"}}));
    else
        QCOMPARE(dopo, prima);
}

void TestGuasti::conteggioBloccatoSuOgniDatabase_data()
{
    // The SQLite ODBC driver waits its own busy time-out (the "Timeout" of its
    // string), not the statement's: only the program's two real clients here.
    QTest::addColumn<Motore>("motore");
    for (Motore m : MotoriDisponibili())
        if (m != Motore::OdbcSqlite)
            QTest::newRow(qPrintable(NomeMotore(m))) << m;
}

// Another station in the middle of a save of the same product: the count
// waits the command time-out and fails as a busy database, nothing written;
// once the other is done it goes through.
void TestGuasti::conteggioBloccatoSuOgniDatabase()
{
    PiattaformaProva p;
    DatabaseProva db(MotoreCorrente(), p.CartellaProgramma());
    db.Riempi(Prodotti(), {}, {Contato(2, 4)});
    Conteggio c;
    c.descrizione = QStringLiteral("Biscotti");
    c.data = QDate(2024, 12, 17);
    c.idTarvino = 2;
    c.quantita = 3;
    {
        Connessione altra;
        altra.Open(db.Stringa(), p.CartellaProgramma());
        Connessione conn;
        conn.CommandTimeout = 1;
        conn.Open(db.Stringa(), p.CartellaProgramma());
        {
            Transazione tr(altra);
            altra.Execute(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 1 "
                                         "WHERE IDProdottoTarvino = 2"));
            QElapsedTimer t;
            t.start();
            try {
                RegistraConteggio(conn, c);
                QFAIL("saved through another station's lock");
            } catch (const Errore& e) {
                QCOMPARE(TipoGuasto(e), GuastoTransitorio::Occupato);
                QVERIFY2(MessaggioGuasto(TipoGuasto(e), QStringLiteral("x")).startsWith(Occupato),
                         qPrintable(e.Descrizione()));
            }
            QVERIFY2(t.elapsed() < 8000, qPrintable(QString::number(t.elapsed())));
        }   // rolled back
        const EsitoConteggio e = RegistraConteggio(conn, c);
        QCOMPARE(e.totale, 7.0);
    }
    QCOMPARE(db.Interroga(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale ORDER BY IDInventarioReale")),
             (QList<QStringList>{{"7"}}));
}

// Our own error numbers share a range with SQLite's codes: an Overflow (6)
// is a broken value, not a locked table, and waiting will not mend it.
void TestGuasti::tipoGuasto_data()
{
    QTest::addColumn<double>("numero");
    QTest::addColumn<QString>("descrizione");
    QTest::addColumn<int>("atteso");
    const auto caso = [](const char* nome, double n, const char* d, GuastoTransitorio g) {
        QTest::newRow(nome) << n << QString::fromUtf8(d) << int(g);
    };
    caso("overflow", NumeroErrore::Overflow, "Overflow", GuastoTransitorio::Nessuno);
    caso("tipo non corrispondente", NumeroErrore::Conversione, "Tipo non corrispondente", GuastoTransitorio::Nessuno);
    caso("SQLITE_LOCKED", 6, "database table is locked", GuastoTransitorio::Occupato);
    caso("SQLITE_BUSY", 5, "database is locked", GuastoTransitorio::Occupato);
    caso("SQLITE_BUSY_SNAPSHOT", 517, "database is locked", GuastoTransitorio::Occupato);
    caso("time-out", NumeroErrore::TempoScaduto, "Query timeout expired", GuastoTransitorio::Occupato);
    caso("link lost", NumeroErrore::ConnessionePersa, "", GuastoTransitorio::Perso);
}

void TestGuasti::tipoGuasto()
{
    QFETCH(double, numero);
    QFETCH(QString, descrizione);
    QFETCH(int, atteso);
    QCOMPARE(int(TipoGuasto(Errore(numero, descrizione))), atteso);
}

QTEST_MAIN(TestGuasti)
#include "tst_guasti.moc"
