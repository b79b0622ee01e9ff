// The availability test, the main connection's opening and the connection open check.
#include "core/connessione.h"
#include "core/errore.h"
#include "core/recordset.h"
#include "lavori/prova_connessione.h"
#include "support/database_prova.h"
#include "support/piattaforma_prova.h"
#include "support/servizi_prova.h"
#include "ui/comune/segnalatore_finestra.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QWidget>
#include <QtTest>

class TstApriConnessione : public QObject {
    Q_OBJECT

    static QString SqlServerSu(quint16 porta)
    {
        return QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;UID=sa;PWD=\"Segreta;9\";DATABASE=Negozio")
            .arg(porta);
    }

private Q_SLOTS:
    void stringaVuota()
    {
        QString errore;
        QElapsedTimer t;
        t.start();
        QVERIFY(!ProvaConnessione(QStringLiteral("   "), QString(), 3, 5000, &errore));
        QVERIFY(t.elapsed() < 100);
        QVERIFY(!errore.isEmpty());
    }

    void portaRifiutata()
    {
        quint16 porta;
        {
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost));
            porta = s.serverPort();
        }
        QString errore;
        QElapsedTimer t;
        t.start();
        QVERIFY(!ProvaConnessione(SqlServerSu(porta), QString(), 3, 5000, &errore));
        // Over as soon as the attempt failed, not at the end of the wait.
        QVERIFY2(t.elapsed() < 2500, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!errore.isEmpty());
        QVERIFY2(!errore.contains(QStringLiteral("Segreta")), qPrintable(errore));
    }

    void serverMuto()
    {
        // Accepts the connection and never says a word.
        QTcpServer muto;
        QVERIFY(muto.listen(QHostAddress::LocalHost));
        int battiti = 0;
        QTimer battito;
        connect(&battito, &QTimer::timeout, this, [&] { ++battiti; });
        battito.start(50);
        QElapsedTimer t;
        t.start();
        QString errore;
        QVERIFY(!ProvaConnessione(SqlServerSu(muto.serverPort()), QString(), 3, 5000, &errore));
        const qint64 durata = t.elapsed();
        QVERIFY2(durata < 5500, qPrintable(QString::number(durata)));
        // The user interface kept running meanwhile.
        QVERIFY2(battiti >= durata / 50 / 2, qPrintable(QString::number(battiti)));
        QVERIFY2(!errore.contains(QStringLiteral("Segreta")), qPrintable(errore));
    }

    void attesaInterrotta()
    {
        // A worker still trying when the wait gives up is left to finish on its
        // own: the caller returns on time and the process stays sound.
        QTcpServer muto;
        QVERIFY(muto.listen(QHostAddress::LocalHost));
        QElapsedTimer t;
        t.start();
        QVERIFY(!ProvaConnessione(SqlServerSu(muto.serverPort()), QString(), 30, 300));
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    }

    void aperturaSenzaServer()
    {
        // The synchronous open honours AttesaApertura and keeps the password out of the error.
        QTcpServer muto;
        QVERIFY(muto.listen(QHostAddress::LocalHost));
        Connessione c;
        c.AttesaApertura = 1;
        QElapsedTimer t;
        t.start();
        try {
            c.Apri(SqlServerSu(muto.serverPort()), QString());
            QFAIL("opened");
        } catch (const Errore& e) {
            QVERIFY2(!e.Descrizione().contains(QStringLiteral("Segreta")), qPrintable(e.Descrizione()));
            QVERIFY(!e.Descrizione().isEmpty());
        }
        QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!c.Aperta());
    }

    void sqlite()
    {
        PiattaformaProva p;
        CreaDatabaseProva(p.Percorso(QStringLiteral("negozio.db")), {});
        QString errore;
        QVERIFY(ProvaConnessione(QStringLiteral("Provider=SQLite;Data Source=negozio.db"), p.CartellaProgramma(),
                                 3, 5000, &errore));
        QVERIFY(!ProvaConnessione(QStringLiteral("Provider=SQLite;Data Source=manca.db"), p.CartellaProgramma(),
                                  3, 5000, &errore));
        QVERIFY(!QFile::exists(p.Percorso(QStringLiteral("manca.db"))));
        QVERIFY(!ProvaConnessione(QStringLiteral("Provider=Sconosciuto;Data Source=x"), p.CartellaProgramma(),
                                  3, 5000, &errore));
        QVERIFY(errore.contains(QStringLiteral("Sconosciuto")));
    }

    void apriConnessione()
    {
        PiattaformaProva p;
        const QString file = p.Percorso(QStringLiteral("negozio.db"));
        CreaDatabaseProva(file, {{1, "A1", "Pane", "8001234567895", 1.5, 1, 3}});
        ServiziProva s(p, {});

        // Nothing stored: false, no client touched.
        QVERIFY(!s.principale.Apri());
        QVERIFY(!s.principale.connessione().Aperta());

        QVERIFY(s.parametri.Scrivi(QStringLiteral("StrConnPrincipale"),
                                   QStringLiteral("  Provider=SQLite;Data Source=negozio.db  ")));
        QVERIFY(s.principale.Apri());
        QVERIFY(s.principale.connessione().Aperta());
        QCOMPARE(s.principale.StringaConnessione.trimmed(), QStringLiteral("Provider=SQLite;Data Source=negozio.db"));
        QCOMPARE(RecordSet(s.principale.connessione(), QStringLiteral("SELECT * FROM Prodotti")).NumeroRighe(), 1);

        // Open already and the server answers: true, the connection is left as it is
        // (a temporary table lives only as long as the connection).
        s.principale.connessione().Esegui(QStringLiteral("CREATE TEMP TABLE Segno (x)"));
        QVERIFY(s.principale.Apri());
        QCOMPARE(RecordSet(s.principale.connessione(), QStringLiteral("SELECT * FROM Segno")).NumeroRighe(), 0);

        // Windows lets no one remove or rename a file that SQLite holds open
#ifdef Q_OS_WIN
        QSKIP("Windows does not let an open database file be removed or renamed");
#endif
        // The database is gone: false, and the main connection is not touched.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".via")));
        QVERIFY(!s.principale.Apri());
        QVERIFY(s.principale.connessione().Aperta());
        QVERIFY(QFile::rename(file + QStringLiteral(".via"), file));

        // Closed but the server answers: reopened.
        s.principale.connessione().Chiudi();
        QVERIFY(s.principale.Apri());
        QVERIFY(s.principale.connessione().Aperta());
    }

    void apriConnessioneFileNonDatabase()
    {
        // A file that is no database does not pass for an open connection.
        PiattaformaProva p;
        QFile f(p.Percorso(QStringLiteral("rotto.db")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        ServiziProva s(p, {});
        QVERIFY(s.parametri.Scrivi(QStringLiteral("StrConnPrincipale"),
                                   QStringLiteral("Provider=SQLite;Data Source=rotto.db")));
        QVERIFY(!s.principale.Apri());
        QVERIFY(!s.principale.connessione().Aperta());
    }

    void aperturaOltreLAttesa()
    {
        // A login that ends after the wait gave up is closed by its own thread,
        // and the connection it was for stays as it was.
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        PiattaformaProva p;
        DatabaseProva db(Motore::Tds, p.CartellaProgramma());
        db.Riempi({{1, "A1", "Pane", "8001234567895", 1.5, 1, 3}});
        const qsizetype prima = QSqlDatabase::connectionNames().size();
        Connessione c;
        QVERIFY(!ApriProvando(c, db.Stringa(), p.CartellaProgramma(), 3, 1));
        QVERIFY(!c.Aperta());
        QTest::qWait(1500);
        QTRY_COMPARE_WITH_TIMEOUT(QSqlDatabase::connectionNames().size(), prima, 5000);
        QVERIFY(!c.Aperta());
        QVERIFY(ApriProvando(c, db.Stringa(), p.CartellaProgramma(), 3, 5000));
        QCOMPARE(RecordSet(c, QStringLiteral("SELECT * FROM Prodotti")).NumeroRighe(), 1);
    }

    void apriConnessioneServerMuto()
    {
        // The start's test of a server that accepts and never answers gives up
        // within its 5 seconds, the user interface running meanwhile, and the
        // main connection is not opened.
        PiattaformaProva p;
        ServiziProva s(p, {});
        QTcpServer muto;
        QVERIFY(muto.listen(QHostAddress::LocalHost));
        QVERIFY(s.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), SqlServerSu(muto.serverPort())));
        int battiti = 0;
        QTimer battito;
        connect(&battito, &QTimer::timeout, this, [&] { ++battiti; });
        battito.start(50);
        QElapsedTimer t;
        t.start();
        QVERIFY(!s.principale.Apri());
        const qint64 durata = t.elapsed();
        QVERIFY2(durata < 6000, qPrintable(QString::number(durata)));
        QVERIFY2(battiti >= durata / 50 / 2, qPrintable(QString::number(battiti)));
        QVERIFY(!s.principale.connessione().Aperta());
    }

    void sulServer()
    {
        // The composed string, as the configuration dialog stores it, on a real server.
        if (StringaTds().isEmpty())
            QSKIP("CONTAMERCE_TDS is not set");
        PiattaformaProva p;
        DatabaseProva db(Motore::Tds, p.CartellaProgramma());
        db.Riempi({{1, "A1", "Pane", "8001234567895", 1.5, 1, 3}});
        const QString stringa = db.Stringa();
        {
            ServiziProva s(p, {});
            QVERIFY(s.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa));
            QVERIFY(s.principale.Apri());
            QCOMPARE(RecordSet(s.principale.connessione(), QStringLiteral("SELECT * FROM Prodotti")).NumeroRighe(), 1);

            // A link broken inside a save: the open check of the next action reopens it, no message.
            const QString spid = RecordSet(s.principale.connessione(), QStringLiteral("SELECT @@SPID")).Valore(0).toString();
            QVERIFY_THROWS_EXCEPTION(Errore, [&] {
                Transazione t(s.principale.connessione());
                s.principale.connessione().Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 4"));
                QVERIFY(TerminaSessione(db.StringaOdbc(), spid));
                s.principale.connessione().Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 5"));
            }());
            QVERIFY(!s.principale.connessione().Aperta());
            RispondiModali risposte;
            QWidget finestra;
            QVERIFY(ConnessioneAperta(s.principale, &finestra));
            QVERIFY(risposte.visti.isEmpty());
            QVERIFY(s.principale.connessione().Aperta());
        }

        // A wrong password: the test says no, and its description never holds the password.
        QString errore;
        const QString sbagliata = QString(stringa).replace(QStringLiteral("PWD="), QStringLiteral("PWD=Zq9x"));
        QVERIFY(!ProvaConnessione(sbagliata, p.CartellaProgramma(), 3, 5000, &errore));
        QVERIFY2(!errore.contains(QStringLiteral("Zq9x")), qPrintable(errore));
    }

    void controlloConnessione()
    {
        PiattaformaProva p;
        ServiziProva s(p, {});
        QWidget finestra;
        finestra.setEnabled(false);
        RispondiModali risposte;
        QVERIFY(!ConnessioneAperta(s.principale, &finestra));
        QVERIFY(finestra.isEnabled());
        QCOMPARE(risposte.visti.size(), 1);
        QCOMPARE(risposte.visti[0].titolo, QStringLiteral("Attenzione!!"));
        QCOMPARE(risposte.visti[0].testo, QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
        QCOMPARE(risposte.visti[0].icona, QMessageBox::Critical);
        QCOMPARE(risposte.visti[0].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));

        CreaDatabaseProva(p.Percorso(QStringLiteral("n.db")), {});
        s.principale.connessione().Apri(QStringLiteral("Provider=SQLite;Data Source=n.db"), p.CartellaProgramma());
        QVERIFY(ConnessioneAperta(s.principale, &finestra));
        QCOMPARE(risposte.visti.size(), 1);
    }
};

QTEST_MAIN(TstApriConnessione)
#include "tst_apri_connessione.moc"
