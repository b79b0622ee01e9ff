// The waiting counts of the station's journal applied without a window, on the
// three databases: oldest first, once each, what each count comes to, the wait
// for a handler at work, and the back-off of the next attempt.
#include "core/file_testo.h"
#include "core/log_salva_riga.h"
#include "core/parametri.h"
#include "core/rapporto_errore.h"
#include "core/segnalatore.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "lavori/connessione_principale.h"
#include "lavori/ripresa_giornale.h"
#include "support/database_prova.h"
#include "support/piattaforma_prova.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

/// A station's services and its journal, the window's state played by flags.
struct Stazione {
    PiattaformaProva piattaforma;
    QStringList errori;
    SegnalatoreFunzione segnalatore{[this](const RapportoErrore& r) { errori << r.descrizione; }};
    Parametri parametri{piattaforma, segnalatore};
    LogSalvaRiga log{piattaforma, segnalatore};
    std::unique_ptr<DatabaseProva> db;   // dropped once the connection has gone
    ConnessionePrincipale principale{piattaforma, parametri};
    bool occupata = false;
    bool avviata = true;
    int lavori = 0;   // applications run as the window's work
    RipresaGiornale ripresa{piattaforma,
                            parametri,
                            principale,
                            log,
                            segnalatore,
                            LavoriDellaFinestra{[this] { return occupata; }, [this] { return avviata; },
                                                [this](const std::function<bool()>& f) {
                                                    ++lavori;
                                                    return f();
                                                }}};

    /// With a database of the current row's kind: products 1-4 in Prodotti,
    /// product 1 in ProdottiC with the barcode of product 3.
    void Collega()
    {
        db = std::make_unique<DatabaseProva>(MotoreCorrente(), piattaforma.CartellaProgramma());
        db->Riempi({{1, "A1", "Acqua", "8000000000011", 1, 0.5, 10},
                    {2, "B2", "Biscotti", "8000000000028", 2, 1, 10},
                    {3, "C3", "Caffè", "8000000000035", 3, 1.5, 10},
                    {4, "D4", "Dadi", "8000000000042", 4, 2, 10}},
                   {{1, "Z1", "Caffè vecchio", "8000000000035", 3, 1.5, 0}});
        QVERIFY(parametri.Scrivi(QStringLiteral("StrConnPrincipale"), db->Stringa()));
        QVERIFY(principale.Apri());
    }
    void Apri()
    {
        ripresa.Apri();
        QVERIFY(ripresa.giornale());
    }
    /// A count of product `id` of Prodotti as the detail showed it, or of a
    /// code no product was known for (`id` 0).
    static Conteggio Di(qint64 id, const QString& codice, double quantita)
    {
        Conteggio c;
        c.idTarvino = id;
        c.barcode = codice;
        c.codInterno = id != 0 ? codice : QString();
        c.descrizione = id != 0 ? QStringLiteral("prodotto %1").arg(id) : QString();
        c.quantita = quantita;
        c.data = QDate(2024, 12, 17);
        return c;
    }
    void Accoda(qint64 id, const QString& codice, double quantita)
    {
        QVERIFY(ripresa.Accoda(Di(id, codice, quantita), id != 0 ? QString() : codice, nullptr));
    }
    QString Totali()
    {
        QStringList t;
        for (const QStringList& r : db->Interroga(QStringLiteral(
                 "SELECT p.CodInterno, i.GiacenzaReale FROM InventarioReale i "
                 "JOIN Prodotti p ON p.IDProdotto = i.IDProdottoTarvino ORDER BY p.CodInterno")))
            t << r[0] + QLatin1Char('=') + r[1];
        return t.join(QLatin1Char(' '));
    }
    QStringList RigheLog()
    {
        const QByteArray b = piattaforma.Leggi(QStringLiteral("LOGSalvaRiga.Dat"));
        return b.isEmpty() ? QStringList() : DaCp1252(b.left(b.size() - 2)).split(QStringLiteral("\r\n"));
    }
    QTimer* Timer() { return ripresa.findChild<QTimer*>(); }
};

}   // namespace

class TestRipresaGiornale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void voci_data() { MotoriProva(); }
    void voci();
    void attesaDelLavoro_data() { MotoriProva(); }
    void attesaDelLavoro();
    void ripresa();
};

// One round takes every waiting count in the order they were counted: each
// stored and logged, or given to the operator with its reason, and the ones
// after a count that cannot go still go.
void TestRipresaGiornale::voci()
{
    Stazione s;
    s.Collega();
    s.Apri();
    // a save that could not tell whether it was stored: the operator's at once, never applied
    LetturaPrima prima;
    prima.letta = prima.commitInviato = true;
    s.ripresa.AccodaDaVerificare(Stazione::Di(3, QStringLiteral("C3"), 7), prima, QStringLiteral("non si sa"), 12);
    s.Accoda(1, QStringLiteral("A1"), 2);
    s.Accoda(0, QStringLiteral("8000000000028"), 3);   // looked up now: product 2
    s.Accoda(0, QStringLiteral("8009999999999"), 1);
    s.Accoda(0, QStringLiteral("8000000000035"), 1);   // product 3, and product 1 of ProdottiC
    s.Accoda(4, QStringLiteral("D4"), 5);              // deleted before it goes
    s.Accoda(1, QStringLiteral("A1"), 1);
    s.db->Esegui(QStringLiteral("DELETE FROM Prodotti WHERE IDProdotto = 4"));
    QSignalSpy righe(&s.ripresa, &RipresaGiornale::RigaApplicata);
    QSignalSpy applicati(&s.ripresa, &RipresaGiornale::Applicati);

    QVERIFY(s.ripresa.ApplicaOra());
    QCOMPARE(s.Totali(), QStringLiteral("A1=3 B2=3"));
    const QStringList log = s.RigheLog();
    QCOMPARE(log.size(), 4);   // its header, then in the order counted
    QVERIFY2(log[1].startsWith(QStringLiteral("Salva")) && log[1].contains(QStringLiteral("A1")), qPrintable(log[1]));
    QVERIFY2(log[2].contains(QStringLiteral("B2")), qPrintable(log[2]));
    QVERIFY2(log[3].contains(QStringLiteral("A1")), qPrintable(log[3]));
    QCOMPARE(righe.count(), 3);
    QCOMPARE(applicati.count(), 1);

    GiornaleConteggi& g = *s.ripresa.giornale();
    QCOMPARE(g.ContaInAttesa(), 0);
    QStringList motivi;
    for (const VoceGiornale& v : g.DaVerificare())
        motivi << v.motivo;
    QCOMPARE(g.DaVerificare().at(0).totaleOra, 12.0);
    QCOMPARE(motivi, (QStringList{QStringLiteral("non si sa"), QStringLiteral("Nessun prodotto ha il codice 8009999999999."), QStringLiteral("Più prodotti hanno il codice 8000000000035."), QStringLiteral("Il prodotto non c'è più nel database.")}));
    QCOMPARE(s.ripresa.ProssimoTentativo(), std::nullopt);   // nothing waits: no next attempt
    QVERIFY2(s.errori.isEmpty(), qPrintable(s.errori.join(QLatin1Char('\n'))));

    // nothing goes twice
    QVERIFY(s.ripresa.ApplicaOra());
    QCOMPARE(s.Totali(), QStringLiteral("A1=3 B2=3"));
    QCOMPARE(s.RigheLog().size(), 4);
}

// The counts wait for the list to be read and for a handler at work; an
// attempt that comes while one runs (from a box of its own) waits too.
void TestRipresaGiornale::attesaDelLavoro()
{
    Stazione s;
    s.Collega();
    s.Apri();
    s.Accoda(1, QStringLiteral("A1"), 2);
    s.Accoda(2, QStringLiteral("B2"), 1);

    s.avviata = false;
    QVERIFY(!s.ripresa.ApplicaOra());
    QCOMPARE(s.Totali(), QString());
    s.avviata = true;

    s.occupata = true;
    QVERIFY(!s.ripresa.Applica());
    QCOMPARE(s.ripresa.ProssimoTentativo(), 500);
    QCOMPARE(s.lavori, 0);
    QCOMPARE(s.Totali(), QString());
    s.occupata = false;

    QList<bool> dentro;
    connect(&s.ripresa, &RipresaGiornale::RigaApplicata, &s.ripresa,
            [&] { dentro << s.ripresa.Applica() << s.ripresa.ApplicaOra(); });
    QVERIFY(s.ripresa.Applica());
    QCOMPARE(s.lavori, 1);
    QCOMPARE(dentro, (QList<bool>{false, false, false, false}));
    QCOMPARE(s.Totali(), QStringLiteral("A1=2 B2=1"));
    QCOMPARE(s.RigheLog().size(), 3);
    QCOMPARE(s.ripresa.giornale()->ContaInAttesa(), 0);
}

// A database that stays away is asked less and less often: 2 s doubling to
// 30 s, and 2 s again once nothing waits.
void TestRipresaGiornale::ripresa()
{
    Stazione s;
    s.Apri();
    s.ripresa.Pianifica(false);
    QCOMPARE(s.ripresa.ProssimoTentativo(), std::nullopt);   // nothing waits
    s.Accoda(1, QStringLiteral("A1"), 1);
    // the attempts in turn, each told whether it got through; each one
    // stopped as when its time comes
    QList<int> attese;
    for (bool riuscita : {false, true, false, false, false, false, false}) {
        s.ripresa.Pianifica(riuscita);
        attese << s.ripresa.ProssimoTentativo().value_or(0);
        s.ripresa.Pianifica(false);   // while one is due: neither sooner nor later
        QCOMPARE(s.ripresa.ProssimoTentativo(), attese.last());
        s.Timer()->stop();
    }
    QCOMPARE(attese, (QList<int>{2000, 4000, 4000, 8000, 16000, 30000, 30000}));

    GiornaleConteggi& g = *s.ripresa.giornale();
    g.SegnaApplicata(g.InAttesa().at(0).id);
    s.ripresa.Pianifica(false);
    QCOMPARE(s.ripresa.ProssimoTentativo(), std::nullopt);
    s.Accoda(2, QStringLiteral("B2"), 1);
    s.ripresa.Pianifica(false);
    QCOMPARE(s.ripresa.ProssimoTentativo(), 2000);
    QVERIFY2(s.errori.isEmpty(), qPrintable(s.errori.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestRipresaGiornale)
#include "tst_ripresa_giornale.moc"
