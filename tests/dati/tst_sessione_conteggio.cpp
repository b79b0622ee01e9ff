// The counting session without a window, on the three databases: the product
// loaded for a count and the pick, a save and its undo, the deletion of a
// counted line as it was seen, a save that another station's lock holds up.
#include "core/connessione.h"
#include "core/errore.h"
#include "core/tabelle.h"
#include "dati/giornale.h"
#include "dati/lista_inventario.h"
#include "dati/sessione_conteggio.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"
#include "dati/righe_inventario.h"

#include <QSignalSpy>
#include <QtTest>

class TestSessioneConteggio : public QObject {
    Q_OBJECT

private:
    CartellaProva m_p;
    std::unique_ptr<DatabaseProva> m_db;
    Connessione m_conn;

    // Product 1 in both tables, product 1 of Prodotti counted (4); product 2 of Prodotti not counted.
    void Apri(int timeout = 0)
    {
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        ContatoProva k;
        k.descrizione = QStringLiteral("Caffè d'orzo");
        k.barcode = QStringLiteral("8001234567895");
        k.giacenzaReale = 4;
        k.giacenzaStatistica = 10;
        k.prezzoPubblico = 2.5;
        k.prezzoAcquisto = 1.25;
        k.codice = QStringLiteral("A001");
        k.idTarvino = 1;
        m_db->Riempi({{1, "A001", "Caffè d'orzo", "8001234567895", 2.5, 1.25, 10},
                      {2, "A002", "Biscotti", "8000000000002", 3, 1.5, 6}},
                     {{1, "C001", "Matita vecchia", "800999", 3, 1.5, 2}}, {k});
        if (timeout > 0)
            m_conn.AttesaComando = timeout;
        m_conn.Apri(m_db->Stringa(), m_p.CartellaProgramma());
    }

    QList<QStringList> Righe()
    {
        return m_db->Interroga(QStringLiteral("SELECT IDInventarioReale, GiacenzaReale, IDProdottoTarvino, "
                                              "IDProdottoEliminato FROM InventarioReale ORDER BY IDInventarioReale"));
    }

    Conteggio Conta(const SessioneConteggio& s, double quantita)
    {
        return ConteggioDi(*s.Prodotto(), quantita, QDate(2024, 12, 17));
    }

private Q_SLOTS:
    void cleanup()
    {
        m_conn.Chiudi();
        m_db.reset();
    }

    // The product comes from the table asked for, or from Prodotti before
    // ProdottiC; the pick follows it, and a product that is not there loads
    // nothing and leaves the pick as it was.
    void carica_data() { MotoriProva(); }
    void carica()
    {
        Apri();
        SessioneConteggio s(m_conn);
        QSignalSpy cambi(&s, &SessioneConteggio::ProdottoCambiato);
        QVERIFY(!s.Prodotto());

        QVERIFY(s.Carica(1, std::nullopt));
        QCOMPARE(s.Prodotto()->tabella, Tabella::Prodotti);
        QCOMPARE(s.Prodotto()->codInterno, QStringLiteral("A001"));
        QCOMPARE(s.Prodotto()->giacenza, 10.0);
        QCOMPARE(s.GiacenzaContata().value_or(QVariant()).toDouble(), 4.0);
        QCOMPARE(s.Scelta().idTarvino, 1);
        QCOMPARE(s.Scelta().idEliminato, 0);
        QCOMPARE(cambi.count(), 1);

        QVERIFY(s.Carica(1, Tabella::ProdottiC));
        QCOMPARE(s.Prodotto()->tabella, Tabella::ProdottiC);
        QCOMPARE(s.Prodotto()->codInterno, QStringLiteral("C001"));
        QVERIFY(!s.GiacenzaContata());   // counted is Prodotti's product 1 only
        QCOMPARE(s.Scelta().tabella, Tabella::ProdottiC);
        QCOMPARE(s.Scelta().idTarvino, 0);
        QCOMPARE(s.Scelta().idEliminato, 1);

        QVERIFY(!s.Carica(2, Tabella::ProdottiC));
        QVERIFY(!s.Prodotto());
        QCOMPARE(s.Scelta().idEliminato, 1);
        QVERIFY(!s.Carica(99, std::nullopt));
        QVERIFY(!s.Prodotto());

        // a broken table: nothing half loaded, nothing a count could go to
        QVERIFY(s.Carica(1, std::nullopt));
        m_db->Esegui(QStringLiteral("DROP TABLE ProdottiC"));
        bool errore = false;
        try {
            s.Carica(1, Tabella::ProdottiC);
        } catch (const Errore&) {
            errore = true;
        }
        QVERIFY(errore);
        QVERIFY(!s.Prodotto());
        QCOMPARE(s.Scelta().idTarvino, 0);
        QCOMPARE(s.Scelta().idEliminato, 0);
    }

    // A save adds to the product's row or makes it, becomes the one the undo
    // takes back, once; the undo of a new row removes it.
    void salvaEAnnulla_data() { MotoriProva(); }
    void salvaEAnnulla()
    {
        Apri();
        SessioneConteggio s(m_conn);
        QVERIFY(!s.Ultimo());
        QVERIFY(s.Carica(1, std::nullopt));
        const EsitoSalvataggio primo = s.Salva(Conta(s, 3));
        QCOMPARE(primo.tipo, EsitoSalvataggio::Tipo::Salvato);
        QVERIFY(!primo.conteggio.nuovaRiga);
        QCOMPARE(primo.conteggio.totale, 7.0);
        QVERIFY(s.Ultimo());
        QCOMPARE(s.Ultimo()->quantita, 3.0);

        QVERIFY(s.Carica(1, Tabella::ProdottiC));
        const EsitoSalvataggio nuovo = s.Salva(Conta(s, 2.5));
        QCOMPARE(nuovo.tipo, EsitoSalvataggio::Tipo::Salvato);
        QVERIFY(nuovo.conteggio.nuovaRiga);
        QCOMPARE(s.Scelta().idEliminato, 1);
        QCOMPARE(Righe().size(), 2);
        QCOMPARE(Righe().at(1), (QStringList{QString::number(nuovo.conteggio.chiave), "2.5", "0", "1"}));

        QCOMPARE(s.Annulla().tipo, EsitoAnnullo::Rimossa);
        QVERIFY(!s.Ultimo());
        QCOMPARE(Righe().size(), 1);
        QCOMPARE(Righe().at(0).at(1), QStringLiteral("7"));

        // the undo of an addition subtracts it
        QVERIFY(s.Carica(1, Tabella::Prodotti));
        s.Salva(Conta(s, 1));
        const EsitoAnnullo tolto = s.Annulla();
        QCOMPARE(tolto.tipo, EsitoAnnullo::Sottratto);
        QCOMPARE(tolto.totale, 7.0);

        // a count on another database has no undo here
        s.ContaSu(QStringLiteral("uno"));
        s.Salva(Conta(s, 1));
        s.ContaSu(QStringLiteral("uno"));
        QVERIFY(s.Ultimo());
        s.ContaSu(QStringLiteral("altro"));
        QVERIFY(!s.Ultimo());
    }

    // A line of the counted list picked and deleted as the operator saw it;
    // another station's count on it since keeps it.
    void eliminaRigaScelta_data() { MotoriProva(); }
    void eliminaRigaScelta()
    {
        Apri();
        SessioneConteggio s(m_conn);
        QVERIFY(!s.EliminaRigaScelta());   // nothing picked
        RigheInventario righe;
        ListaInventario::Leggi(m_conn, righe);
        QCOMPARE(righe.size(), 1);
        s.ScegliRiga(righe, 0);
        QVERIFY(s.RigaScelta());
        QCOMPARE(s.RigaScelta()->giacenza, 4.0);
        QCOMPARE(s.Prodotto()->tabella, Tabella::Prodotti);
        QCOMPARE(s.Prodotto()->descrizione, QStringLiteral("Caffè d'orzo"));
        QCOMPARE(s.Scelta().idTarvino, 1);

        m_db->Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = 5"));
        QVERIFY(!s.EliminaRigaScelta());
        QCOMPARE(Righe().size(), 1);

        righe = {};
        ListaInventario::Leggi(m_conn, righe);
        s.ScegliRiga(righe, 0);
        QVERIFY(s.EliminaRigaScelta());
        QVERIFY(Righe().isEmpty());

        // a new load forgets the picked line
        QVERIFY(s.Carica(2, std::nullopt));
        QVERIFY(!s.RigaScelta());
    }

    // What a listener reads when told (the detail panel shows it): the whole
    // new state, once per change; "none" is told even when none was loaded,
    // so that what shows a product empties.
    void ascoltatori_data() { MotoriProva(); }
    void ascoltatori()
    {
        Apri();
        SessioneConteggio s(m_conn);
        QStringList visti;
        connect(&s, &SessioneConteggio::ProdottoCambiato, &s, [&] {
            const ProdottoCaricato* p = s.Prodotto();
            QString v = p ? p->codInterno : QStringLiteral("-");
            if (s.GiacenzaContata())
                v += QLatin1Char(' ') + s.GiacenzaContata()->toString();
            if (s.RigaScelta())
                v += QStringLiteral(" riga ") + QString::number(s.RigaScelta()->giacenza);
            visti << v;
        });
        QVERIFY(s.Carica(1, std::nullopt));
        QVERIFY(s.Carica(1, Tabella::ProdottiC));    // replaced: told once
        QVERIFY(!s.Carica(2, Tabella::ProdottiC));   // gone: told as none
        QVERIFY(!s.Carica(2, Tabella::ProdottiC));   // nothing changed: not told
        RigheInventario righe;
        ListaInventario::Leggi(m_conn, righe);
        s.ScegliRiga(righe, 0);
        s.Svuota();
        s.Svuota();
        QCOMPARE(visti, (QStringList{"A001 4", "C001", "-", "A001 riga 4", "-", "-"}));
    }

    // Another station in the middle of a save of the same product: a busy
    // database, nothing stored and no undo of it; once the other is done the
    // same count goes through.
    void salvaBloccato_data()
    {
        // the SQLite ODBC driver waits its own busy time-out, not the statement's
        QTest::addColumn<Motore>("motore");
        for (Motore m : MotoriDisponibili())
            if (m != Motore::OdbcSqlite)
                QTest::newRow(qPrintable(NomeMotore(m))) << m;
    }
    void salvaBloccato()
    {
        Apri(1);
        SessioneConteggio s(m_conn);
        QVERIFY(s.Carica(1, std::nullopt));
        const Conteggio c = Conta(s, 3);
        Connessione altra;
        altra.Apri(m_db->Stringa(), m_p.CartellaProgramma());
        {
            Transazione tr(altra);
            altra.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 1 "
                                        "WHERE IDProdottoTarvino = 1"));
            const EsitoSalvataggio e = s.Salva(c);
            QCOMPARE(e.tipo, EsitoSalvataggio::Tipo::Guasto);
            QCOMPARE(e.guasto, GuastoTransitorio::Occupato);
            QVERIFY(e.errore);
            QVERIFY(!e.prima.commitInviato);
            QVERIFY(!s.Ultimo());
        }   // rolled back
        const EsitoSalvataggio e = s.Salva(c);
        QCOMPARE(e.tipo, EsitoSalvataggio::Tipo::Salvato);
        QCOMPARE(e.conteggio.totale, 7.0);
        QVERIFY(s.Ultimo());
    }
};

QTEST_GUILESS_MAIN(TestSessioneConteggio)
#include "tst_sessione_conteggio.moc"
