// The searches' data functions straight on the three databases, where the
// window tests do not reach every database: the first rows of a long list and
// the query left for the worker, the whole list read in pieces, the reset's
// product 0, the description's limit, the description read in parts at once.
#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/dialetto.h"
#include "core/interruzione.h"
#include "core/recordset.h"
#include "core/tabelle.h"
#include "dati/descrizioni.h"
#include "dati/elenco.h"
#include "dati/ricerca_codice.h"
#include "lavori/parti_scansione.h"
#include "ui/inventario/risultati_modello.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"

#include <QtTest>

#include <algorithm>

class TestDatiRicerca : public QObject {
    Q_OBJECT

private:
    CartellaProva m_p;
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
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());
    }

    // Takes the list by value and sorts that copy, for comparisons where the order of the read is
    // not under test.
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
            // Exactly five rows match, so a read that fills its limit of 5 must still report that
            // no others follow.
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
        // Column 0 is the id and column 1 the code, so id 3 must come with "K3". The trim allows
        // for blanks around the stored code.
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
        // The first rows come again in the full query: with limit 3, the three ids seen are also
        // among the five read here.
        for (qint64 id : visti)
            QVERIFY(tutti.contains(id));
    }

    // Every product in pieces, as the worker reads it: the rows and their order
    // are those of one plain read of the same statement, the texts trimmed as
    // QString trims them, whatever was on screen before.
    void elencoInPezzi_data()
    {
        QTest::addColumn<Motore>("motore");
        QTest::addColumn<QString>("mostrati");   // "": none; "primi": the first 1,000; "altri"; "troppi"
        QTest::addColumn<bool>("inParti");       // with helpers: on SQLite, nothing shown, in rowid ranges
        for (Motore m : MotoriDisponibili()) {
            const QString nome = QLatin1Char(' ') + NomeMotore(m);
            for (const char* caso : {"", "primi", "altri", "troppi"})
                for (bool parti : {false, true})
                    QTest::newRow(qPrintable((*caso ? QString::fromLatin1(caso) : QStringLiteral("niente mostrato"))
                                             + (parti ? QStringLiteral(", in parti") : QString()) + nome))
                        << m << QString::fromLatin1(caso) << parti;
        }
    }
    void elencoInPezzi()
    {
        QFETCH(QString, mostrati);
        QFETCH(bool, inParti);
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        QList<ProdottoProva> prodotti;
        for (int i = 1; i <= 2500; ++i) {
            QString codice = QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'));
            QString descrizione = QStringLiteral("Articolo %1").arg(i);
            if (i % 7 == 0)
                codice = QStringLiteral("  ") + codice + QStringLiteral(" ");
            if (i % 11 == 0)
                descrizione += QChar(0x00A0);   // a blank QString trims, past ASCII
            if (i % 13 == 0)
                codice = QChar(0x3000) + codice;
            if (i % 17 == 0)
                descrizione = QStringLiteral("Caffè ") + descrizione + QChar(0x2026);   // not a blank
            // the same code and description across the first piece's end and the ranges' end
            if ((i >= 995 && i <= 1005) || (i >= 1245 && i <= 1255)) {
                codice = QStringLiteral("KDOPPIO");
                descrizione = QStringLiteral("Doppio");
            }
            prodotti.append({i, codice, descrizione, QStringLiteral("8%1").arg(i), 1, 1, 1});
        }
        prodotti.append({2501, QVariant(), QStringLiteral("Senza codice"), QVariant(), 1, 1, 1});
        const bool lunga = !m_db->SqlServer();   // the server's column holds 255 characters
        if (lunga)                               // read in more than one call of the driver
            prodotti.append({2502, QStringLiteral("KLUNGO"), QStringLiteral("Lunghissima è ").repeated(400), {}, 1, 1, 1});
        const int tutte = lunga ? 2501 : 2500;
        m_db->Riempi(prodotti);
        Connessione c;
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());

        QVariantList parametri;
        const QString sql = SqlCodiciCheIniziano(c.dialetto(), QString(), parametri);
        ModelloRisultati attesi;
        std::vector<qint64> ordine;
        LeggiRighe(c, sql, parametri, [&](const RigaLetta& r) {
            attesi.Accoda(r.Testo(1).trimmed(), r.Testo(2).trimmed(), r.Intero(0), Tabella::Prodotti);
            ordine.push_back(r.Intero(0));
        });
        attesi.Pubblica();
        QCOMPARE(attesi.rowCount(), tutte);

        std::vector<qint64> visti;
        if (mostrati == QLatin1String("primi"))
            visti.assign(ordine.begin(), ordine.begin() + 1000);
        else if (mostrati == QLatin1String("altri"))
            visti.assign(ordine.rbegin(), ordine.rbegin() + 1000);
        else if (mostrati == QLatin1String("troppi"))
            visti.assign(3000, 1);   // more than there are
        const bool daCapo = mostrati == QLatin1String("altri") || mostrati == QLatin1String("troppi");
        const int primaConsegna = visti.empty() ? 1000 : 0;

        ModelloRisultati letti;
        if (!daCapo)   // what was on screen stays, the pieces follow it
            for (size_t i = 0; i < visti.size(); ++i)
                letti.Accoda(attesi.TestoRiga(int(i)), QString(), visti[i], Tabella::Prodotti);
        // ranges of about 1,250 ids: the first piece inside the first one
        PartiScansione parti(2, 100);
        QList<qsizetype> pezzi;
        bool fine = false;
        LeggiElenco(
            c, sql, parametri, visti, primaConsegna, [&](PezzoElenco&& p) {
                QVERIFY(!fine);
                QCOMPARE(p.daCapo, daCapo && pezzi.isEmpty());
                pezzi << p.blocco.Righe();
                fine = p.fine;
                letti.AccodaBlocco(std::move(p.blocco));
            },
            nullptr, inParti ? &parti : nullptr);
        QVERIFY(fine);
        QCOMPARE(parti.Ultime(), inParti && visti.empty() && c.HandleSqlite() ? 2 : 1);
        letti.Pubblica();
        QCOMPARE(letti.rowCount(), tutte);
        if (primaConsegna)
            QCOMPARE(pezzi.first(), 1000);
        for (int i = int(daCapo ? 0 : visti.size()); i < tutte; ++i) {
            QCOMPARE(letti.Id(i), attesi.Id(i));
            QCOMPARE(letti.TestoRiga(i), attesi.TestoRiga(i));
        }

        if (!inParti || !visti.empty())
            return;
        // A list stopped before it starts stops every part, says so and hands
        // nothing on; the helpers are free for the next one.
        Interruzione fermata;
        fermata.Interrompi();
        bool consegnato = false;
        try {
            LeggiElenco(
                c, sql, parametri, {}, 1000, [&](PezzoElenco&&) { consegnato = true; }, &fermata, &parti);
            QFAIL("no error");
        } catch (const Errore& e) {
            QCOMPARE(e.Numero(), NumeroErrore::Interrotta);
        }
        QVERIFY(!consegnato);
        // Stopped as its first piece is handed on, the helpers at work: no other piece follows.
        Interruzione superata;
        int pezziDopo = -1;
        try {
            LeggiElenco(
                c, sql, parametri, {}, 1000, [&](PezzoElenco&&) {
                    ++pezziDopo;
                    superata.Interrompi();
                },
                &superata, &parti);
            QFAIL("no error");
        } catch (const Errore& e) {
            QCOMPARE(e.Numero(), NumeroErrore::Interrotta);
        }
        QCOMPARE(pezziDopo, 0);
        qsizetype righe = 0;
        LeggiElenco(
            c, sql, parametri, {}, 0, [&](PezzoElenco&& p) { righe += p.blocco.Righe(); }, nullptr, &parti);
        QCOMPARE(righe, qsizetype(tutte));
    }

    void prodottoZero_data() { MotoriProva(); }
    void prodottoZero()
    {
        Connessione c;
        Apri(c);
        QStringList codici;
        // The return value is the number of rows read: one, out of the seven products in the
        // table.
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
        QCOMPARE(LeggiDescrizioni(c, daProdotti ? Tabella::Prodotti : Tabella::ProdottiC, modello, limite,
                                  [&](const RigaLetta& r) { viste << r.Testo(2).trimmed(); }),
                 righe);
        QCOMPARE(viste.size(), righe);
        for (const QString& v : viste)
            QVERIFY2(v.startsWith(QStringLiteral("Articolo")), qPrintable(v));
    }

    void descrizioniInParti_data() { MotoriProva(); }
    void descrizioniInParti()
    {
        // Ids with gaps, the matches spread over the whole table; the parts are
        // ranges of about 100 ids, so the limit falls in the first, in a
        // middle one, or not at all.
        m_db = std::make_unique<DatabaseProva>(MotoreCorrente(), m_p.CartellaProgramma());
        const QStringList colori{"rosso", "verde", "blu", "Giallo", "nero", "Caffè"};
        QList<ProdottoProva> prodotti, eliminati;
        for (int i = 1; i <= 400; ++i)
            if (i % 7 != 3 && (i < 150 || i >= 200))   // the parts' first ids, 134 and 267, are there
                prodotti.append({i, QStringLiteral("C%1").arg(i),
                                 QStringLiteral("Articolo %1 %2").arg(i).arg(colori[(i * 5) % colori.size()]),
                                 QStringLiteral("9%1").arg(i), 1, 1, 1});
        for (int i = 1; i <= 300; ++i)
            eliminati.append({2000 + i * 2, QStringLiteral("E%1").arg(i), QStringLiteral("Vecchio %1 nero").arg(i),
                              QStringLiteral("7%1").arg(i), 1, 1, 1});
        m_db->Riempi(prodotti, eliminati, {});
        Connessione c;
        c.Apri(m_db->Stringa(), m_p.CartellaProgramma());
        const bool sqlite = c.HandleSqlite() != nullptr;

        PartiScansione parti(3, 100);
        auto leggi = [&](bool daProdotti, const QString& modello, int limite, PartiScansione* p) {
            QList<qint64> ids;
            const int n = LeggiDescrizioni(
                c, daProdotti ? Tabella::Prodotti : Tabella::ProdottiC, modello, limite, [&](const RigaLetta& r) {
                    QCOMPARE(r.Testo(2).trimmed().isEmpty(), false);
                    ids << r.Intero(0);
                },
                nullptr, p);
            [&] { QCOMPARE(n, ids.size()); }();
            return ids;
        };
        const struct {
            bool daProdotti;
            const char* modello;
            int limite;
            bool inParti;   // on SQLite: a scan of the whole table
        } casi[] = {
            {true, "%rosso%", 7, true},         // enough in the first part
            {true, "%GIALLO%", 40, true},       // the limit inside a later part
            {true, "%caffè%", 1000, true},      // every part whole
            {true, "%o 32%", 50, true},         // a few, in the last part only
            {true, "%articolo%", 1000, true},   // all, the first and last of each part too
            {true, "%[rv]er%", 30, true},
            {true, "%nessuno%", 50, true},
            {true, "Articolo 1%", 50, false},   // the index, not a scan
            {false, "%nero%", 120, true},       // ProdottiC
        };
        for (const auto& k : casi) {
            const QString m = QString::fromUtf8(k.modello);
            const QList<qint64> semplice = leggi(k.daProdotti, m, k.limite, nullptr);
            const QList<qint64> inParti = leggi(k.daProdotti, m, k.limite, &parti);
            QVERIFY2(inParti == semplice, k.modello);
            QCOMPARE(parti.Ultime(), sqlite && k.inParti ? 3 : 1);
        }

        // A search stopped before it starts stops every part, and says so.
        Interruzione fermata;
        fermata.Interrompi();
        try {
            LeggiDescrizioni(
                c, Tabella::Prodotti, QStringLiteral("%rosso%"), 50, [](const RigaLetta&) {}, &fermata, &parti);
            QFAIL("no error");
        } catch (const Errore& e) {
            QCOMPARE(e.Numero(), NumeroErrore::Interrotta);
        }
        // and the helpers are free for the next one
        QCOMPARE(leggi(true, QStringLiteral("%verde%"), 500, &parti), leggi(true, QStringLiteral("%verde%"), 500, nullptr));
    }
};

QTEST_GUILESS_MAIN(TestDatiRicerca)
#include "tst_dati_ricerca.moc"
