// The database operations on the three databases: QSQLITE, QODBC through the
// SQLite ODBC driver, and QODBC on a SQL Server (CONTAMERCE_TDS).
#include "core/errore.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/recordset.h"
#include "core/stringa_connessione.h"
#include "core/codici_errore.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"
#include "../../bench/staffetta.h"

#include <QRegularExpression>

#include <QtTest>

// Slots with a _data partner run once for each engine that Backend adds and open their database
// through Apri. The others run without an engine row, so they name their engine themselves and
// must not call Apri, which asks MotoreCorrente for it. The SQL Server ones skip when StringaTds
// is empty.
class TstConnessione : public QObject {
    Q_OBJECT

private:
    CartellaProva m_p;
    // Null until Apri or the test body creates it, and null for the whole test in the slots that
    // work on a plain SQLite file. Interroga dereferences it without a check, so it may be called
    // only after the database exists.
    std::unique_ptr<DatabaseProva> m_db;

    void Backend() { MotoriProva(); }

    /// The database of the current row, with its fixture, and `c` open on it.
    void Apri(Connessione& c)
    {
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        // The tests count on these values. Product 2 has no barcode and no public price, for the
        // NULL reads; product 3 has a stock of 0, which must not be taken for NULL. Product 7 goes
        // in the second list and is read back from ProdottiC, so Prodotti holds three rows.
        ProdottoProva a{1, "A001", "Caffè d'orzo", "8001234567895", 2.5, 1.2, 10};
        ProdottoProva b{2, "a002", "CITTÀ DI CARTA", QVariant(), QVariant(), 0.8, 3.5};
        ProdottoProva c3{3, "B003", "Olio extravergine", "8009876543217", 9.9, 6.1, 0};
        ProdottoProva e{7, "E007", "Vecchio prodotto", "8000000000007", 1, 0.5, 2};
        ContatoProva k;
        k.descrizione = QStringLiteral("Caffè d'orzo");
        k.barcode = QStringLiteral("8001234567895");
        k.prezzoPubblico = 2.5;
        k.prezzoAcquisto = 1.2;
        // The single row of InventarioReale: the transazione test adds 2 to this 4 and expects 6.
        k.giacenzaReale = 4;
        k.giacenzaStatistica = 10;
        k.idTarvino = 1;
        k.codice = QStringLiteral("A001");
        m_db->Riempi({a, b, c3}, {e}, {k});
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());
        QVERIFY(c.Aperta());
    }

    // Reads through the fixture and not through the Connessione under test, so a check does not
    // rely on the code it is checking. NULL comes back as the text <NULL>.
    QList<QStringList> Interroga(const QString& sql) { return m_db->Interroga(sql); }

private Q_SLOTS:
    // Qt Test runs this after each data row, also when the row failed or was skipped. The
    // Connessione objects are locals of the test body, so they are closed before the database they
    // use is removed.
    void cleanup() { m_db.reset(); }

    void apreLeggeENull_data() { Backend(); }
    void apreLeggeENull()
    {
        Connessione c;
        Apri(c);
        // Names in another letter case resolve, in the SQL and in the field reads.
        RecordSet rs(c, QStringLiteral("SELECT idprodotto, CODINTERNO, descrizione, BARCODE, "
                                       "prezzopubblico, Giacenza FROM prodotti ORDER BY IDProdotto"));
        QVERIFY(!rs.Vuoto());
        QCOMPARE(rs.NumeroRighe(), 3);
        QCOMPARE(rs.Campo(QStringLiteral("IdProdotto")).toInt(), 1);
        QCOMPARE(rs.Campo(QStringLiteral("Descrizione")).toString(), QStringLiteral("Caffè d'orzo"));
        // The iterator starts on product 1; one step leads to product 2, the one with the NULL
        // columns.
        RecordSet::Iteratore riga = rs.begin();
        ++riga;
        QCOMPARE((*riga).Campo(QStringLiteral("codinterno")).toString(), QStringLiteral("a002"));
        QVERIFY((*riga).Campo(QStringLiteral("Barcode")).isNull());
        QVERIFY((*riga).Campo(QStringLiteral("PrezzoPubblico")).isNull());
        QCOMPARE((*riga).Campo(QStringLiteral("giacenza")).toDouble(), 3.5);
        // From the second of three rows, two steps lead past the last one. Reading a field there
        // must throw, not return an empty value that could pass for NULL.
        ++riga;
        ++riga;
        QVERIFY(riga == rs.end());
        QVERIFY_THROWS_EXCEPTION(Errore, (*riga).Campo(QStringLiteral("IDProdotto")));

        // No product has the key 99: an empty result is no error, and a loop over it runs zero
        // times because begin equals end.
        RecordSet vuoto(c, QStringLiteral("SELECT * FROM ProdottiC WHERE IDProdotto = ?"), {99});
        QVERIFY(vuoto.Vuoto());
        QVERIFY(vuoto.begin() == vuoto.end());

        RecordSet el(c, QStringLiteral("SELECT * FROM prodottiC WHERE IDprodotto = ?"), {7});
        QVERIFY(!el.Vuoto());
        QCOMPARE(el.Campo(QStringLiteral("CodInterno")).toString(), QStringLiteral("E007"));
        // Indice is the way to ask whether a column exists, as it answers -1 for an unknown name;
        // Campo throws for the same name.
        QCOMPARE(el.Indice(QStringLiteral("nessuna")), -1);
        QVERIFY_THROWS_EXCEPTION(Errore, el.Campo(QStringLiteral("nessuna")));
    }

    void executeConParametri_data() { Backend(); }
    void executeConParametri()
    {
        Connessione c;
        Apri(c);
        // A value with quotes goes in as a parameter and comes back unchanged.
        const QString testo = QStringLiteral("L'olio \"buono\"; DROP TABLE Prodotti --");
        c.Esegui(QStringLiteral("UPDATE Prodotti SET Descrizione = ?, PrezzoPubblico = ? WHERE IDProdotto = ?"),
                 {testo, 3.75, 3});
        // An invalid QVariant is written as NULL. Product 1 had a barcode in the fixture, so the
        // <NULL> read below can come only from this statement.
        c.Esegui(QStringLiteral("UPDATE Prodotti SET Barcode = ? WHERE IDProdotto = ?"), {QVariant(), 1});
        RecordSet rs(c, QStringLiteral("SELECT Descrizione, PrezzoPubblico FROM Prodotti WHERE IDProdotto = ?"), {3});
        QCOMPARE(rs.Campo(QStringLiteral("descrizione")).toString(), testo);
        QCOMPARE(rs.Campo(QStringLiteral("prezzopubblico")).toDouble(), 3.75);
        QCOMPARE(Interroga(QStringLiteral("SELECT Barcode FROM Prodotti WHERE IDProdotto = 1")),
                 QList<QStringList>{{QStringLiteral("<NULL>")}});
    }

    void chiaveNuova_data() { Backend(); }
    void chiaveNuova()
    {
        Connessione c;
        Apri(c);
        const Dialetto& d = c.dialetto();
        // The dialect follows the database and not the driver: SQLite reached through ODBC still
        // has to give Tipo::Sqlite.
        QCOMPARE(d.tipo(), m_db->SqlServer() ? Dialetto::Tipo::SqlServer : Dialetto::Tipo::Sqlite);
        // CodaChiave adds the dialect's own ending to the INSERT, so that the same statement also
        // hands back the new key and EseguiScalare can return it as its value.
        const QString sql = QStringLiteral("INSERT INTO InventarioReale (DescProdotto, GiacenzaReale)")
            + QStringLiteral(" VALUES (?, ?)")
            + d.CodaChiave(QStringLiteral("IDInventarioReale"));
        const QVariant k1 = c.EseguiScalare(sql, {QStringLiteral("Uno"), 1});
        const QVariant k2 = c.EseguiScalare(sql, {QStringLiteral("Due"), 2});
        QVERIFY(k1.isValid());
        // Nothing else writes to this table between the two inserts, so the keys are consecutive.
        // The query below then checks that k2 is the key of the row "Due" and not just a plausible
        // number.
        QCOMPARE(k2.toLongLong(), k1.toLongLong() + 1);
        QCOMPARE(Interroga(QStringLiteral("SELECT DescProdotto FROM InventarioReale "
                                          "WHERE IDInventarioReale = %1")
                               .arg(k2.toLongLong())),
                 QList<QStringList>{{QStringLiteral("Due")}});
        // No row at all gives a null value and no exception, so a caller can tell a missing record
        // from a failed statement.
        QVERIFY(c.EseguiScalare(QStringLiteral("SELECT IDProdotto FROM Prodotti WHERE IDProdotto = ?"), {42})
                    .isNull());
    }

    void transazione_data() { Backend(); }
    void transazione()
    {
        Connessione c;
        Apri(c);
        {
            Transazione t(c);
            c.Esegui(QStringLiteral("DELETE FROM InventarioReale"));
            // Goes out of scope without Conferma: rolled back.
        }
        // The fixture's one row is back, so the DELETE was undone when t was destroyed.
        QCOMPARE(Interroga(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")),
                 QList<QStringList>{{QStringLiteral("1")}});
        {
            Transazione t(c);
            // BloccoLettura goes between the table name and WHERE, the place where SQL Server
            // takes its table hints. Reading and updating in one transaction keeps the sum right:
            // 4 read, 2 added, 6 written.
            RecordSet rs(c, QStringLiteral("SELECT GiacenzaReale FROM InventarioReale") + c.dialetto().BloccoLettura() + QStringLiteral(" WHERE IDProdottoTarvino = ?"),
                         {1});
            c.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = ? WHERE IDProdottoTarvino = ?"),
                     {rs.Campo(QStringLiteral("GiacenzaReale")).toDouble() + 2, 1});
            t.Conferma();
        }
        QCOMPARE(Interroga(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale")),
                 QList<QStringList>{{QStringLiteral("6")}});
    }

    void errori_data() { Backend(); }
    void errori()
    {
        Connessione c;
        Apri(c);
        try {
            c.Esegui(QStringLiteral("UPDATE TabellaCheNonCE SET x = 1"));
            QFAIL("no error");
        } catch (const Errore& e) {
            QVERIFY2(e.Descrizione().contains(QStringLiteral("TabellaCheNonCE"), Qt::CaseInsensitive),
                     qPrintable(e.Descrizione()));
        }
        // The query runs in the constructor, so the exception comes from there and no half-built
        // RecordSet is left to read.
        QVERIFY_THROWS_EXCEPTION(Errore, RecordSet(c, QStringLiteral("SELECT nessuna FROM Prodotti")));
        // Still usable after an error.
        QCOMPARE(RecordSet(c, QStringLiteral("SELECT * FROM Prodotti")).NumeroRighe(), 3);
        // A connection closed with Chiudi stays closed, and both ways of sending SQL throw. This
        // differs from a lost link, which the next statement reopens, as linkInterrotto shows.
        c.Chiudi();
        QVERIFY(!c.Aperta());
        QVERIFY_THROWS_EXCEPTION(Errore, c.Esegui(QStringLiteral("DELETE FROM Prodotti")));
        QVERIFY_THROWS_EXCEPTION(Errore, RecordSet(c, QStringLiteral("SELECT * FROM Prodotti")));
    }

    // A driver's message that quotes the password shows "****" in its place.
    void passwordNascostaNegliErrori_data() { Backend(); }
    void passwordNascostaNegliErrori()
    {
        // Apri is not used here, because the ODBC case has to add a password to the string before
        // opening.
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        QString stringa, password, sql;
        if (m_db->motore() == Motore::Sqlite) {
            QSKIP("an SQLite file string carries no password");
        } else if (m_db->SqlServer()) {
            stringa = m_db->Stringa();
            for (const auto& [k, v] : CoppieOleDb(stringa))
                if (k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0)
                    password = v;
            // A text of one or two characters could turn up in a message by chance, and the search
            // below would then prove nothing.
            if (password.size() < 3)
                QSKIP("the server's string has no password to look for");
            // Casting the password to int fails on the server, whose conversion error quotes the
            // text it could not convert. That puts the password into a real driver message.
            sql = QStringLiteral("UPDATE Prodotti SET Giacenza = CAST('%1' AS int)").arg(password);
        } else {
            // the SQLite ODBC driver ignores PWD; its message names the missing table
            password = QStringLiteral("Tabella4711");
            stringa = m_db->StringaOdbc();
            // Without a closing semicolon the added PWD would run into the value of the last pair.
            if (!stringa.endsWith(QLatin1Char(';')))
                stringa += QLatin1Char(';');
            stringa += QStringLiteral("PWD=") + password;
            sql = QStringLiteral("UPDATE %1 SET x = 1").arg(password);
        }
        Connessione c;
        c.Apri(stringa, m_p.CartellaProgramma());
        try {
            c.Esegui(sql);
            QFAIL("no error");
        } catch (const Errore& e) {
            QVERIFY2(!e.Descrizione().contains(password, Qt::CaseInsensitive), qPrintable(e.Descrizione()));
            // The missing password alone could mean that the driver never quoted it; the asterisks
            // show that it was there and was replaced.
            QVERIFY2(e.Descrizione().contains(QStringLiteral("****")), qPrintable(e.Descrizione()));
        }
    }

    void leggiRighe_data() { Backend(); }
    void leggiRighe()
    {
        Connessione c;
        Apri(c);
        QStringList nomi;
        QList<QStringList> visti;
        // The callback runs once per row and reads the columns by position, from 0 in the order of
        // the SELECT. The column names are returned through the last argument.
        LeggiRighe(
            c, QStringLiteral("SELECT IDProdotto, Descrizione, PrezzoPubblico, Giacenza, Barcode "
                              "FROM Prodotti WHERE IDProdotto >= ? ORDER BY IDProdotto"),
            {2},
            [&](const RigaLetta& r) {
                visti << QStringList{QString::number(r.Intero(0)), r.Testo(1),
                                     r.IsNull(2) ? QStringLiteral("<NULL>") : QString::number(r.Numero(2)),
                                     QString::number(r.Numero(3)),
                                     r.Valore(4).isNull() ? QStringLiteral("<NULL>") : r.Testo(4)};
            },
            &nomi);
        QCOMPARE(nomi.size(), 5);
        // The letter case of the returned name is left to the driver, hence the comparison in
        // lower case.
        QCOMPARE(nomi[1].toLower(), QStringLiteral("descrizione"));
        // Keys from 2 up give two rows. Product 2 shows the NULL price and barcode, product 3
        // shows that a stock of 0 is read as 0 and not as NULL.
        QCOMPARE(visti, (QList<QStringList>{{"2", "CITTÀ DI CARTA", "<NULL>", "3.5", "<NULL>"}, {"3", "Olio extravergine", "9.9", "0", "8009876543217"}}));
        int date = 0;
        LeggiRighe(c, QStringLiteral("SELECT DataModifica FROM InventarioReale"), {},
                   [&](const RigaLetta& r) {
                       QCOMPARE(r.DataOra(0).date(), QDate(2024, 12, 17));
                       ++date;
                   });
        // The check inside the callback proves nothing if the callback is never called, so the
        // rows are counted too.
        QCOMPARE(date, 1);
        QVERIFY_THROWS_EXCEPTION(Errore, LeggiRighe(c, QStringLiteral("SELECT x FROM y"), {}, [](const RigaLetta&) {}));
    }

    void attesaDelBlocco()
    {
        CreaDatabaseProva(m_p.Percorso(QStringLiteral("prova.db")), {});
        // Another program holds the write lock: the statement waits AttesaComando, then fails.
        Connessione altra, c;
        altra.Apri(QStringLiteral("Provider=SQLite;Data Source=prova.db"), m_p.CartellaProgramma());
        c.AttesaComando = 1;
        c.Apri(QStringLiteral("Provider=SQLite;Data Source=prova.db"), m_p.CartellaProgramma());
        // The transaction runs no statement, yet c has to wait below: on SQLite, beginning a
        // Transazione already takes the write lock.
        Transazione t(altra);
        QElapsedTimer orologio;
        orologio.start();
        QVERIFY_THROWS_EXCEPTION(Errore, c.Esegui(QStringLiteral("DELETE FROM Prodotti")));
        // AttesaComando is 1 second; 900 ms leaves a small margin for timer rounding and still
        // shows that the statement waited instead of failing at once.
        QVERIFY(orologio.elapsed() >= 900);
        // far below a wait that never ends, with room for a loaded machine
        QVERIFY2(orologio.elapsed() < 15000, qPrintable(QString::number(orologio.elapsed())));
    }

    void scriviSulDiscoSenzaToccareIBlocchi()
    {
        // The lock has to be tried from another process. File locks on Unix belong to the process,
        // and SQLite keeps its own record of those held inside it, so a second connection here
        // would not notice that the real lock had gone.
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite3.isEmpty())
            QSKIP("sqlite3 non installato");
        const QString file = m_p.Percorso(QStringLiteral("prova.db"));
        CreaDatabaseProva(file, {});
        Connessione altra, c;
        altra.Apri(QStringLiteral("Provider=SQLite;Data Source=prova.db"), m_p.CartellaProgramma());
        c.Apri(QStringLiteral("Provider=SQLite;Data Source=prova.db"), m_p.CartellaProgramma());
        Transazione t(altra);
        // Left uncommitted, so that altra holds the write lock while c flushes the file.
        altra.Esegui(QStringLiteral("DELETE FROM Prodotti"));
        // neither waits for the write lock nor lets it go: a descriptor of our
        // own, closed, would drop every lock of this process on the file
        QElapsedTimer orologio;
        orologio.start();
        c.ScriviSulDisco();
        // the lock's wait would be AttesaComando, 5 s
        QVERIFY2(orologio.elapsed() < 4000, qPrintable(QString::number(orologio.elapsed())));
        QProcess altroProgramma;
        // BEGIN IMMEDIATE asks for the write lock at once. It has to be refused, which shows that
        // altra's lock outlived ScriviSulDisco.
        altroProgramma.start(sqlite3, {file, QStringLiteral("BEGIN IMMEDIATE;")});
        QVERIFY(altroProgramma.waitForFinished(10000));
        QVERIFY(altroProgramma.readAllStandardError().contains("locked"));
        QVERIFY(altroProgramma.exitCode() != 0);
        // The holder of the lock must still be able to commit; the count of 0, read from the file,
        // shows that its DELETE arrived.
        t.Conferma();
        QCOMPARE(InterrogaSqlite(file, QStringLiteral("SELECT COUNT(*) FROM Prodotti")),
                 (QList<QStringList>{{QStringLiteral("0")}}));
        // nothing to do on a closed connection
        Connessione chiusa;
        chiusa.ScriviSulDisco();
    }

    // --- SQL Server only ---------------------------------------------------

    void linkInterrotto()
    {
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        QTest::addColumn<Motore>("motore");
        m_db = std::make_unique<DatabaseProva>(Motore::Tds, m_p.CartellaProgramma());
        m_db->Riempi({{1, "A001", "Pane", QVariant(), 1, 1, 1}});
        Connessione c;
        QList<bool> stati;
        // Collects the changes of state. The first opening is not reported, so the expected list
        // starts with the false of the first lost link.
        c.SuCambioStato = [&](bool aperta) { stati << aperta; };
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());
        // Ends c's own session from a second connection. The session number is read anew each time
        // because it can change with every reopening, and c learns of the loss only when it sends
        // its next statement.
        const auto Interrompi = [&] {
            const QString spid = RecordSet(c, QStringLiteral("SELECT @@SPID")).Valore(0).toString();
            QString errore;
            QVERIFY2(TerminaSessione(m_db->StringaOdbc(), spid, &errore), qPrintable(errore));
        };

        // Outside a transaction the statement is sent again on a new link.
        Interrompi();
        QCOMPARE(RecordSet(c, QStringLiteral("SELECT Descrizione FROM Prodotti")).Valore(0).toString(),
                 QStringLiteral("Pane"));
        QCOMPARE(stati, (QList<bool>{false, true}));
        QVERIFY(c.Aperta());

        // A transaction about to begin begins on a new link; inside one the server
        // has rolled back: it is said, and nothing is retried.
        Interrompi();
        try {
            // The link is already dead here. Beginning the transaction finds that out and
            // reconnects before any work is done, so the update to 4 is committed normally.
            Transazione t(c);
            c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 4"));
            t.Conferma();
        } catch (const Errore& e) {
            QFAIL(qPrintable(e.Descrizione()));
        }
        QCOMPARE(m_db->Valore(QStringLiteral("SELECT Giacenza FROM Prodotti")), QStringLiteral("4"));
        try {
            Transazione t(c);
            c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 5"));
            Interrompi();
            // Sent again on a new link, this update would be stored on its own, outside the
            // transaction that had already lost its first half. The stock must therefore stay at
            // 4, with neither 5 nor 7 written.
            c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 7"));
            t.Conferma();
            QFAIL("no error");
        } catch (const Errore& e) {
            QCOMPARE(e.Numero(), NumeroErrore::ConnessionePersa);
        }
        QVERIFY(!c.Aperta());
        // Aperta alone cannot tell a lost link from a closed connection; Persa does, and the next
        // Esegui reopens.
        QVERIFY(c.Persa());
        QCOMPARE(m_db->Valore(QStringLiteral("SELECT Giacenza FROM Prodotti")), QStringLiteral("4"));
        // The next action reopens it.
        c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 6"));
        QCOMPARE(m_db->Valore(QStringLiteral("SELECT Giacenza FROM Prodotti")), QStringLiteral("6"));
        // Three pairs of lost and reopened: the plain read, the start of the first transaction,
        // and the link lost inside the second one, reopened by the update to 6.
        QCOMPARE(stati, (QList<bool>{false, true, false, true, false, true}));
    }

    // A server that does not answer is not another station's lock: the
    // command time-out, said as such; the next action once it answers again
    // works (on the same link or a new one).
    void serverCheNonRisponde()
    {
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        m_db = std::make_unique<DatabaseProva>(Motore::Tds, m_p.CartellaProgramma());
        m_db->Riempi({{1, "A001", "Pane", QVariant(), 1, 1, 1}});
        const QRegularExpression porta(QStringLiteral("Port=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        QString stringa = m_db->StringaOdbc();
        const auto m = porta.match(stringa);
        QVERIFY(m.hasMatch());
        // The relay stands between the connection and the server, so the test can stop the traffic
        // without touching the server. The port in the string is replaced by the relay's.
        Staffetta relay(m.captured(1).toInt());
        QVERIFY(relay.Porta() != 0);
        // Replacing by the position of the captured digits leaves any equal number elsewhere in
        // the string alone.
        stringa.replace(m.capturedStart(1), m.capturedLength(1), QString::number(relay.Porta()));
        Connessione c;
        c.AttesaComando = 1;
        c.Apri(stringa, m_p.CartellaProgramma());
        relay.Congela(true);
        try {
            // Sent and never answered, it may still reach the server after the thaw on its
            // old link, later than the next statement: it changes only the starting value,
            // so either order ends at 4.
            c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 3 WHERE Giacenza = 1"));
            QFAIL("answered while frozen");
        } catch (const Errore& e) {
            // With the same wait of 1 second, a lock held by another station gives Occupato
            // instead, as attesaSulServer checks.
            QCOMPARE(e.Tipo(), TipoErrore::NessunaRisposta);
        }
        relay.Congela(false);
        c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 4"));
        QCOMPARE(m_db->Valore(QStringLiteral("SELECT Giacenza FROM Prodotti")), QStringLiteral("4"));
    }

    // Encryption asked of a server that offers none (the test server has no
    // certificate): the login is refused and said as such, none goes in the clear.
    void cifraturaMaiInChiaro()
    {
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        m_db = std::make_unique<DatabaseProva>(Motore::Tds, m_p.CartellaProgramma());
        const QRegularExpression porta(QStringLiteral("Port=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        const auto m = porta.match(m_db->StringaOdbc());
        QVERIFY(m.hasMatch());
        Staffetta relay(m.captured(1).toInt());
        QString stringa = m_db->StringaOdbc();
        // The position comes from a match on an earlier call of StringaOdbc, so both calls have to
        // return the same text.
        stringa.replace(m.capturedStart(1), m.capturedLength(1), QString::number(relay.Porta()));
        Connessione c;
        try {
            c.Apri(stringa + QStringLiteral(";Encrypt=yes;TrustServerCertificate=yes"), m_p.CartellaProgramma());
            QFAIL("connected without encryption");
        } catch (const Errore& e) {
            // This wording belongs to the refusal itself; any other failure to connect would not
            // satisfy the check.
            QVERIFY2(e.Descrizione().contains(QStringLiteral("in chiaro non si tenta")), qPrintable(e.Descrizione()));
        }
        QCOMPARE(relay.Adesso().accessi, 0L);       // no login went
        c.Apri(stringa, m_p.CartellaProgramma());   // the same server without it
        QCOMPARE(relay.Adesso().accessi, 1L);
    }

    void attesaSulServer()
    {
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        m_db = std::make_unique<DatabaseProva>(Motore::Tds, m_p.CartellaProgramma());
        m_db->Riempi({{1, "A001", "Pane", QVariant(), 1, 1, 1}});
        Connessione altra, c;
        altra.Apri(m_db->Stringa(), m_p.CartellaProgramma());
        // The short wait is for c alone, the side that has to give up; altra just holds the locks.
        c.AttesaComando = 1;
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());
        {
            // Another station's open transaction holds the row: the statement gives up.
            Transazione t(altra);
            // The uncommitted update keeps the row locked until t goes out of scope, where it is
            // rolled back and leaves the row free for the next block.
            altra.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 2"));
            QElapsedTimer orologio;
            orologio.start();
            try {
                c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 3"));
                QFAIL("no time-out");
            } catch (const Errore& e) {
                // the server's lock time-out, a little before the command's: another station
                QCOMPARE(e.Tipo(), TipoErrore::Occupato);
            }
            QVERIFY2(orologio.elapsed() < 4000, qPrintable(QString::number(orologio.elapsed())));
        }
        {
            // The product lock of a save: the second one waits, then says the database is busy.
            Transazione t(altra);
            t.Blocca(QStringLiteral("Contamerce.prova"));
            Transazione u(c);
            // A lock with another name is granted at once although altra holds one: locks are kept
            // apart by name, and one transaction can take several.
            u.Blocca(QStringLiteral("Contamerce.altro"));
            QElapsedTimer orologio;
            orologio.start();
            try {
                u.Blocca(QStringLiteral("Contamerce.prova"));
                QFAIL("no time-out");
            } catch (const Errore& e) {
                QCOMPARE(e.Tipo(), TipoErrore::Occupato);
                QCOMPARE(e.Numero(), NumeroErrore::BloccoScaduto);
            }
            // The lower limit shows that Blocca waited before giving up, the upper one that it did
            // not wait far beyond the 1 second set on c.
            QVERIFY(orologio.elapsed() >= 400);
            QVERIFY(orologio.elapsed() < 4000);
        }
        // Both transactions are over: the lock is free again.
        Transazione u(c);
        // If a lock outlived its transaction, this call would throw Occupato.
        u.Blocca(QStringLiteral("Contamerce.prova"));
        u.Conferma();
        QVERIFY(c.Aperta());
    }

    // Five ways to write the same server. With no port given, the default 1433 has to be used, and
    // the last two forms have to be turned into the local machine.
    void formeDelServer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("host") << "127.0.0.1";
        QTest::newRow("host,porta") << "127.0.0.1,1433";
        QTest::newRow("tcp:host,porta") << "tcp:127.0.0.1,1433";
        QTest::newRow("(local)") << "(local)";
        QTest::newRow(".") << ".";
    }
    void formeDelServer()
    {
        // The Data Source forms of the composed string reach the server of 127.0.0.1:1433.
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        QFETCH(QString, server);
        m_db = std::make_unique<DatabaseProva>(Motore::Tds, m_p.CartellaProgramma());
        const QString stringa = m_db->Stringa();
        // The rows make sense only if the test server is the local one on the default port; with
        // any other, "(local)" or "." would lead elsewhere.
        if (!stringa.startsWith(QLatin1String("Provider=SQLOLEDB;Data Source=127.0.0.1;")))
            QSKIP("the test database is not reached through a composed string of 127.0.0.1:1433 (see StringaComposta)");
        Connessione c;
        c.Apri(QString(stringa).replace(QStringLiteral("Data Source=127.0.0.1;"),
                                        QStringLiteral("Data Source=") + server + QLatin1Char(';')),
               m_p.CartellaProgramma());
        // The name of the test database shows that the form reached the right server with the
        // right database, not just some server that answered.
        QCOMPARE(RecordSet(c, QStringLiteral("SELECT DB_NAME()")).Valore(0).toString(), m_db->NomeDatabase());
    }

    void passwordConGraffa()
    {
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        m_db = std::make_unique<DatabaseProva>(Motore::Tds, m_p.CartellaProgramma());
        // Built from the database's name, so that the login does not clash with others on the
        // server.
        const QString login = m_db->NomeDatabase() + QStringLiteral("_l");
        // Semicolons separate the pairs of a connection string and braces enclose an ODBC value,
        // where a closing brace inside has to be doubled. The password holds all of these, so a
        // missing step of quoting would cut it or shift the pairs after it.
        const QString password = QStringLiteral("Pa}ss{w;o}rd1}");
        m_db->Esegui(QStringLiteral("CREATE LOGIN [%1] WITH PASSWORD = '%2', DEFAULT_DATABASE = [%3]")
                         .arg(login, password, m_db->NomeDatabase()));
        // A login only gets into the server; it needs a user of its own to enter the test
        // database.
        m_db->Esegui(QStringLiteral("CREATE USER [%1] FOR LOGIN [%1]").arg(login));
        const QString stringa = m_db->Stringa();
        if (!stringa.startsWith(QLatin1String("Provider=SQLOLEDB")))
            QSKIP("the test database is not reached through a composed string (see StringaComposta)");
        // The server's own login swapped for the new one.
        auto coppie = CoppieOleDb(stringa);
        QString composta;
        for (const auto& [k, v] : coppie) {
            // Only the two credentials are swapped; the other pairs keep their values, and
            // ValoreOleDb quotes them all anew because CoppieOleDb returned them unquoted.
            const QString valore = k == QLatin1String("UID") ? login : k == QLatin1String("PWD") ? password
                                                                                                 : v;
            composta += k + QLatin1Char('=') + ValoreOleDb(valore) + QLatin1Char(';');
        }
        {
            // The inner block closes the connection before the drops below, since SQL Server
            // refuses to drop a login that is still connected.
            Connessione c;
            c.Apri(composta, m_p.CartellaProgramma());
            QCOMPARE(RecordSet(c, QStringLiteral("SELECT SUSER_NAME()")).Valore(0).toString(), login);
        }
        EseguiOdbc(m_db->StringaOdbc(), QStringLiteral("DROP USER [%1]").arg(login));
        // A login belongs to the server and not to the database, so removing the test database
        // would leave it behind.
        EseguiOdbc(m_db->StringaOdbc(), QStringLiteral("DROP LOGIN [%1]").arg(login));
    }

    void fileMancante()
    {
        Connessione c;
        // SQLite by default creates a file that is not there, so a mistyped path would look like a
        // working but empty database.
        QVERIFY_THROWS_EXCEPTION(Errore, c.Apri(QStringLiteral("Provider=SQLite;Data Source=manca.db"), m_p.CartellaProgramma()));
        QVERIFY(!c.Aperta());
        // The open must not have created an empty database.
        QVERIFY(!QFile::exists(m_p.Percorso(QStringLiteral("manca.db"))));
    }

    void fileInCartellaConNomeStrano()
    {
        // The file is opened as a URI: blanks, '#', '?', '%' and accents in its path stay a path.
#ifdef Q_OS_WIN
        const QString cartella = m_p.Percorso(QStringLiteral("Magazzino è #1 50%"));   // '?' is not in Windows' names
#else
        // In a URI '#' starts the fragment, '?' the query and '%' an escape. Left as they are, the
        // path would end at "Magazzino è " and another file would be opened.
        const QString cartella = m_p.Percorso(QStringLiteral("Magazzino è #1 ?50%"));
#endif
        QVERIFY(QDir().mkpath(cartella));
        const QString file = cartella + QStringLiteral("/conta 1.db");
        // Created from the plain path, without Connessione, so that the file's place does not
        // depend on the URI being tested.
        EseguiSqlite(file, QStringLiteral("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (7)"));
        Connessione c;
        c.Apri(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(file), m_p.CartellaProgramma());
        QCOMPARE(RecordSet(c, QStringLiteral("SELECT x FROM t")).Valore(0).toInt(), 7);
        c.Esegui(QStringLiteral("INSERT INTO t VALUES (8)"));
        // Counted through the plain path again: the 7 written there and the 8 written by c make 2,
        // so both ways lead to the same file.
        QCOMPARE(InterrogaSqlite(file, QStringLiteral("SELECT COUNT(*) FROM t")), (QList<QStringList>{{QStringLiteral("2")}}));
    }
};

QTEST_MAIN(TstConnessione)
#include "tst_connessione.moc"
