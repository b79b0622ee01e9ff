// The searches' data functions straight on the three databases, where the
// window tests do not reach every database: the first rows of a long list and
// the query left for the worker, the reset's product 0, the description's limit.
#include "core/connessione.h"
#include "core/recordset.h"
#include "inventory/descrizioni.h"
#include "inventory/ricerca_codice.h"
#include "support/database_prova.h"

#include <QtTest>

#include <algorithm>

class TestDatiRicerca : public QObject {
    Q_OBJECT

private:
    PiattaformaProva m_p;
    std::unique_ptr<DatabaseProva> m_db;

    // K1..K5 ("Articolo n") begin with "K"; "XK" and product 0 do not; ProdottiC holds "Articolo vecchio".
    void Apri(Connessione& c)
    {
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        QList<ProdottoProva> prodotti{{0, "ZERO", "Prodotto zero", "800000", 1, 1, 1},
                                      {9, "XK", "Altro", "800009", 1, 1, 1}};
        for (int i = 1; i <= 5; ++i)
            prodotti.append({i, QStringLiteral("K%1").arg(i), QStringLiteral("Articolo %1").arg(i),
                             QStringLiteral("80000%1").arg(i), 1, 1, 1});
        m_db->Riempi(prodotti, {{20, "E1", "Articolo vecchio", "800020", 1, 1, 1}}, {});
        c.Open(m_db->Stringa(), m_p.CartellaProgramma());
    }

    static QList<qint64> Ordinati(QList<qint64> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private Q_SLOTS:
    void cleanup() { m_db.reset(); }

    void primiCodiciEdElenco_data()
    {
        QTest::addColumn<Motore>("motore");
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("righe");
        QTest::addColumn<bool>("altre");
        for (Motore m : MotoriDisponibili()) {
            const QString nome = QLatin1Char(' ') + NomeMotore(m);
            QTest::newRow(qPrintable(QStringLiteral("oltre il limite") + nome)) << m << 3 << 3 << true;
            QTest::newRow(qPrintable(QStringLiteral("proprio al limite") + nome)) << m << 5 << 5 << false;
            QTest::newRow(qPrintable(QStringLiteral("sotto il limite") + nome)) << m << 10 << 5 << false;
        }
    }
    void primiCodiciEdElenco()
    {
        QFETCH(int, limite);
        QFETCH(int, righe);
        QFETCH(bool, altre);
        Connessione c;
        Apri(c);
        QList<qint64> visti;
        const PrimiCodici p = LeggiCodiciCheIniziano(c, QStringLiteral("K"), limite, [&](const RigaLetta& r) {
            QCOMPARE(r.Testo(1).trimmed(), QStringLiteral("K%1").arg(r.Intero(0)));
            visti << r.Intero(0);
        });
        QCOMPARE(p.righe, righe);
        QCOMPARE(visti.size(), righe);
        QCOMPARE(p.altre, altre);
        // the worker's query reads the whole list, the first rows included
        QList<qint64> tutti;
        LeggiRighe(c, p.sqlElenco, p.parametri, [&](const RigaLetta& r) { tutti << r.Intero(0); });
        QCOMPARE(Ordinati(tutti), (QList<qint64>{1, 2, 3, 4, 5}));
        for (qint64 id : visti)
            QVERIFY(tutti.contains(id));
    }

    void prodottoZero_data() { MotoriProva(); }
    void prodottoZero()
    {
        Connessione c;
        Apri(c);
        QStringList codici;
        QCOMPARE(LeggiProdottoZero(c, [&](const RigaLetta& r) { codici << r.Testo(1).trimmed(); }), 1);
        QCOMPARE(codici, QStringList{QStringLiteral("ZERO")});
    }

    void limiteDescrizioni_data()
    {
        QTest::addColumn<Motore>("motore");
        QTest::addColumn<bool>("daProdotti");
        QTest::addColumn<QString>("modello");
        QTest::addColumn<int>("limite");
        QTest::addColumn<int>("righe");
        for (Motore m : MotoriDisponibili()) {
            const QString nome = QLatin1Char(' ') + NomeMotore(m);
            QTest::newRow(qPrintable(QStringLiteral("fermata al limite") + nome)) << m << true << "Articolo%" << 3 << 3;
            QTest::newRow(qPrintable(QStringLiteral("sotto il limite") + nome)) << m << true << "Articolo%" << 10 << 5;
            QTest::newRow(qPrintable(QStringLiteral("solo la sua tabella") + nome)) << m << false << "%Articolo%" << 10 << 1;
            QTest::newRow(qPrintable(QStringLiteral("nessuna") + nome)) << m << true << "%vecchio%" << 10 << 0;
        }
    }
    void limiteDescrizioni()
    {
        QFETCH(bool, daProdotti);
        QFETCH(QString, modello);
        QFETCH(int, limite);
        QFETCH(int, righe);
        Connessione c;
        Apri(c);
        QStringList viste;
        QCOMPARE(LeggiDescrizioni(c, daProdotti, modello, limite,
                                  [&](const RigaLetta& r) { viste << r.Testo(2).trimmed(); }),
                 righe);
        QCOMPARE(viste.size(), righe);
        for (const QString& v : viste)
            QVERIFY2(v.startsWith(QStringLiteral("Articolo")), qPrintable(v));
    }
};

QTEST_GUILESS_MAIN(TestDatiRicerca)
#include "tst_dati_ricerca.moc"
