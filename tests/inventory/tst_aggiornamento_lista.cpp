// The refresh of the counted list: the comparison by ranges of keys on the
// three databases, and the model taking the ranges read.
#include "core/connessione.h"
#include "core/errore.h"
#include "core/codici_errore.h"
#include "lavori/aggiornamento_lista.h"
#include "lavori/parti_scansione.h"
#include "dati/lista_inventario.h"
#include "ui/inventario/lista_modello.h"
#include "support/cartella_prova.h"
#include "support/database_prova.h"
#include "staffetta_prova.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

ContatoProva Contato(qint64 idTarvino, const QVariant& giacenzaReale, const QVariant& giacenzaStatistica = 10)
{
    ContatoProva c;
    c.descrizione = QStringLiteral("Riga %1").arg(idTarvino);
    c.barcode = QStringLiteral("800");
    c.prezzoPubblico = 3;
    c.prezzoAcquisto = 1.25;
    c.giacenzaReale = giacenzaReale;
    c.giacenzaStatistica = giacenzaStatistica;
    c.idTarvino = idTarvino;
    c.codice = QStringLiteral("C%1").arg(idTarvino);
    return c;
}

// A counted row with a key of our choosing (far from the others: another range).
void ConChiave(DatabaseProva& db, qint64 chiave, double giacenza)
{
    const QString insert = QStringLiteral(
                               "INSERT INTO InventarioReale (IDInventarioReale, DescProdotto, Barcode, PrezzoPubblico, "
                               "PrezzoAcquisto, IVA, IDCategoria, Categoria, UM, Modifica, Modificato, GiacenzaReale, "
                               "GiacenzaStatistica, DataModifica, IDProdottoTarvino, IDProdottoEliminato, CodInterno) "
                               "VALUES (%1, 'Lontana', '801', 2, 0.5, 0, 1000, 'Generico', 'N', 0, 0, %2, 4, "
                               "'2024-12-17', %1, 0, 'L')")
                               .arg(chiave)
                               .arg(giacenza);
    db.Esegui(db.SqlServer() ? QStringLiteral("SET IDENTITY_INSERT InventarioReale ON; ") + insert
                      + QStringLiteral("; SET IDENTITY_INSERT InventarioReale OFF")
                             : insert);
}

IstantaneaLista Istantanea(const ModelloInventario& m, bool completa = true)
{
    IstantaneaLista l;
    l.generazione = m.Generazione();
    l.completa = completa;
    l.ultima = m.ChiaveMassima();
    if (completa) {
        l.id = m.righe().id;
        l.giacenzaReale = m.righe().giacenzaReale;
    }
    return l;
}

void Applica(ModelloInventario& m, const EsitoAggiornamento& e)
{
    QCOMPARE(e.stato, EsitoAggiornamento::Riuscito);
    for (const TrattoLista& t : e.tratti) {
        QVERIFY(m.IntattoDa(e.generazione, t.da, t.a));
        m.SostituisciIntervallo(t.da, t.a, t.righe);
    }
}

QStringList Testi(const ModelloInventario& m)
{
    QStringList t;
    for (int r = 0; r < m.rowCount(); ++r) {
        QStringList riga;
        for (int c = 0; c < ModelloInventario::NumeroColonne; ++c)
            riga << m.Testo(r, c);
        t << riga.join(QLatin1Char('|'));
    }
    return t;
}

void Carica(Connessione& c, ModelloInventario& m)
{
    RigheInventario r;
    ListaInventario::Leggi(c, r);
    m.Carica(std::move(r));
}

}   // namespace

class TestAggiornamentoLista : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void confronto_data() { MotoriProva(); }
    void confronto();
    void intervalli();
    void postazioneInFondo();
    void nuoveChiavi_data() { MotoriProva(); }
    void nuoveChiavi();
    void letturaInParti_data() { MotoriProva(); }
    void letturaInParti();
    void letturaABlocchi_data() { MotoriProva(); }
    void letturaABlocchi();
    void linkPersoNellaLettura_data();
    void linkPersoNellaLettura();
};

void TestAggiornamentoLista::confronto()
{
    CartellaProva p;
    DatabaseProva db(MotoreCorrente(), p.CartellaProgramma());
    QList<ContatoProva> contati;
    for (int i = 1; i <= 6; ++i)
        contati << Contato(i, i == 6 ? QVariant(0.1) : QVariant(i * 1.5));
    db.Riempi({}, {}, contati);
    ConChiave(db, 9000, 3);
    ConChiave(db, 9001, 5);
    ConChiave(db, 20000, 1);
    ConChiave(db, 70000, 1.5);

    Connessione c;
    c.Apri(db.Stringa(), p.CartellaProgramma());
    ModelloInventario m;
    Carica(c, m);
    QCOMPARE(m.rowCount(), 10);

    // Nothing changed: nothing to read, the rounding of both sides notwithstanding.
    EsitoAggiornamento e = ConfrontaLista(c, Istantanea(m));
    QCOMPARE(e.stato, EsitoAggiornamento::Riuscito);
    QCOMPARE(e.tratti.size(), 0);

    // Another station: a total changed, a row deleted, one inserted; far
    // away two totals changed by amounts that cancel out, one by a thousandth,
    // a row deleted and another inserted in the same wide range.
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 1.5 WHERE IDInventarioReale = 2"));
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = 5"));
    db.Riempi({}, {}, {Contato(7, 2)});
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale + 2 WHERE IDInventarioReale = 9000"));
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = GiacenzaReale - 2 WHERE IDInventarioReale = 9001"));
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = 1.001 WHERE IDInventarioReale = 20000"));
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = 70000"));
    ConChiave(db, 70100, 2);   // same wide range as the deleted one, another narrow one

    e = ConfrontaLista(c, Istantanea(m));
    QCOMPARE(e.stato, EsitoAggiornamento::Riuscito);
    qsizetype lette = 0;
    for (const TrattoLista& t : e.tratti) {
        QVERIFY(m.IntattoDa(e.generazione, t.da, t.a));
        m.SostituisciIntervallo(t.da, t.a, t.righe);
        lette += t.righe.size();
    }
    // only the narrow ranges that changed were read
    // keys 1-4 and 6; 9000 and 9001; 20000; 70001 (the new row: keys follow the highest); 70100
    QCOMPARE(lette, qsizetype(5 + 2 + 1 + 1 + 1));
    ModelloInventario atteso;
    Carica(c, atteso);
    QCOMPARE(Testi(m), Testi(atteso));
    QCOMPARE(ConfrontaLista(c, Istantanea(m)).tratti.size(), 0);

    // A row the list cannot read as it is: read again, marked, and then equal.
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaStatistica = NULL WHERE IDInventarioReale = 9000"));
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = 2 WHERE IDInventarioReale = 9000"));
    e = ConfrontaLista(c, Istantanea(m));
    QCOMPARE(e.stato, EsitoAggiornamento::Riuscito);
    QCOMPARE(e.tratti.size(), 1);
    QCOMPARE(e.tratti[0].righe.size(), 2);
    QVERIFY(e.tratti[0].righe.Testo(0, RigheInventario::TestoDescrizione).toString().startsWith(QLatin1String("[RIGA ILLEGGIBILE: GiacenzaStatistica vuoto] ")));
    m.SostituisciIntervallo(e.tratti[0].da, e.tratti[0].a, e.tratti[0].righe);
    QCOMPARE(ConfrontaLista(c, Istantanea(m)).tratti.size(), 0);

    // No connection: a database error, not a data one.
    Connessione chiusa;
    QCOMPARE(ConfrontaLista(chiusa, Istantanea(m)).stato, EsitoAggiornamento::ErroreDatabase);
}

void TestAggiornamentoLista::intervalli()
{
    // The model taking ranges: check marks stay on the keys that stay, the
    // highlight follows its key, a range changed here since the snapshot is
    // no longer intact.
    ModelloInventario m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList intestazioni;
    for (int i = 0; i < ModelloInventario::NumeroColonne; ++i)
        intestazioni << QString::number(i);
    m.ImpostaColonne(intestazioni);
    auto righe = [](std::initializer_list<std::pair<int, double>> chiavi) {
        RigheInventario r;
        for (const auto& [k, g] : chiavi)
            r.Aggiungi(QStringLiteral("D%1").arg(k), QStringLiteral("B%1").arg(k), 1000, QStringLiteral("Generico"),
                       QStringLiteral("N°"), QStringLiteral("K%1").arg(k), 0, 1, 2, g, 3,
                       QDate(2024, 12, 17).toJulianDay(), 0, k, k, 0);
        return r;
    };
    m.Carica(righe({{3, 1}, {1, 1}, {5, 1}, {7, 1}, {100, 1}}));   // put in key order
    QCOMPARE(m.Testo(0, ModelloInventario::ID), QStringLiteral("1"));
    m.ImpostaSpunta(2, true);   // key 5
    m.ImpostaSpunta(3, true);   // key 7
    m.Evidenzia(4);             // key 100
    const quint64 g = m.Generazione();

    // 3 gone, 4 and 6 new, 5 changed, 7 stays
    m.SostituisciIntervallo(2, 64, righe({{4, 2}, {5, 9}, {6, 2}, {7, 1}}));
    QStringList chiavi;
    for (int r = 0; r < m.rowCount(); ++r)
        chiavi << m.Testo(r, ModelloInventario::ID) + (m.Spuntata(r) ? QStringLiteral("v") : QString());
    QCOMPARE(chiavi, (QStringList{"1", "4", "5v", "6", "7v", "100"}));
    QCOMPARE(m.Testo(2, ModelloInventario::QtaReale), QStringLiteral("9"));
    QCOMPARE(m.Testo(3, ModelloInventario::Descrizione), QStringLiteral("D6"));
    QCOMPARE(m.Evidenziata(), 5);
    double statistico, reale;
    m.Somme(statistico, reale);
    QCOMPARE(reale, 2.0 * (1 + 2 + 9 + 2 + 1 + 1));

    // a saved row, then a patch from before it
    QVERIFY(m.IntattoDa(g, 0, 1000));
    QCOMPARE(m.Applica(righe({{50, 4}})), 5);
    QCOMPARE(m.Evidenziata(), 6);
    QVERIFY(!m.IntattoDa(g, 0, 64));
    QVERIFY(m.IntattoDa(g, 64, 1000));
    QVERIFY(m.IntattoDa(m.Generazione(), 0, 1000));
    m.SostituisciIntervallo(64, 128, RigheInventario());   // the far row deleted
    QCOMPARE(m.rowCount(), 6);
    QCOMPARE(m.Evidenziata(), -1);
    m.TogliSpunte();
    QVERIFY(!m.Spuntata(2) && !m.Spuntata(4));
    // a reload makes every older snapshot stale
    const quint64 prima = m.Generazione();
    m.Carica(righe({{1, 1}}));
    QVERIFY(!m.IntattoDa(prima, 500, 600));
}

void TestAggiornamentoLista::postazioneInFondo()
{
    // The worker: its own thread and connection, results on this thread, one
    // refresh at a time with the requests made meanwhile joined into one.
    CartellaProva p;
    DatabaseProva db(Motore::Sqlite, p.CartellaProgramma());
    db.Riempi({}, {}, {Contato(1, 1), Contato(2, 2)});
    Connessione c;
    c.Apri(db.Stringa(), p.CartellaProgramma());
    ModelloInventario m;
    Carica(c, m);

    int istantanee = 0, esiti = 0;
    QList<bool> complete;
    AggiornamentoLista a([&](bool completa) {
        ++istantanee;
        complete << completa;
        return Istantanea(m, completa);
    });
    connect(&a, &AggiornamentoLista::Pronto, this, [&](const EsitoAggiornamento& e) {
        ++esiti;
        QVERIFY(QThread::currentThread() == thread());
        for (const TrattoLista& t : e.tratti)
            m.SostituisciIntervallo(t.da, t.a, t.righe);
    });
    a.Imposta(Collegamento::Di(c));
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = 1"));
    a.Richiedi();
    a.Richiedi();
    a.Richiedi();
    QVERIFY(a.Occupato());
    QTRY_VERIFY(!a.Occupato());
    QCOMPARE(istantanee, 2);
    QCOMPARE(esiti, 2);
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.Testo(0, ModelloInventario::ID), QStringLiteral("2"));
    // the whole table first (no load told of), then within its period only the new keys
    QCOMPARE(complete, (QList<bool>{true, false}));

    // A list just read is not compared whole before a period is over; asked
    // for, the next refresh is.
    a.Caricata();
    db.Riempi({}, {}, {Contato(3, 3)});
    a.Richiedi();
    QTRY_VERIFY(!a.Occupato());
    a.CompletaSubito();
    a.Richiedi();
    QTRY_VERIFY(!a.Occupato());
    QCOMPARE(complete, (QList<bool>{true, false, false, true}));
    QCOMPARE(m.rowCount(), 2);
    QVERIFY(a.Periodo() >= AggiornamentoLista::PeriodoMinimo);
}

void TestAggiornamentoLista::nuoveChiavi()
{
    // The refresh of the new keys reads only the rows above the list's last,
    // whatever their number, as the list reads them; the whole comparison
    // then finds what it leaves (totals changed, rows deleted), and the two
    // together give the list a reload gives.
    CartellaProva p;
    DatabaseProva db(MotoreCorrente(), p.CartellaProgramma());
    db.Riempi({}, {}, {Contato(1, 1), Contato(2, 2), Contato(3, 3)});
    Connessione c;
    c.Apri(db.Stringa(), p.CartellaProgramma());
    ModelloInventario m, atteso;
    Carica(c, m);

    EsitoAggiornamento e = RigheNuove(c, Istantanea(m, false));
    QCOMPARE(e.stato, EsitoAggiornamento::Riuscito);
    QVERIFY(!e.completa);
    QVERIFY(e.tratti.isEmpty());

    db.Riempi({}, {}, {Contato(4, 4), Contato(5, 5)});
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = 7 WHERE IDInventarioReale = 2"));
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale = 1"));
    e = RigheNuove(c, Istantanea(m, false));
    QCOMPARE(e.tratti.size(), 1);
    QCOMPARE(e.tratti[0].righe.size(), 2);
    QCOMPARE(e.tratti[0].da, 4);
    Applica(m, e);
    QCOMPARE(m.rowCount(), 5);
    QCOMPARE(m.Testo(4, ModelloInventario::Descrizione), QStringLiteral("Riga 5"));

    Applica(m, ConfrontaLista(c, Istantanea(m)));
    Carica(c, atteso);
    QCOMPARE(Testi(m), Testi(atteso));

    // the last rows deleted, one put in after them: the new key is read
    db.Esegui(QStringLiteral("DELETE FROM InventarioReale WHERE IDInventarioReale >= 4"));
    db.Riempi({}, {}, {Contato(6, 6)});
    Applica(m, RigheNuove(c, Istantanea(m, false)));
    Applica(m, ConfrontaLista(c, Istantanea(m)));
    Carica(c, atteso);
    QCOMPARE(Testi(m), Testi(atteso));
    QCOMPARE(m.rowCount(), 3);

    // An empty list reads every row; a row it cannot read as it is comes marked.
    ModelloInventario vuoto;
    Applica(vuoto, RigheNuove(c, Istantanea(vuoto, false)));
    QCOMPARE(Testi(vuoto), Testi(atteso));
    db.Riempi({}, {}, {Contato(7, 1, QVariant())});
    e = RigheNuove(c, Istantanea(m, false));
    QCOMPARE(e.stato, EsitoAggiornamento::Riuscito);
    QCOMPARE(e.tratti.size(), 1);
    QCOMPARE(e.tratti[0].righe.size(), 1);
    QVERIFY(e.tratti[0].righe.Testo(0, RigheInventario::TestoDescrizione).toString().startsWith(QLatin1String("[RIGA ILLEGGIBILE: ")));
    Connessione chiusa;
    QCOMPARE(RigheNuove(chiusa, Istantanea(m, false)).stato, EsitoAggiornamento::ErroreDatabase);
}

// A long list read on SQLite in ranges of keys at once: the same lines, in the
// same order, and the same totals as the one statement (the other databases
// read it in one).
void TestAggiornamentoLista::letturaInParti()
{
    CartellaProva p;
    DatabaseProva db(MotoreCorrente(), p.CartellaProgramma());
    QList<ContatoProva> contati;
    for (int i = 1; i <= 40; ++i) {
        ContatoProva c = Contato(i, i * 0.1 + 1.0 / 3, i % 7);
        if (i % 9 == 0)
            c.descrizione = QStringLiteral("Caffè d'orzo %1").arg(i);
        if (i % 11 == 0)
            c.descrizione = QStringLiteral("日本 %1 🍺").arg(i);
        contati << c;
    }
    db.Riempi({}, {}, contati);
    ConChiave(db, 500, 3);
    ConChiave(db, 9001, 5);
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaStatistica = NULL WHERE IDInventarioReale = 17"));
    Connessione c;
    c.Apri(db.Stringa(), p.CartellaProgramma());

    RigheInventario una;
    const ListaInventario::Totali t1 = ListaInventario::Leggi(c, una);
    PartiScansione parti(4, 5);
    RigheInventario inParti;
    const ListaInventario::Totali t2 = ListaInventario::Leggi(c, inParti, &parti);
    QCOMPARE(parti.Ultime() > 1, db.motore() == Motore::Sqlite);
    QCOMPARE(inParti.id, una.id);
    QCOMPARE(inParti.size(), qsizetype(42));
    ModelloInventario a, b;
    a.Carica(std::move(una));
    b.Carica(std::move(inParti));
    QCOMPARE(Testi(b), Testi(a));
    QCOMPARE(t2.statistico, t1.statistico);
    QCOMPARE(t2.reale, t1.reale);
    QCOMPARE(t2.illeggibili, QVector<qint32>{17});
    QCOMPARE(t1.illeggibili, t2.illeggibili);
}

// The list read in blocks of rows through bound buffers gives what the
// value-at-a-time read gives: across blocks, with Nulls, characters outside
// Latin-1, descriptions as long as the column, keys near the largest.
void TestAggiornamentoLista::letturaABlocchi()
{
    CartellaProva p;
    DatabaseProva db(MotoreCorrente(), p.CartellaProgramma());
    QList<ContatoProva> contati;
    const QString lunga = QStringLiteral("Ωmega ").repeated(42) + QStringLiteral("€ fine");
    for (int i = 1; i <= 1100; ++i) {
        ContatoProva c = Contato(i, i * 0.001 + 1.0 / 3, i % 13 - 6);
        c.prezzoAcquisto = i * 0.125;
        if (i % 9 == 0)
            c.descrizione = QStringLiteral("Caffè d'orzo %1").arg(i);
        if (i % 11 == 0)
            c.descrizione = QStringLiteral("日本 %1 🍺").arg(i);
        if (i % 97 == 0)
            c.descrizione = lunga.left(252) + QString::number(i % 1000).rightJustified(3, QLatin1Char('0'));
        if (i % 50 == 0)
            c.data = QStringLiteral("2024-12-17 13:45:12.347");
        if (i == 600)
            c.barcode = QVariant();
        c.idTarvino = i == 700 ? 2147483647 : i;
        contati << c;
    }
    db.Riempi({}, {}, contati);
    ConChiave(db, 2147483000, 3);
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaStatistica = NULL WHERE IDInventarioReale = 513"));
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET CodInterno = NULL, DescProdotto = NULL "
                             "WHERE IDInventarioReale = 1024"));
    Connessione c;
    c.Apri(db.Stringa(), p.CartellaProgramma());
    const QString sql = QStringLiteral("SELECT * FROM InventarioReale ORDER BY IDInventarioReale");

    RigheInventario aBlocchi;
    const ListaInventario::Totali t1 = ListaInventario::LeggiQuery(c, sql, {}, aBlocchi);
    RigheInventario unaAllaVolta;
    ListaInventario::Totali t2;
    QStringList nomi;
    ListaInventario::Posizioni colonne;
    LeggiRighe(
        c, sql, {},
        [&](const RigaLetta& r) {
            if (colonne.isEmpty())
                colonne = ListaInventario::TrovaColonne(nomi);
            ListaInventario::AggiungiRiga(r, colonne, unaAllaVolta, &t2);
        },
        &nomi);
    QCOMPARE(aBlocchi.size(), qsizetype(1101));
    QCOMPARE(aBlocchi.id, unaAllaVolta.id);
    QCOMPARE(aBlocchi.id.last(), 2147483000);
    QCOMPARE(aBlocchi.idTarvino, unaAllaVolta.idTarvino);
    QCOMPARE(aBlocchi.idEliminato, unaAllaVolta.idEliminato);
    QCOMPARE(aBlocchi.idCategoria, unaAllaVolta.idCategoria);
    QCOMPARE(aBlocchi.modificato, unaAllaVolta.modificato);
    QCOMPARE(aBlocchi.prezzoPubblico, unaAllaVolta.prezzoPubblico);
    QCOMPARE(aBlocchi.prezzoAcquisto, unaAllaVolta.prezzoAcquisto);
    QCOMPARE(aBlocchi.giacenzaReale, unaAllaVolta.giacenzaReale);
    QCOMPARE(aBlocchi.giacenzaStatistica, unaAllaVolta.giacenzaStatistica);
    QCOMPARE(aBlocchi.giorno, unaAllaVolta.giorno);
    QCOMPARE(aBlocchi.ora, unaAllaVolta.ora);
    QCOMPARE(t1.statistico, t2.statistico);
    QCOMPARE(t1.reale, t2.reale);
    QCOMPARE(t1.illeggibili, (QVector<qint32>{513, 600, 1024}));
    // Qt's driver reads from SQL Server a text longer in UTF-8 than its column's
    // width as Null (the descriptions of 255 characters outside Latin-1): those
    // rows are compared with what was written.
    const auto lunghe = [](qint32 id) { return id % 97 == 0 && id <= 1100; };
    QVector<qint32> illeggibili;
    for (qint32 id : t2.illeggibili)
        if (!lunghe(id))
            illeggibili << id;
    QCOMPARE(illeggibili, t1.illeggibili);
    QCOMPARE(t1.illeggibili, (QVector<qint32>{513, 600, 1024}));
    ModelloInventario a, b;
    a.Carica(std::move(aBlocchi));
    b.Carica(std::move(unaAllaVolta));
    const QStringList testiA = Testi(a), testiB = Testi(b);
    int confrontate = 0;
    for (int r = 0; r < a.rowCount(); ++r) {
        const qint32 id = a.righe().id[r];
        if (!lunghe(id)) {
            QCOMPARE(testiA[r], testiB[r]);
            ++confrontate;
        } else {
            QCOMPARE(a.righe().Testo(r, RigheInventario::TestoDescrizione).toString(),
                     lunga.left(252) + QString::number(id % 1000).rightJustified(3, QLatin1Char('0')));
        }
    }
    QCOMPARE(confrontate, 1101 - 11);
    QVERIFY(testiA[10].contains(QStringLiteral("日本 11 🍺")));
}

void TestAggiornamentoLista::linkPersoNellaLettura_data()
{
    QTest::addColumn<bool>("congela");
    QTest::addColumn<int>("tipo");
    QTest::newRow("link tagliato") << false << int(TipoErrore::ConnessionePersa);
    QTest::newRow("server che non risponde") << true << int(TipoErrore::NessunaRisposta);
}

// A link cut, or a server that stops answering, in the middle of the read on
// SQL Server: the same error whether the rows come in blocks or a value at a time.
void TestAggiornamentoLista::linkPersoNellaLettura()
{
    QFETCH(bool, congela);
    QFETCH(int, tipo);
    if (StringaTds().isEmpty())
        QSKIP("CONTAMERCE_TDS is not set");
    CartellaProva p;
    DatabaseProva db(Motore::Tds, p.CartellaProgramma());
    QList<ContatoProva> contati;
    for (int i = 1; i <= 500; ++i)
        contati << Contato(i, 1);
    db.Riempi({}, {}, contati);
    // 250,000 rows, far more than the sockets hold: the read needs the server after the cut
    const QString sql = QStringLiteral("SELECT a.* FROM InventarioReale a CROSS JOIN InventarioReale b");
    for (const bool aBlocchi : {true, false}) {
        Staffetta relay(PortaServer(db.StringaOdbc()));
        QVERIFY(relay.Porta() != 0);
        Connessione c;
        c.AttesaComando = 2;
        c.Apri(AttraversoStaffetta(db.StringaOdbc(), relay), p.CartellaProgramma());
        qsizetype lette = 0;
        const auto interrompi = [&] {
            if (++lette > 1)
                return;
            if (congela)
                relay.Congela(true);
            else
                relay.Interrompi();
        };
        try {
            const auto perRiga = [&](const RigaLetta&) { interrompi(); };
            if (aBlocchi)
                LeggiRigheABlocchi(c, sql, {}, perRiga);
            else
                LeggiRighe(c, sql, {}, perRiga);
            QFAIL("read to the end");
        } catch (const Errore& e) {
            QVERIFY2(int(e.Tipo()) == tipo, qPrintable(e.Descrizione()));
        }
        relay.Congela(false);
        QVERIFY(lette < 250000);
        if (!congela)
            QVERIFY(c.Persa());
    }
}

QTEST_MAIN(TestAggiornamentoLista)
#include "tst_aggiornamento_lista.moc"
