// The product edit's correction, straight on the three databases: the four
// columns of the table it is told, nothing for a product that is not there.
#include "core/connessione.h"
#include "core/tabelle.h"
#include "dati/modifica_prodotto.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"

#include <QtTest>

class TestCorrezioneProdotto : public QObject {
    Q_OBJECT

private:
    CartellaProva m_p;
    std::unique_ptr<DatabaseProva> m_db;

    QList<QStringList> Righe(const QString& tabella)
    {
        return m_db->Interroga(QStringLiteral("SELECT IDProdotto, Barcode, PrezzoPubblico, PrezzoAcquisto, "
                                              "Descrizione, Giacenza FROM %1 ORDER BY IDProdotto")
                                   .arg(tabella));
    }

private Q_SLOTS:
    void cleanup() { m_db.reset(); }

    void correggi_data() { MotoriProva(); }
    void correggi()
    {
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        // id 1 in both tables: only the one named is written
        m_db->Riempi({{1, "A001", "Penna blu", "800111", 1234.5, 800, 10}, {2, "A002", "Gomma", "800222", 1, 0.5, 3}},
                     {{1, "C001", "Matita vecchia", "800999", 2.5, 1.2, 0}});
        const auto eliminatiPrima = Righe(QStringLiteral("ProdottiC"));
        Connessione c;
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());

        int lette = 0;
        QVERIFY(CorreggiProdotto(c, Tabella::Prodotti, 1, {QStringLiteral("800123"), 1.5, 0.75, QStringLiteral("Penna rossa")},
                                 [&] { ++lette; }));
        QCOMPARE(lette, 1);
        QCOMPARE(Righe(QStringLiteral("Prodotti")),
                 (QList<QStringList>{{"1", "800123", "1.5", "0.75", "Penna rossa", "10"},
                                     {"2", "800222", "1", "0.5", "Gomma", "3"}}));
        QCOMPARE(Righe(QStringLiteral("ProdottiC")), eliminatiPrima);

        QVERIFY(CorreggiProdotto(c, Tabella::ProdottiC, 1, {QStringLiteral("800000"), 0, 0, QStringLiteral("Matita")}));
        QCOMPARE(Righe(QStringLiteral("ProdottiC")), (QList<QStringList>{{"1", "800000", "0", "0", "Matita", "0"}}));

        // a product gone meanwhile: false, nothing written, no step past the read
        QVERIFY(!CorreggiProdotto(c, Tabella::Prodotti, 99, {QStringLiteral("x"), 1, 1, QStringLiteral("y")}, [&] { ++lette; }));
        QCOMPARE(lette, 1);
        QCOMPARE(m_db->Valore(QStringLiteral("SELECT COUNT(*) FROM Prodotti")), QStringLiteral("2"));
        // the lock is released: the connection writes again at once
        c.Esegui(QStringLiteral("UPDATE Prodotti SET Giacenza = 11 WHERE IDProdotto = 2"));
    }
};

QTEST_MAIN(TestCorrezioneProdotto)
#include "tst_correzione_prodotto.moc"
