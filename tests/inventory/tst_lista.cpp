// The counted list and its totals: the model under QAbstractItemModelTester,
// the columns, the reload through the real window and its failures.
#include "lavori/aggiornamento_lista.h"
#include "support/finestra_prova.h"
#include "support/piattaforma_prova.h"
#include "support/segnalatore_prova.h"
#include "ui/inventario/digitazione_anticipata.h"

#include "core/connessione.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>

#include <QRandomGenerator>

#include <functional>

namespace {

// The single product, with ID 1 and the barcode 8000000000011 that the tests scan or count. Tests
// that need a second product append it to this list.
QList<ProdottoProva> Prodotti()
{
    return {Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011"))};
}

// Prices and quantities come in as QVariant, so a case can write whole or decimal numbers alike.
// Note the order: the statistical stock precedes the real one. The idTarvino also ends up in the
// description, so lines built with different ones can be told apart, as "Riga 1" and "Riga 2".
ContatoProva Riga(const QVariant& prezzoAcquisto, const QVariant& giacenzaStatistica, const QVariant& giacenzaReale,
                  qint64 idTarvino = 1)
{
    ContatoProva c;
    c.descrizione = QStringLiteral("Riga %1").arg(idTarvino);
    c.barcode = QStringLiteral("800");
    c.prezzoPubblico = 3;
    c.prezzoAcquisto = prezzoAcquisto;
    c.giacenzaStatistica = giacenzaStatistica;
    c.giacenzaReale = giacenzaReale;
    c.idTarvino = idTarvino;
    c.codice = QStringLiteral("C");
    return c;
}

}   // namespace

// Qt Test runs each slot once for every row its _data slot adds, and once only where there is no
// such slot. The tests that reach a database take their rows from the engines under test; those
// working on the lines or the model alone mostly run once. No state is shared between slots: each
// builds its own model, lines or window, so they can run singly and in any order.
class TestLista : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modello_data();
    void modello();
    void sommeDopoOgniCambio();
    void intervalloPerChiave();
    void colonne_data();
    void colonne();
    void totali_data();
    void totali();
    void testiDiUnaRiga_data();
    void testiDiUnaRiga();
    void testiDiPiuRighe_data();
    void testiDiPiuRighe();
    void rigaIllegibileSegnata_data();
    void rigaIllegibileSegnata();
    void connessioneChiusa();
    void aggiornamentoAttendeLaFinestra_data();
    void aggiornamentoAttendeLaFinestra();
    void testiLatin1();
};

void TestLista::modello_data() { MotoriProva(); }
void TestLista::modello()
{
    ModelloInventario m;
    // Attached while the model is still empty, so that every later load, check mark and clearing
    // is watched. A broken signal sequence then fails this test instead of only printing a
    // message.
    QAbstractItemModelTester t(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList intestazioni;
    for (int i = 0; i < ModelloInventario::NumeroColonne; ++i)
        intestazioni << QString::number(i);
    // Highlighting is asked for here before there are any rows or columns, so the model has to
    // bear a row number that does not exist yet.
    m.Evidenzia(0);
    m.ImpostaColonne(intestazioni);
    RigheInventario r;
    // Keys are i + 1, so the key differs from the row: row 1 has key 2. A lookup that confused the
    // two would show below. The barcode and internal code are left empty here.
    for (int i = 0; i < 3; ++i)
        r.Aggiungi(QStringLiteral("D%1").arg(i), {}, 1000, QStringLiteral("Generico"), QStringLiteral("N°"), {}, 0,
                   1.5, 2, 2.5, 3, QDate(2024, 12, 17).toJulianDay(), 0, i + 1, i, 0);
    // The empty text moves to another place: this line has a barcode and a code but no category,
    // the reverse of the three before. A text read from a neighbour's position would therefore
    // come back wrong.
    r.Aggiungi(QStringLiteral("D3"), QStringLiteral("800"), 1000, {}, QStringLiteral("PZ"), QStringLiteral("K3"),
               0, 0, 0, 0, 0, 0, 0, 4, 0, 9);
    m.Carica(r);
    QCOMPARE(m.rowCount(), 4);
    // the texts of each line, empty ones among them, come back from their own line
    QCOMPARE(m.Testo(1, ModelloInventario::Descrizione), QStringLiteral("D1"));
    QCOMPARE(m.Testo(1, ModelloInventario::Categoria), QStringLiteral("Generico"));
    QCOMPARE(m.Testo(1, ModelloInventario::UM), QStringLiteral("N°"));
    QCOMPARE(m.Testo(1, ModelloInventario::Barcode), QString());
    QCOMPARE(QStringList({m.Testo(3, ModelloInventario::Descrizione), m.Testo(3, ModelloInventario::Barcode),
                          m.Testo(3, ModelloInventario::Categoria), m.Testo(3, ModelloInventario::UM),
                          m.Testo(3, ModelloInventario::CodInterno)}),
             (QStringList{QStringLiteral("D3"), QStringLiteral("800"), QString(), QStringLiteral("PZ"),
                          QStringLiteral("K3")}));
    // Only the first column carries the check box; the next one must not offer it.
    QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable));
    // The mark is set the way a view sets it, through the check role, and must then be seen both
    // through data() and through Spuntata().
    QVERIFY(m.setData(m.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(m.index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(m.Spuntata(2));
    // Row 3 has key 4, and a key that is not in the list gives -1. The highlight set here is also
    // what the clearing below has to drop: left at 3, it would point to a row that is gone.
    m.Evidenzia(3);
    QCOMPARE(m.Testo(3, ModelloInventario::ID), QStringLiteral("4"));
    QCOMPARE(m.RigaDiChiave(4), 3);
    QCOMPARE(m.RigaDiChiave(99), -1);
    m.Svuota();
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.Evidenziata(), -1);
}

void TestLista::sommeDopoOgniCambio()
{
    // Prices and quantities whose products do not add up exactly: the
    // totals kept between changes are those of adding every line again.
    const auto righe = [](std::initializer_list<qint32> chiavi, double giacenza) {
        RigheInventario r;
        // Every number derives from the key, so a line can be rebuilt from it. Key 2 with giacenza
        // 4.4 costs 0.1 * 2 + 0.07 = 0.27, with quantities 4.4 + 0.6 = 5 and 0.7 * 2 = 1.4. The
        // remainders keep neighbouring lines different.
        for (qint32 k : chiavi)
            r.Aggiungi(QStringLiteral("D%1").arg(k), {}, 1000, {}, {}, {}, 0, 1, 0.1 * (k % 7) + 0.07,
                       giacenza + 0.3 * (k % 5), 0.7 * (k % 3), 0, 0, k, k, 0);
        return r;
    };
    // Adds from the first line to the last. The order matters: floating-point sums of the same
    // numbers can differ in the last bits when added in another order, and the comparison below is
    // exact.
    const auto daCapo = [](const ModelloInventario& m) {
        double statistico = 0, reale = 0;
        const RigheInventario& x = m.righe();
        for (qsizetype i = 0; i < x.size(); ++i) {
            statistico += x.prezzoAcquisto[i] * x.giacenzaStatistica[i];
            reale += x.prezzoAcquisto[i] * x.giacenzaReale[i];
        }
        return std::pair{statistico, reale};
    };
    ModelloInventario m;
    RigheInventario r;
    // Replacing zero lines at the end is an append. The keys are 10, 20 up to 7000, leaving gaps
    // in which the changes below can insert new keys.
    for (qint32 k = 1; k <= 700; ++k)   // past the sums kept at every 256th line
        r.Sostituisci(r.size(), 0, righe({10 * k}, 1));
    m.Carica(r);
    // The changes run in this order on the same model, each starting from what the previous one
    // left; the empty first one checks the totals straight after loading. Key 5125 falls between
    // 5120 and 5130, rows 511 and 512, while 1500 is already there. The two intervals take the
    // list from 703 lines to 625, then to 123, so it also shrinks back below 256 lines.
    const std::function<void()> cambi[] = {
        [] {},
        [&] { m.Applica(righe({99999}, 2.3)); },   // a first count, at the end
        [&] { m.Applica(righe({5125}, 1.1)); },    // a first count, around the 512th line
        [&] { m.Applica(righe({1500}, 7.1)); },    // an addition, in the middle
        [&] { m.Applica(righe({15}, 0.9)); },      // a first count, at the start
        [&] { m.SostituisciIntervallo(100, 900, righe({105, 555}, 3.3)); },
        [&] { m.SostituisciIntervallo(2000, 9000, {}); },
        [&] { m.Carica(righe({1, 2, 3}, 4.4)); },
    };
    for (const auto& cambio : cambi) {
        cambio();
        double statistico, reale;
        // Both variables are passed in without a value, so Somme has to write both of them.
        m.Somme(statistico, reale);
        const auto [s, t] = daCapo(m);
        // Compared with ==, without tolerance: a total that drifts by one bit at each change would
        // pass a rounded comparison. Seventeen significant digits are enough to tell any two
        // different doubles apart in the message.
        QVERIFY2(statistico == s && reale == t, qPrintable(QStringLiteral("%1 %2 instead of %3 %4").arg(statistico, 0, 'g', 17).arg(reale, 0, 'g', 17).arg(s, 0, 'g', 17).arg(t, 0, 'g', 17)));
    }
}

void TestLista::intervalloPerChiave()
{
    // Another station's rows among this list's: the lines that stay are
    // neither taken out nor put in again (the view keeps its place), keep
    // their check mark and the highlight; vanished keys go, new ones come.
    const auto righe = [](std::initializer_list<qint32> chiavi, double giacenza) {
        RigheInventario r;
        // Apart from the key and the texts made from it, only giacenza varies, so two lines with
        // the same key differ exactly when their giacenza does.
        for (qint32 k : chiavi)
            r.Aggiungi(QStringLiteral("D%1").arg(k), {}, 1000, {}, {}, {}, 0, 1, 1, giacenza, 0, 0, 0, k, k, 0);
        return r;
    };
    ModelloInventario m;
    QAbstractItemModelTester t(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList intestazioni;
    for (int i = 0; i < ModelloInventario::NumeroColonne; ++i)
        intestazioni << QString::number(i);
    m.ImpostaColonne(intestazioni);
    m.Carica(righe({10, 20, 30, 40, 50, 60}, 1));
    // Both marked lines lie inside the interval replaced below, so their marks survive only if the
    // lines are matched by key.
    m.ImpostaSpunta(1, true);   // 20
    m.ImpostaSpunta(4, true);   // 50
    m.Evidenzia(4);
    // Created after the load, so that they count only what the replacement does.
    QSignalSpy tolte(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy messe(&m, &QAbstractItemModel::rowsInserted);
    // in [15, 55): 20 stays, 30 vanishes, 35 is new, 40 changed, 50 stays
    RigheInventario nuove = righe({20, 35}, 1);
    // The new lines are put together in ascending key order, as the list's own are. Key 40 gets 9
    // in place of 1 and so is a changed line, while 20 and 50 equal those already loaded.
    nuove.Sostituisci(nuove.size(), 0, righe({40}, 9));
    nuove.Sostituisci(nuove.size(), 0, righe({50}, 1));
    // The lower bound is included and the upper one is not. Keys 10 and 60 lie outside and must
    // remain although the new lines do not contain them.
    m.SostituisciIntervallo(15, 55, nuove);
    QCOMPARE(m.righe().id, (QVector<qint32>{10, 20, 35, 40, 50, 60}));
    QCOMPARE(m.Testo(3, ModelloInventario::QtaReale), QStringLiteral("9"));
    QCOMPARE(tolte.size(), 1);   // 30 alone
    // The signal's arguments are parent, first and last row: key 30 was row 2, and nothing else
    // goes. A model that took out the whole interval and put it back would give the same final
    // keys but fail here.
    QCOMPARE(tolte.at(0).at(1).toInt(), 2);
    QCOMPARE(tolte.at(0).at(2).toInt(), 2);
    QCOMPARE(messe.size(), 1);   // 35 alone
    QCOMPARE(messe.at(0).at(1).toInt(), 2);
    // Rows 1 and 4 are again keys 20 and 50: one line went and one came above 50, so its number is
    // unchanged. Rows 2 and 3, the new 35 and the changed 40, must not have picked up a mark.
    QVERIFY(m.Spuntata(1) && m.Spuntata(4));
    QVERIFY(!m.Spuntata(2) && !m.Spuntata(3));
    QCOMPARE(m.Evidenziata(), 4);
    // the highlighted line's key vanishes: no highlight
    m.SostituisciIntervallo(45, 55, {});
    // Row 4 still exists, but it is now key 60. The highlight must not slide onto it.
    QCOMPARE(m.Evidenziata(), -1);
    QCOMPARE(m.righe().id, (QVector<qint32>{10, 20, 35, 40, 60}));
}

void TestLista::colonne_data() { MotoriProva(); }
void TestLista::colonne()
{
    FinestraProva b(Prodotti());
    const QStringList attese{"Descrizione", "ID", "UM", "Qtà Reale", "Qta Tarvino", "PrezzoP",
                             "CodInterno", "Barcode", "IDCategoria", "Categoria", "Data Inv.", "Modifica",
                             "IVA", "PrezzoAcq.", "IdTarvino", "IdEliminato"};
    // Fifteen twips make a pixel here, so 500 gives 33 pixels and 4000 gives 267. A width of 0
    // means that the column is hidden.
    const QList<int> twips{4000, 500, 600, 800, 800, 800, 1200, 0, 0, 0, 1000, 0, 0, 600, 1000, 1000};
    QCOMPARE(b.lista().columnCount(), 16);
    QHeaderView* h = b.Widget<VistaConteggi>("lvwProdotti")->header();
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(b.lista().headerData(i, Qt::Horizontal).toString(), attese[i]);
        QCOMPARE(b.Widget<VistaConteggi>("lvwProdotti")->isColumnHidden(i), twips[i] == 0);
        // the widths in twips the least; wider where the title or the texts need it
        if (twips[i])
            QVERIFY2(h->sectionSize(i) >= qRound(twips[i] / 15.0), qPrintable(attese[i]));
        // The title must fit with room to spare in each visible column except the description,
        // which is held to exactly 267 pixels by the last check whatever its texts need.
        if (twips[i] && i != ModelloInventario::Descrizione)
            QVERIFY2(h->sectionSize(i) > h->fontMetrics().horizontalAdvance(attese[i]), qPrintable(attese[i]));
    }
    QCOMPARE(h->sectionSize(ModelloInventario::Descrizione), qRound(4000 / 15.0));
}

void TestLista::totali_data()
{
    // This test needs columns of its own, so it goes through the engines itself and ends each
    // row's tag with the engine's name, which also keeps the tags distinct.
    QTest::addColumn<QList<ContatoProva>>("righe");
    QTest::addColumn<QString>("totali");
    for (Motore m : MotoriDisponibili()) {
        const auto Caso = [m](const char* nome) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(nome) + QLatin1Char(' ') + NomeMotore(m)));
        };
        Caso("empty") << QList<ContatoProva>{} << "0|0|0,00";
        // The expected text is the statistical value, the real value and their difference: 2.5 *
        // 10 = 25, 2.5 * 8 = 20, and 25 - 20 = 5,00. With 12 on the shelves the difference turns
        // negative.
        Caso("missing stock") << QList<ContatoProva>{Riga(2.5, 10, 8)} << "25|20|5,00";
        Caso("more on the shelves") << QList<ContatoProva>{Riga(2.5, 10, 12)} << "25|30|-5,00";
        // 1000 * 20 + 3.7 * 1 = 20003,7 and 1000 * 18.5 + 3.7 * 0 = 18500, so the difference is
        // 1503.7. Only the difference has grouped thousands and two fixed decimals; the other two
        // are written with just the digits they need.
        Caso("grouped difference")
            << QList<ContatoProva>{Riga(1000, 20, 18.5, 1), Riga(3.7, 1, 0, 2)} << "20003,7|18500|1.503,70";
    }
}

void TestLista::totali()
{
    QFETCH(QList<ContatoProva>, righe);
    QFETCH(QString, totali);
    FinestraProva b(Prodotti(), {}, righe);
    QCOMPARE(b.lista().rowCount(), righe.size());
    QCOMPARE(b.Totali(), totali);
    QVERIFY(b.errori.isEmpty());
}

void TestLista::testiDiUnaRiga_data() { MotoriProva(); }
void TestLista::testiDiUnaRiga()
{
    // The values differ so that swapped columns show: the real quantity 2,5 is listed before the
    // statistical 7, and the idTarvino 42 cannot be taken for the row's own ID, which is 1.
    ContatoProva c = Riga(1.25, 7, 2.5, 42);
    // The doubled apostrophe must come out still doubled: the text is shown as stored, neither
    // halved nor escaped again.
    c.descrizione = QStringLiteral("L''albero");
    c.prezzoPubblico = 12.5;
    c.data = QStringLiteral("2024-12-17 09:05:03");
    c.idEliminato = 0;
    FinestraProva b(Prodotti(), {}, {c});
    QStringList celle;
    for (int i = 0; i < 16; ++i)
        celle << b.lista().index(0, i).data().toString();
    QCOMPARE(celle, (QStringList{"L''albero", "1", QStringLiteral("N°"), "2,5", "7", "12,5", "C", "800", "1000", "Generico",
                                 // a DATE column through ODBC: the date alone
                                 QString::fromLatin1(b.dati->motore() != Motore::Sqlite ? "17/12/2024" : "17/12/2024 09:05:03"), "0", "", "1,25", "42", "0"}));
    QCOMPARE(b.lista().index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestLista::testiDiPiuRighe_data() { MotoriProva(); }
void TestLista::testiDiPiuRighe()
{
    // Lines of plain ASCII and of other letters one after another in the
    // lines' buffer: each keeps its own texts, an empty one included.
    const QStringList descrizioni{QStringLiteral("Acqua"), QString::fromUtf8("Caffè «Oro»"), QString(),
                                  QString::fromUtf8("Tè ☕ 𝄞"), QStringLiteral("Pane")};
    QList<ContatoProva> contati;
    for (int i = 0; i < descrizioni.size(); ++i) {
        ContatoProva c = Riga(1, 1, 1, i + 1);
        c.descrizione = descrizioni[i];
        // Codes alternate as K0, Ç1, K2, so a line can pair a plain text in one column with an
        // accented one in the other.
        c.codice = i % 2 ? QString::fromUtf8("Ç%1").arg(i) : QStringLiteral("K%1").arg(i);
        contati << c;
    }
    FinestraProva b(Prodotti(), {}, contati);
    QCOMPARE(b.lista().rowCount(), int(descrizioni.size()));
    for (int i = 0; i < descrizioni.size(); ++i) {
        QCOMPARE(b.lista().index(i, ModelloInventario::Descrizione).data().toString(), descrizioni[i]);
        QCOMPARE(b.lista().index(i, ModelloInventario::CodInterno).data().toString(),
                 i % 2 ? QString::fromUtf8("Ç%1").arg(i) : QStringLiteral("K%1").arg(i));
        QCOMPARE(b.lista().index(i, ModelloInventario::UM).data().toString(), QString::fromUtf8("N°"));
    }
}

void TestLista::rigaIllegibileSegnata_data() { MotoriProva(); }

// Rows another program wrote with a Null the list cannot read: met by the
// background comparison after a save and by a reload, they are listed marked
// as unreadable with what cannot be read as 0, the other rows, the totals and
// the count go on, no error stops the station; a save onto such a product
// says why it cannot add to it; the row can be deleted.
void TestLista::rigaIllegibileSegnata()
{
    FinestraProva b(Prodotti() << Articolo(2, QStringLiteral("B2"), QStringLiteral("Biscotti"),
                                           QStringLiteral("8000000000028")),
                    {}, {Riga(2, 1, 1, 1)});
    QCOMPARE(b.Totali(), QStringLiteral("2|2|0,00"));
    // Written directly to the table once the window is open, so the list does not know of these
    // rows until it next compares or reloads. The row after the unreadable one shows that reading
    // goes on past it.
    b.Esegui(QStringLiteral("INSERT INTO InventarioReale (DescProdotto, Barcode, PrezzoPubblico, "
                            "PrezzoAcquisto, IDCategoria, Categoria, UM, Modificato, GiacenzaReale, "
                            "GiacenzaStatistica, DataModifica, IDProdottoTarvino, IDProdottoEliminato, "
                            "CodInterno) VALUES ('Senza giacenza', '', 1, 1, 1000, 'G', 'N', 0, NULL, 3, "
                            "'2024-12-17', 2, 0, 'X'), ('Dopo', '', 1, 1, 1000, 'G', 'N', 0, 5, 5, "
                            "'2024-12-17', 3, 0, 'Y')"));
    const QString segnata = QStringLiteral("[RIGA ILLEGGIBILE: GiacenzaReale vuoto] Senza giacenza");
    const auto Descrizioni = [&] {
        QStringList d;
        for (int i = 0; i < b.lista().rowCount(); ++i)
            d << b.lista().index(i, ModelloInventario::Descrizione).data().toString();
        return d;
    };
    // the background comparison that follows a save meets them
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    // The comparison runs in the background, so the row count is waited for; the checks after it
    // rely on that wait.
    QTRY_COMPARE(b.lista().rowCount(), 3);
    QCOMPARE(Descrizioni(), (QStringList{QStringLiteral("Riga 1"), segnata, QStringLiteral("Dopo")}));
    QCOMPARE(b.lista().index(1, ModelloInventario::QtaReale).data().toString(), QStringLiteral("0"));
    // The count raised the first line to 2 pieces at cost 2. Statistical: 2 * 1 + 1 * 3 + 1 * 5 =
    // 10. Real: 2 * 2 + 0 + 5 = 9, the Null counting as 0 while its statistical 3 still counts.
    QCOMPARE(b.Totali(), QStringLiteral("10|9|1,00"));
    QVERIFY(b.errori.isEmpty());

    // a reload as well
    b.f().CaricaDati();
    // Checked at once, without waiting: the rows must be in the list when CaricaDati returns.
    QCOMPARE(Descrizioni(), (QStringList{QStringLiteral("Riga 1"), segnata, QStringLiteral("Dopo")}));
    QCOMPARE(b.Totali(), QStringLiteral("10|9|1,00"));
    QVERIFY(b.errori.isEmpty());

    // a count of that product is not added to a Null: said, nothing written
    auto r = std::make_unique<RispondiModali>();
    b.Conta(QStringLiteral("8000000000028"), QStringLiteral("2"));
    QCOMPARE(r->visti.size(), 1);
    QVERIFY2(r->visti[0].testo.startsWith(QStringLiteral("Il prodotto ha già una riga contata (ID 2) con la "
                                                         "quantità vuota")),
             qPrintable(r->visti[0].testo));
    QVERIFY(r->visti[0].informativo.startsWith(QStringLiteral("NON SALVATO: quantità 2 di B2 ")));
    r.reset();
    // The Null is still in the table: the refused count has not turned it into a 2.
    QCOMPARE(b.dati->Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale WHERE GiacenzaReale IS NULL")),
             QStringLiteral("1"));
    QCOMPARE(b.lista().rowCount(), 3);
    QVERIFY(b.errori.isEmpty());

    // picked and deleted, the product can be counted again
    b.ScegliRiga(1);
    // The answers must be ready before the click, because a modal box opened by it would otherwise
    // hold the test up waiting for someone to reply.
    RispondiModali si({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    QTRY_COMPARE(b.lista().rowCount(), 2);
    QCOMPARE(b.dati->Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale WHERE GiacenzaReale IS NULL")),
             QStringLiteral("0"));
    QVERIFY(b.errori.isEmpty());
}

void TestLista::connessioneChiusa()
{
    FinestraProva b(Prodotti(), {}, {Riga(2.5, 10, 8)});
    // Fills the product fields first, and the next line makes sure of it; otherwise finding the
    // description empty at the end would prove nothing.
    b.Scansiona(QStringLiteral("8000000000011"));
    QVERIFY(!b.Widget<QLineEdit>("txtDescrizione1")->text().isEmpty());
    b.principale.connessione().Chiudi();
    RispondiModali r;
    b.f().CaricaDati();
    QCOMPARE(r.visti.size(), 1);
    QCOMPARE(r.visti[0].testo, QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
    QCOMPARE(b.lista().rowCount(), 0);
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QString());
    // The list and the product fields are emptied, but the totals remain those of the last
    // successful load: 2.5 * 10, 2.5 * 8 and their difference.
    QCOMPARE(b.Totali(), QStringLiteral("25|20|5,00"));
}

// Lines whose texts are all Latin-1 keep a byte a character, the others
// UTF-16: every text reads back as it was through every change of the lines,
// and compares and is found as QString compares and finds it.
void TestLista::testiLatin1()
{
    // Several pairs differ only in case, and some cross the border between the two storages: ÿ
    // fits in Latin-1 while its capital Ÿ does not, yet the two must compare as equal when case is
    // ignored.
    const QStringList testi{QString(), QStringLiteral("Acqua"), QStringLiteral("acqua"), QStringLiteral("ACQUA 1"),
                            QStringLiteral("Caffè"), QStringLiteral("CAFFÈ"), QStringLiteral("µg"),
                            QStringLiteral("ΜG"), QStringLiteral("straße"), QStringLiteral("STRASSE"),
                            QStringLiteral("ÿ"), QStringLiteral("Ÿ"), QStringLiteral("N°"), QStringLiteral("日本"),
                            QStringLiteral("🍺 birra"), QStringLiteral("ÀÉÎÕÜ àéîõü"), QStringLiteral("\u00a0x")};
    // A fixed seed gives the same texts and the same replacements at every run, so a failure can
    // be repeated.
    QRandomGenerator caso(28);
    QStringList tutti = testi;
    for (int i = 0; i < 400; ++i) {
        QString t;
        const int n = int(caso.bounded(0, 6));
        // Texts of 0 to 5 characters, since the upper bound is excluded. About one character in
        // eight lies beyond Latin-1, which gives both texts that fit in bytes and texts that do
        // not.
        for (int k = 0; k < n; ++k)
            t += QChar(char16_t(caso.bounded(0, 8) == 0 ? caso.bounded(0x100, 0x180) : caso.bounded(0x20, 0x100)));
        tutti << t;
    }
    RigheInventario r;
    // Line i takes its description from text i, and its barcode, category and code from the next
    // three, wrapping round at the end. Storages thus mix within a line. The keys descend, from
    // the number of texts down to 1.
    for (qsizetype i = 0; i < tutti.size(); ++i)
        r.Aggiungi(tutti[i], tutti[(i + 1) % tutti.size()], 1, tutti[(i + 2) % tutti.size()], QStringLiteral("N°"),
                   tutti[(i + 3) % tutti.size()], 0, 0, 0, 0, 0, 0, 0, qint32(tutti.size() - i), 0, 0);
    // origine[i] is the index in tutti of the description of line i; the other texts follow from
    // it. Whoever reorders the lines has to reorder this vector in the same way.
    const auto controlla = [&](const RigheInventario& x, const QVector<qsizetype>& origine) {
        for (qsizetype i = 0; i < x.size(); ++i) {
            const qsizetype o = origine[i];
            QCOMPARE(x.Testo(i, RigheInventario::TestoDescrizione).toString(), tutti[o]);
            QCOMPARE(x.Testo(i, RigheInventario::TestoBarcode).toString(), tutti[(o + 1) % tutti.size()]);
            QCOMPARE(x.Testo(i, RigheInventario::TestoCategoria).toString(), tutti[(o + 2) % tutti.size()]);
            QCOMPARE(x.Testo(i, RigheInventario::TestoUM).toString(), QStringLiteral("N°"));
            QCOMPARE(x.Testo(i, RigheInventario::TestoCodInterno).toString(), tutti[(o + 3) % tutti.size()]);
        }
    };
    QVector<qsizetype> ordine(tutti.size());
    std::iota(ordine.begin(), ordine.end(), 0);
    controlla(r, ordine);
    // Both buffers must be in use, or the checks would cover just one of the two storages.
    QVERIFY(!r.testi.isEmpty());
    QVERIFY(!r.testiLarghi.isEmpty());
    // in key order, a part, parts put together, lines replaced many times over
    RigheInventario o = r;
    o.OrdinaPerChiave();
    // The keys were given in descending order, so sorting by key is exactly a reversal.
    std::reverse(ordine.begin(), ordine.end());
    controlla(o, ordine);
    // The second argument is a number of lines, not an end: 100 lines, then all the rest. Joined
    // again they must equal the whole.
    RigheInventario a = o.Parte(0, 100), b = o.Parte(100, o.size() - 100);
    a.Accoda(std::move(b));
    controlla(a, ordine);
    for (int giro = 0; giro < 3000; ++giro) {
        const qsizetype k = qsizetype(caso.bounded(0, int(a.size())));
        // Each line is replaced by its own equal, so the expected content does not change however
        // often this happens. With 417 lines and 3000 rounds, a line is rewritten about seven
        // times on average.
        a.Sostituisci(k, 1, o.Parte(k, 1));
    }
    controlla(a, ordine);

    for (const QString& x : std::as_const(tutti)) {
        for (const QString& y : std::as_const(tutti)) {
            const int atteso = QStringView(x).compare(y, Qt::CaseInsensitive);
            const int dato = ConfrontaTesti(x, y);
            // Only the sign is compared, as the size of a comparison's result has no meaning.
            QVERIFY2((atteso < 0) == (dato < 0) && (atteso == 0) == (dato == 0), qPrintable(x + QLatin1Char('|') + y));
        }
    }
    // the same through the lines' own views, Latin-1 or not
    for (qsizetype i = 0; i < r.size(); ++i)
        for (qsizetype j = 0; j < r.size(); j += 7) {
            const QAnyStringView x = r.Testo(i, RigheInventario::TestoDescrizione),
                                 y = r.Testo(j, RigheInventario::TestoDescrizione);
            const int atteso = QStringView(tutti[i]).compare(tutti[j], Qt::CaseInsensitive);
            const int dato = ConfrontaTesti(x, y);
            QVERIFY((atteso < 0) == (dato < 0) && (atteso == 0) == (dato == 0));
            // At most two characters from the second on. Text 7 gives "G", which must be found in
            // "µg" without regard to case; a text shorter than two characters gives an empty
            // search, for which QString again sets the expected answer.
            const QString parte = tutti[j].mid(1, 2);
            QCOMPARE(ContieneTesto(x, parte), tutti[i].contains(parte, Qt::CaseInsensitive));
        }
}

// The list's refresh without the window: a result that brings another
// station's row waits while the window is at work, then comes with its
// totals and the rows it brought.
void TestLista::aggiornamentoAttendeLaFinestra_data() { MotoriProva(); }
void TestLista::aggiornamentoAttendeLaFinestra()
{
    PiattaformaProva piattaforma;
    DatabaseProva db(MotoreCorrente(), piattaforma.CartellaProgramma());
    db.Riempi(Prodotti(), {}, {Riga(1, 10, 4)});
    QList<RapportoErrore> errori;
    ServiziProva s(piattaforma, [&](const RapportoErrore& r) { errori << r; });
    s.principale.connessione().Apri(db.Stringa(), piattaforma.CartellaProgramma());
    QWidget area;
    area.resize(1100, 600);
    // Owned by area, like any child widget, so it is not deleted here.
    auto* pannello = new PannelloLista(&area);
    SessioneConteggio sessione(s.principale.connessione());
    DigitazioneAnticipata digitazione(&area);
    bool occupata = false;
    QStringList avvisi;
    ControlloLista::Finestra finestra;
    finestra.widget = &area;
    // Reads the local flag at each call, so changing occupata is all the test needs to make the
    // window look busy or free.
    finestra.occupata = [&] { return occupata; };
    finestra.avvisoGuasto = [&](GuastoTransitorio, const QString& azione, const Errore*) { avvisi << azione; };
    ControlloLista lista(*pannello, s.principale, sessione, s.segnalatore, piattaforma, s.log, digitazione,
                         finestra);
    QList<QHash<qint32, int>> altre;
    connect(&lista, &ControlloLista::AltrePostazioni, this, [&](const QHash<qint32, int>& p) { altre << p; });
    lista.Avvia(false);
    // The first reading is complete on return; the row and the total are checked without waiting.
    lista.Leggi();
    QCOMPARE(lista.modello()->rowCount(), 1);
    QCOMPARE(pannello->TestoTotaleReale(), TestoNumero(4));

    // Written straight into the database, past the session and the list, as a count made elsewhere
    // would be.
    db.Riempi({}, {}, {Riga(1, 10, 5, 2)});   // another station's count
    occupata = true;
    // Set up before the request, so that the end of the refresh cannot slip by unseen.
    QSignalSpy concluso(lista.aggiornamento(), &AggiornamentoLista::Concluso);
    lista.RichiediAggiornamento();
    QTRY_VERIFY_WITH_TIMEOUT(!concluso.isEmpty(), 60000);
    // The work is over but its result is held back: the row is not listed, the list still says it
    // is refreshing, and nothing has been announced.
    QCOMPARE(lista.modello()->rowCount(), 1);
    QVERIFY(lista.InAggiornamento());   // the result waits
    QVERIFY(altre.isEmpty());

    // Nothing is requested again: once the flag drops, the list has to take up the waiting result
    // by itself.
    occupata = false;
    QTRY_COMPARE_WITH_TIMEOUT(lista.modello()->rowCount(), 2, 60000);
    QVERIFY(!lista.InAggiornamento());
    QCOMPARE(lista.modello()->Testo(1, ModelloInventario::QtaReale), TestoNumero(5));
    // Both lines have cost 1, so the real total goes from 4 to 4 + 5 = 9.
    QCOMPARE(pannello->TestoTotaleReale(), TestoNumero(9));
    // Exactly one announcement with one entry, 2 to 1. A second signal, or one for the row already
    // listed, would make the lists differ.
    QCOMPARE(altre, (QList<QHash<qint32, int>>{{{2, 1}}}));
    QVERIFY(avvisi.isEmpty());
    QVERIFY(errori.isEmpty());
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because a class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(TestLista)
#include "tst_lista.moc"
