// The data functions behind the detail and the deletion, straight on the three
// databases: the product load, its counted total, the deletion of a row as seen.
#include "core/connessione.h"
#include "core/tabelle.h"
#include "dati/conteggio.h"
#include "dati/prodotto.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"

#include <QtTest>

class TestDatiProdotto : public QObject {
    Q_OBJECT

private:
    CartellaProva m_p;
    std::unique_ptr<DatabaseProva> m_db;

    // Product 1 in both tables; product 1 of Prodotti counted (4), product 5 of ProdottiC counted with a Null total.
    void Apri(Connessione& c)
    {
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        ContatoProva k;
        k.descrizione = QStringLiteral("Caffè d'orzo");
        k.giacenzaReale = 4;
        k.giacenzaStatistica = 10;
        k.idTarvino = 1;
        ContatoProva n;
        n.descrizione = QStringLiteral("Vecchio");
        n.giacenzaReale = QVariant();
        n.idEliminato = 5;
        m_db->Riempi({{1, "A001", "Caffè d'orzo", "8001234567895", 2.5, 1.25, 10},
                      {2, "A002", "Senza prezzo", QVariant(), QVariant(), QVariant(), 0}},
                     {{1, "C001", "Matita vecchia", "800999", 3, 1.5, 2}, {5, "C005", "Vecchio", "800555", 1, 1, 1}},
                     {k, n});
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());
    }

private Q_SLOTS:
    void cleanup() { m_db.reset(); }

    void leggiProdotto_data() { MotoriProva(); }
    void leggiProdotto()
    {
        Connessione c;
        Apri(c);
        const std::optional<ProdottoLetto> p = LeggiProdotto(c, 1, Tabella::Prodotti);
        QVERIFY(p);
        QCOMPARE(p->codInterno.toString(), QStringLiteral("A001"));
        QCOMPARE(p->descrizione.toString().trimmed(), QStringLiteral("Caffè d'orzo"));
        QCOMPARE(p->barcode.toString(), QStringLiteral("8001234567895"));
        QCOMPARE(p->prezzoPubblico.toDouble(), 2.5);
        QCOMPARE(p->prezzoAcquisto.toDouble(), 1.25);
        QCOMPARE(p->giacenza.toDouble(), 10.0);
        QCOMPARE(p->idProdotto.toLongLong(), 1);
        // the same id in the other table is another product
        const std::optional<ProdottoLetto> e = LeggiProdotto(c, 1, Tabella::ProdottiC);
        QVERIFY(e);
        QCOMPARE(e->codInterno.toString(), QStringLiteral("C001"));
        // Null columns come back Null
        const std::optional<ProdottoLetto> n = LeggiProdotto(c, 2, Tabella::Prodotti);
        QVERIFY(n);
        QVERIFY(n->barcode.isNull());
        QVERIFY(n->prezzoPubblico.isNull());
        QVERIFY(!LeggiProdotto(c, 99, Tabella::Prodotti));
    }

    void giacenzaContata_data() { MotoriProva(); }
    void giacenzaContata()
    {
        Connessione c;
        Apri(c);
        QCOMPARE(GiacenzaContata(c, 1, Tabella::Prodotti).value_or(QVariant()).toDouble(), 4.0);
        // looked up by the column of its own table only
        QVERIFY(!GiacenzaContata(c, 1, Tabella::ProdottiC));
        const std::optional<QVariant> nullo = GiacenzaContata(c, 5, Tabella::ProdottiC);
        QVERIFY(nullo);
        QVERIFY(nullo->isNull());
        QVERIFY(!GiacenzaContata(c, 2, Tabella::Prodotti));
    }

    void prodottoEContato_data() { MotoriProva(); }
    void prodottoEContato()
    {
        // One statement gives what the two lookups give, for every kind of product:
        // counted, counted with a Null total, not counted, absent, the same id in
        // both tables, product 0 beside the rows that hold 0 for the other table.
        Connessione c;
        Apri(c);
        m_db->Riempi({{0, "Z000", "Prodotto zero", QVariant(), 1, 1, 1}});
        Conteggio k;
        k.descrizione = QStringLiteral("Prodotto zero");
        k.data = QDate(2026, 12, 18);
        k.quantita = 7;
        QVERIFY(RegistraConteggio(c, k).nuovaRiga);
        for (const auto& [id, daProdotti] : std::vector<std::pair<qint64, bool>>{{1, true},
                                                                                 {1, false},
                                                                                 {5, false},
                                                                                 {2, true},
                                                                                 {99, true},
                                                                                 {99, false},
                                                                                 {0, true},
                                                                                 {0, false}}) {
            const QByteArray caso = QByteArray::number(id) + (daProdotti ? " Prodotti" : " ProdottiC");
            const std::optional<ProdottoContato> insieme = LeggiProdottoEContato(c, id, daProdotti ? Tabella::Prodotti : Tabella::ProdottiC);
            const std::optional<ProdottoLetto> prodotto = LeggiProdotto(c, id, daProdotti ? Tabella::Prodotti : Tabella::ProdottiC);
            QVERIFY2(bool(insieme) == bool(prodotto), caso.constData());
            if (!prodotto)
                continue;
            QCOMPARE(insieme->prodotto.codInterno, prodotto->codInterno);
            QCOMPARE(insieme->prodotto.descrizione, prodotto->descrizione);
            QCOMPARE(insieme->prodotto.barcode, prodotto->barcode);
            QCOMPARE(insieme->prodotto.prezzoPubblico, prodotto->prezzoPubblico);
            QCOMPARE(insieme->prodotto.prezzoAcquisto, prodotto->prezzoAcquisto);
            QCOMPARE(insieme->prodotto.giacenza, prodotto->giacenza);
            QCOMPARE(insieme->prodotto.idProdotto.toLongLong(), id);
            const std::optional<QVariant> contato = GiacenzaContata(c, id, daProdotti ? Tabella::Prodotti : Tabella::ProdottiC);
            QVERIFY2(bool(insieme->giacenzaContata) == bool(contato), caso.constData());
            if (contato) {
                QCOMPARE(insieme->giacenzaContata->isNull(), contato->isNull());
                QCOMPARE(insieme->giacenzaContata->toDouble(), contato->toDouble());
            }
        }
        QCOMPARE(LeggiProdottoEContato(c, 0, Tabella::Prodotti)->giacenzaContata.value_or(QVariant()).toDouble(), 7.0);
        QCOMPARE(LeggiProdottoEContato(c, 1, Tabella::Prodotti)->giacenzaContata.value_or(QVariant()).toDouble(), 4.0);
    }

    // Product 0 has 0 in both id columns of its counted row, as every other
    // product has in the other table's: the lookups must tell them apart.
    void prodottoZero_data() { MotoriProva(); }
    void prodottoZero()
    {
        Connessione c;
        Apri(c);
        QVERIFY(!GiacenzaContata(c, 0, Tabella::Prodotti));
        QVERIFY(!GiacenzaContata(c, 0, Tabella::ProdottiC));
        Conteggio k;
        k.descrizione = QStringLiteral("Prodotto zero");
        k.data = QDate(2026, 12, 18);
        k.quantita = 2;
        QVERIFY(RegistraConteggio(c, k).nuovaRiga);
        k.quantita = 3;
        const EsitoConteggio e = RegistraConteggio(c, k);
        QVERIFY(!e.nuovaRiga);
        QCOMPARE(e.totale, 5.0);
        QCOMPARE(GiacenzaContata(c, 0, Tabella::Prodotti).value_or(QVariant()).toDouble(), 5.0);
        // the other products' rows are untouched
        QCOMPARE(m_db->Interroga(QStringLiteral("SELECT IDProdottoTarvino, IDProdottoEliminato, GiacenzaReale "
                                                "FROM InventarioReale ORDER BY IDInventarioReale")),
                 (QList<QStringList>{{"1", "0", "4"}, {"0", "5", "<NULL>"}, {"0", "0", "5"}}));
    }

    void eliminaRigaVista_data() { MotoriProva(); }
    void eliminaRigaVista()
    {
        Connessione c;
        Apri(c);
        const QString chiave = m_db->Valore(
            QStringLiteral("SELECT IDInventarioReale FROM InventarioReale WHERE IDProdottoTarvino = 1"));
        // a total other than the one seen: nothing deleted
        QVERIFY(!EliminaRigaVista(c, chiave.toLongLong(), 3));
        QCOMPARE(m_db->Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("2"));
        QVERIFY(EliminaRigaVista(c, chiave.toLongLong(), 4));
        QCOMPARE(m_db->Interroga(QStringLiteral("SELECT IDProdottoEliminato FROM InventarioReale")),
                 (QList<QStringList>{{"5"}}));
        // gone already
        QVERIFY(!EliminaRigaVista(c, chiave.toLongLong(), 4));
    }
};

QTEST_MAIN(TestDatiProdotto)
#include "tst_dati_prodotto.moc"
