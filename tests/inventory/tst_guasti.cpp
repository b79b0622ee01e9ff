// What the operator sees and keeps when the database is busy, when another
// station changed a row meanwhile, and when LOGSalvaRiga.Dat cannot be written:
// a message that says what happened, nothing lost, nothing done twice, and
// the program goes on.
#include "support/finestra_prova.h"
#include "lettore_prova.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/codici_errore.h"
#include "dati/conteggio.h"
#include "support/database_prova.h"
#include "support/piattaforma_prova.h"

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
    b.principale.connessione().Chiudi();
    b.principale.connessione().AttesaComando = 1;
    b.principale.connessione().Apri(b.stringa, b.piattaforma.CartellaProgramma());
}

void Invio(QWidget* campo)
{
    QTest::keyPress(campo, Qt::Key_Return);
    QTest::keyRelease(campo, Qt::Key_Return);
}

const QString Occupato = QStringLiteral("Il database è occupato da un'altra postazione: ");

}   // namespace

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
    void nonSalvatoNonSiChiudeConITasti_data();
    void nonSalvatoNonSiChiudeConITasti();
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
        altra.Apri(b.stringa, b.piattaforma.CartellaProgramma());
        Transazione tr(altra);
        altra.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 1 "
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
        c.Apri(db.Stringa(), p.CartellaProgramma());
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
        altra.Apri(db.Stringa(), p.CartellaProgramma());
        Connessione conn;
        conn.AttesaComando = 1;
        conn.Apri(db.Stringa(), p.CartellaProgramma());
        {
            Transazione tr(altra);
            altra.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 1 "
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

// The errors a shop's SQL Server (and SQLite) gives, as the driver reports
// them: native number, state, SQLSTATE and text. Each is classified once, and
// its kind decides what follows: a warning that leaves the program going (and
// which one), the reopening of a lost connection, the deadlock victim's retry,
// or the error report. Our own error numbers share a range with SQLite's codes:
// an Overflow (6) is a broken value, not a locked table.
void TestGuasti::tipoGuasto_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("sqlstate");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("sqlite");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<int>("guasto");
    using T = TipoErrore;
    using G = GuastoTransitorio;
    // state: the second number SQL Server gives with the error, for the record
    const auto ss = [](const char* nome, int n, int /*stato*/, const char* sqlstate, const char* testo, T t, G g) {
        QTest::newRow(nome) << n << QString::fromLatin1(sqlstate) << QString::fromUtf8(testo) << false << int(t)
                            << int(g);
    };
    ss("208 missing table", 208, 1, "42S02", "Invalid object name 'InventarioReale'.", T::OggettoMancante, G::Nessuno);
    ss("207 missing column", 207, 1, "42S22", "Invalid column name 'CodInterno'.", T::OggettoMancante, G::Nessuno);
    ss("2812 missing procedure", 2812, 62, "42000", "Could not find stored procedure 'sp_getapplock'.",
       T::OggettoMancante, G::Nessuno);
    ss("1205 deadlock victim", 1205, 51, "40001",
       "Transaction (Process ID 57) was deadlocked on lock resources with another process and has been chosen as "
       "the deadlock victim. Rerun the transaction.",
       T::Deadlock, G::Deadlock);
    ss("40001 without a number", 0, 0, "40001", "Serialization failure", T::Deadlock, G::Deadlock);
    ss("1222 lock time-out", 1222, 51, "HY000", "Lock request time out period exceeded.", T::Occupato, G::Occupato);
    ss("1222 under HYT00", 1222, 56, "HYT00", "Lock request time out period exceeded.", T::Occupato, G::Occupato);
    ss("HYT00 command time-out", 0, 0, "HYT00", "[FreeTDS][SQL Server]Query timeout expired", T::NessunaRisposta,
       G::NessunaRisposta);
    ss("-2 SqlClient time-out", -2, 0, "HYT00",
       "Execution Timeout Expired. The timeout period elapsed prior to completion of the operation or the server "
       "is not responding.",
       T::NessunaRisposta, G::NessunaRisposta);
    ss("20003 FreeTDS time-out", 20003, 0, "HYT00", "Adaptive Server connection timed out", T::NessunaRisposta,
       G::NessunaRisposta);
    ss("2628 truncation", 2628, 1, "22001",
       "String or binary data would be truncated in table 'contamerce.dbo.InventarioReale', column 'Barcode'. "
       "Truncated value: '800123456789012345678901234567890123456789012345'.",
       T::Troncamento, G::Nessuno);
    ss("8152 truncation", 8152, 10, "22001", "String or binary data would be truncated.", T::Troncamento,
       G::Nessuno);
    ss("2402 code page", 2402, 0, "HY000",
       "Error converting characters into server's character set. Some character(s) could not be converted",
       T::ConnessionePersa, G::Perso);
    ss("24000 after it", 0, 0, "24000", "[FreeTDS][SQL Server]Invalid cursor state", T::ConnessionePersa, G::Perso);
    ss("08S01 link", 20004, 0, "08S01", "Read from the server failed", T::ConnessionePersa, G::Perso);
    ss("08S01 without a number", 0, 0, "08S01", "Communication link failure", T::ConnessionePersa, G::Perso);
    ss("3903 rollback without transaction", 3903, 1, "25000",
       "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", T::TransazioneChiusa, G::Nessuno);
    ss("3902 commit without transaction", 3902, 1, "25000",
       "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", T::TransazioneChiusa, G::Nessuno);
    ss("334 OUTPUT without INTO", 334, 1, "42000",
       "The target table 'InventarioReale' of the DML statement cannot have any enabled triggers if the statement "
       "contains an OUTPUT clause without INTO clause.",
       T::Altro, G::Nessuno);
    ss("50001 a trigger's THROW", 50001, 1, "42000", "Prodotto bloccato dal negozio", T::Rifiutato, G::Rifiutato);
    ss("3609 ended in the trigger", 3609, 1, "25000", "The transaction ended in the trigger. The batch has been aborted.",
       T::Rifiutato, G::Rifiutato);
    ss("547 constraint", 547, 0, "23000",
       "The INSERT statement conflicted with the CHECK constraint \"CK_InventarioReale\".", T::Rifiutato,
       G::Rifiutato);
    ss("2627 primary key", 2627, 1, "23000",
       "Violation of PRIMARY KEY constraint 'PK_InventarioReale'. Cannot insert duplicate key in object "
       "'dbo.InventarioReale'. The duplicate key value is (5).",
       T::Rifiutato, G::Rifiutato);
    ss("2601 unique index", 2601, 1, "23000",
       "Cannot insert duplicate key row in object 'dbo.InventarioReale' with unique index 'UX_Barcode'.",
       T::Rifiutato, G::Rifiutato);
    ss("515 NULL", 515, 2, "23000", "Cannot insert the value NULL into column 'IDProdottoTarvino'.", T::Rifiutato,
       G::Rifiutato);
    ss("245 conversion", 245, 1, "22018",
       "Conversion failed when converting the nvarchar value 'abc' to data type int.", T::Conversione, G::Nessuno);
    ss("8115 overflow", 8115, 8, "22003", "Arithmetic overflow error converting numeric to data type numeric.",
       T::Conversione, G::Nessuno);
    ss("HY008 cancelled", 0, 0, "HY008", "Operation canceled", T::Interrotta, G::Nessuno);
    ss("test server missing table", 33557097, 1, "42000", "relation \"inventarioreale\" does not exist",
       T::OggettoMancante, G::Nessuno);
    ss("test server deadlock", 33557097, 1, "42000", "deadlock detected", T::Deadlock, G::Deadlock);
    const auto sl = [](const char* nome, int n, const char* testo, T t, G g) {
        QTest::newRow(nome) << n << QString() << QString::fromUtf8(testo) << true << int(t) << int(g);
    };
    sl("SQLITE_BUSY", 5, "database is locked", T::Occupato, G::Occupato);
    sl("SQLITE_BUSY_SNAPSHOT", 517, "database is locked", T::Occupato, G::Occupato);
    sl("SQLITE_LOCKED", 6, "database table is locked", T::Occupato, G::Occupato);
    sl("SQLITE_CONSTRAINT_TRIGGER", 1811, "Prodotto bloccato dal negozio", T::Rifiutato, G::Rifiutato);
    sl("SQLITE_ERROR missing table", 1, "no such table: InventarioReale", T::OggettoMancante, G::Nessuno);
    sl("SQLITE_INTERRUPT", 9, "interrupted", T::Interrotta, G::Nessuno);
    // the program's own errors carry the kind of their number
    const auto nostro = [](const char* nome, int n, T t, G g) {
        QTest::newRow(nome) << n << QStringLiteral("-") << QString() << false << int(t) << int(g);
    };
    nostro("our overflow", NumeroErrore::Overflow, T::Conversione, G::Nessuno);
    nostro("our type mismatch", NumeroErrore::Conversione, T::Conversione, G::Nessuno);
    nostro("our time-out", NumeroErrore::TempoScaduto, T::NessunaRisposta, G::NessunaRisposta);
    nostro("our product lock", NumeroErrore::BloccoScaduto, T::Occupato, G::Occupato);
    nostro("our lost link", NumeroErrore::ConnessionePersa, T::ConnessionePersa, G::Perso);
    nostro("our Null", NumeroErrore::UsoNonValido, T::Altro, G::Nessuno);
}

void TestGuasti::tipoGuasto()
{
    QFETCH(int, numero);
    QFETCH(QString, sqlstate);
    QFETCH(QString, testo);
    QFETCH(bool, sqlite);
    QFETCH(int, tipo);
    QFETCH(int, guasto);
    const Errore e = sqlstate == QLatin1String("-")
        ? Errore(numero, testo)
        : Errore(numero, testo, ClassificaErrore(numero, sqlstate, testo, sqlite));
    QCOMPARE(int(e.Tipo()), tipo);
    const GuastoTransitorio g = TipoGuasto(e);
    QCOMPARE(int(g), guasto);
    if (g == GuastoTransitorio::Nessuno)
        return;
    // a frozen server is never blamed on another station, and the other way round
    const QString m = MessaggioGuasto(g, QStringLiteral("x"));
    QCOMPARE(m.contains(QLatin1String("altra postazione")), g == GuastoTransitorio::Occupato);
    QCOMPARE(m.contains(QLatin1String("non risponde")), g == GuastoTransitorio::NessunaRisposta);
}

void TestGuasti::nonSalvatoNonSiChiudeConITasti_data()
{
    QTest::addColumn<Motore>("motore");
    QTest::addColumn<bool>("connessa");   // false: the connection is closed, not busy
    for (Motore m : MotoriDisponibili())
        if (m != Motore::OdbcSqlite)   // that driver waits its own busy time-out
            QTest::newRow(qPrintable("busy " + NomeMotore(m))) << m << true;
    QTest::newRow("not connected") << Motore::Sqlite << false;
}

// The warning that a count was not saved stays up through what a scanner
// sends next (Enter, Tab, digits, letters); meanwhile the window shows, over
// the result line, which product and quantity were not saved. A click ends it.
void TestGuasti::nonSalvatoNonSiChiudeConITasti()
{
    QFETCH(bool, connessa);
    FinestraProva b(Prodotti(), {}, {Contato(2, 4)});
    AttesaBreve(b);
    b.Scansiona(QStringLiteral("8000000000028"));
    auto* etichetta = b.Widget<QLabel>("lblNonSalvato");
    QVERIFY(!etichetta->isVisible());
    QString testo, visto;
    bool restaAperto = false;
    QTimer controllo;
    controllo.setInterval(20);
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        controllo.stop();
        testo = box->text();
        for (const Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Space, Qt::Key_3, Qt::Key_O,
                                Qt::Key_A})
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, k);
        QTest::keyClicks(box, QStringLiteral("8000000000011"));
        QTest::keyClick(box, Qt::Key_Return);
        restaAperto = box->isVisible() && QApplication::activeModalWidget() == box;
        visto = etichetta->isVisible() ? etichetta->text() : QString();
        box->button(QMessageBox::Ok)->click();
    });
    controllo.start();
    std::unique_ptr<Connessione> altra;
    std::unique_ptr<Transazione> tr;
    if (connessa) {
        altra = std::make_unique<Connessione>();
        altra->Apri(b.stringa, b.piattaforma.CartellaProgramma());
        tr = std::make_unique<Transazione>(*altra);
        altra->Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 1 "
                                     "WHERE IDProdottoTarvino = 2"));
    } else {
        b.principale.connessione().Chiudi();
    }
    b.Quantita(QStringLiteral("3"));
    QTRY_VERIFY(!testo.isEmpty() && QApplication::activeModalWidget() == nullptr);
    tr.reset();
    altra.reset();
    QVERIFY2(connessa ? testo.startsWith(Occupato) : testo == QStringLiteral("DataBase SQL non Connesso Correttamente!!"),
             qPrintable(testo));
    QVERIFY(restaAperto);
    QCOMPARE(visto, QStringLiteral("NON SALVATO: quantità 3 di B2 Biscotti"));
    QVERIFY(!etichetta->isVisible());
    // what was not saved is still there for Enter to retry
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("2"));
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
    QCOMPARE(b.Tabella().at(0).at(2), QStringLiteral("4"));
    QVERIFY(b.errori.isEmpty());
}

QTEST_MAIN(TestGuasti)
#include "tst_guasti.moc"
