// The worker: its own thread and connection, a newer request in place of the
// waiting one and the running one stopped, answers on the thread that made it
// and in order, and its end while a request runs.
#include "core/connessione.h"
#include "core/errore.h"
#include "core/interruzione.h"
#include "core/recordset.h"
#include "lavori/lavoratore.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"

#include <QSemaphore>
#include <QSqlDatabase>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Work that runs until its request is stopped: on SQLite a statement that
// never ends by itself, stopped through the request's Interruzione; on the TDS
// server short statements one after the other (the test server answers a
// cancel only at the statement's end, and FreeTDS's cancel sent from another
// thread as a statement is just starting can cross it).
void FinoAlFermo(Lavoratore::Contesto& x, const DatabaseProva& db)
{
    Connessione& conn = x.Conn();
    if (db.SqlServer()) {
        while (!x.Fermo().Interrotta())
            RecordSet(conn, QStringLiteral("SELECT COUNT(*) FROM Prodotti"));
        return;
    }
    try {
        LeggiRighe(
            conn,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n WHERE i < 0"),
            {}, [](const RigaLetta&) {}, nullptr, &x.Fermo());
    } catch (const Errore&) {
    }
}

struct Consegne {
    QList<std::pair<quint64, int>> risposte;
    QList<quint64> concluse;
    QList<std::optional<Errore>> errori;
    bool altroFilo = false;

    explicit Consegne(Lavoratore& l)
    {
        QObject::connect(&l, &Lavoratore::Risposta, &l, [this, &l](quint64 n, std::any& e) {
            altroFilo = altroFilo || QThread::currentThread() != l.thread();
            risposte.append({n, std::any_cast<int>(e)});
        });
        QObject::connect(&l, &Lavoratore::Conclusa, &l, [this, &l](quint64 n, const std::optional<Errore>& e) {
            altroFilo = altroFilo || QThread::currentThread() != l.thread();
            concluse.append(n);
            errori.append(e);
        });
    }
};

}   // namespace

class TstLavoratore : public QObject {
    Q_OBJECT

    CartellaProva m_p;
    std::unique_ptr<DatabaseProva> m_db;

    Collegamento Database()
    {
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        m_db->Riempi({{1, "A1", "Pane", "8001234567895", 1.5, 1, 3}, {2, "B2", "Latte", "8001234567896", 1, 1, 1}});
        Collegamento c;
        c.stringa = m_db->Stringa();
        c.cartella = m_p.CartellaProgramma();
        return c;
    }

private Q_SLOTS:
    void cleanup() { m_db.reset(); }

    void inOrdine_data() { MotoriProva(); }
    void inOrdine()
    {
        // Requests queued run one after the other on one connection of the
        // worker's thread; answers and ends come on this thread, in order.
        const Collegamento c = Database();
        Lavoratore l(QStringLiteral("prova"));
        Consegne visti(l);
        std::atomic<bool> suQuesto{false};
        Connessione* prima = nullptr;
        bool stessa = true;
        QList<quint64> numeri;
        for (int i = 0; i < 3; ++i)
            numeri << l.Accoda(c, [&, i](Lavoratore::Contesto& x) {
                suQuesto = suQuesto || QThread::currentThread() == thread();
                Connessione& conn = x.Conn();
                stessa = stessa && (!prima || prima == &conn);
                prima = &conn;
                const int prodotti = int(RecordSet(conn, QStringLiteral("SELECT * FROM Prodotti")).NumeroRighe());
                x.Rispondi(10 * i + prodotti);
                x.Rispondi(10 * i + 5);
            });
        // a failing statement: its error comes with the end, and the
        // connection is opened again for the next request
        const quint64 sbagliata = l.Accoda(c, [](Lavoratore::Contesto& x) {
            x.Conn().Esegui(QStringLiteral("UPDATE TabellaCheNonEsiste SET x = 1"));
        });
        const quint64 dopo = l.Accoda(c, [](Lavoratore::Contesto& x) {
            x.Rispondi(int(RecordSet(x.Conn(), QStringLiteral("SELECT * FROM Prodotti")).NumeroRighe()));
        });
        QTRY_COMPARE_WITH_TIMEOUT(visti.concluse.size(), 5, 20000);
        QVERIFY(!suQuesto);
        QVERIFY(stessa);
        QVERIFY(!visti.altroFilo);
        QCOMPARE(visti.risposte, (QList<std::pair<quint64, int>>{{numeri[0], 2}, {numeri[0], 5}, {numeri[1], 12}, {numeri[1], 15}, {numeri[2], 22}, {numeri[2], 25}, {dopo, 2}}));
        QCOMPARE(visti.concluse, (QList<quint64>{numeri[0], numeri[1], numeri[2], sbagliata, dopo}));
        QVERIFY(!visti.errori[0] && !visti.errori[2] && !visti.errori[4]);
        QVERIFY(visti.errori[3]);
        QVERIFY(!l.Occupato());
    }

    void sostituisce_data() { MotoriProva(); }
    void sostituisce()
    {
        // A newer request stops the running one and takes the place of the
        // one waiting: only the newest one's answers come.
        const Collegamento c = Database();
        Lavoratore l(QStringLiteral("prova"));
        Consegne visti(l);
        QSemaphore iniziata, libera;
        bool fermata = false, rispostaDopo = true, saltata = true;
        l.Richiedi(c, [&](Lavoratore::Contesto& x) {
            x.Conn();
            iniziata.release();
            FinoAlFermo(x, *m_db);
            fermata = x.Fermo().Interrotta();
            libera.acquire();   // the next two requests are made meanwhile
            rispostaDopo = x.Rispondi(1);
        });
        iniziata.acquire();
        l.Richiedi(c, [&](Lavoratore::Contesto&) { saltata = false; });
        const quint64 ultima = l.Richiedi(c, [](Lavoratore::Contesto& x) {
            x.Rispondi(int(RecordSet(x.Conn(), QStringLiteral("SELECT * FROM Prodotti")).NumeroRighe()));
        });
        libera.release();
        QTRY_COMPARE_WITH_TIMEOUT(visti.concluse.size(), 1, 20000);
        QVERIFY(fermata);
        QVERIFY(!rispostaDopo);
        QVERIFY(saltata);
        QCOMPARE(visti.risposte, (QList<std::pair<quint64, int>>{{ultima, 2}}));
        QCOMPARE(visti.concluse, QList<quint64>{ultima});

        // Cancelled: the running one stops and hands nothing over, and
        // Attendi has nothing to wait for.
        l.Richiedi(c, [&](Lavoratore::Contesto& x) {
            iniziata.release();
            FinoAlFermo(x, *m_db);
            x.Rispondi(3);
        });
        iniziata.acquire();
        l.Annulla();
        QVERIFY(!l.Attendi());
        const quint64 seguente = l.Accoda(c, [](Lavoratore::Contesto& x) { x.Rispondi(4); });
        QTRY_COMPARE_WITH_TIMEOUT(visti.concluse.size(), 2, 20000);
        QCOMPARE(visti.risposte.last(), (std::pair<quint64, int>{seguente, 4}));
        QCOMPARE(visti.risposte.size(), 2);
    }

    void attendi()
    {
        // Attendi hands over the next answer without this thread's events,
        // then the end, then says there is nothing more.
        const Collegamento c;   // no statement: no database
        Lavoratore l(QStringLiteral("prova"));
        Consegne visti(l);
        QSemaphore secondo;
        bool altroEvento = false;
        QTimer::singleShot(0, this, [&] { altroEvento = true; });
        const quint64 n = l.Richiedi(c, [&](Lavoratore::Contesto& x) {
            x.Rispondi(1);
            secondo.acquire();
            x.Rispondi(2);
        });
        QVERIFY(l.Attendi());
        QCOMPARE(visti.risposte, (QList<std::pair<quint64, int>>{{n, 1}}));
        secondo.release();
        QVERIFY(l.Attendi());
        QVERIFY(visti.risposte.size() == 2 || !visti.concluse.isEmpty());
        while (visti.concluse.isEmpty())
            QVERIFY(l.Attendi());
        QCOMPARE(visti.risposte.size(), 2);
        QVERIFY(!l.Attendi());
        QVERIFY(!altroEvento);
        QTRY_VERIFY(altroEvento);
    }

    void fineDuranteRichiesta_data() { MotoriProva(); }
    void fineDuranteRichiesta()
    {
        // The worker ends while a request runs and another waits: the running
        // one is stopped, the waiting one never runs, nothing is handed over
        // and the connection is closed by its own thread.
        const Collegamento c = Database();
        const qsizetype prima = QSqlDatabase::connectionNames().size();
        bool fermata = false, corsa = false;
        QSemaphore iniziata;
        {
            Lavoratore l(QStringLiteral("prova"));
            l.Accoda(c, [&](Lavoratore::Contesto& x) {
                x.Conn();
                iniziata.release();
                FinoAlFermo(x, *m_db);
                fermata = x.Fermo().Interrotta();
                x.Rispondi(1);
            });
            l.Accoda(c, [&](Lavoratore::Contesto&) { corsa = true; });
            iniziata.acquire();
            QCOMPARE(QSqlDatabase::connectionNames().size(), prima + 1);
        }
        QVERIFY(fermata);
        QVERIFY(!corsa);
        QCOMPARE(QSqlDatabase::connectionNames().size(), prima);
    }
};

QTEST_MAIN(TstLavoratore)
#include "tst_lavoratore.moc"
