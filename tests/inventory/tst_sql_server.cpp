// What a shop's SQL Server brings and the test server hides, on every
// database where it applies: a name outside Windows-1252, a shop's trigger
// that refuses a product (the server then ends the transaction by itself), a
// barcode stored with a trailing blank, TOP n in key order. Every database of
// the TDS server carries an audit trigger on InventarioReale already.
#include "support/cartella_prova.h"
#include "support/finestra_prova.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/recordset.h"
#include "core/codici_errore.h"
#include "core/tabelle.h"
#include "dati/conteggio.h"
#include "dati/descrizioni.h"
#include "dati/ricerca_codice.h"
#include "dati/modifica_prodotto.h"
#include "support/database_prova.h"

#include <QLineEdit>
#include <QtTest>

namespace {

const QString Unicode = QString::fromUtf8("Birra Żywiec Ω 0,5L");
const QString Bloccato = QStringLiteral("8000000000099");

QList<ProdottoProva> Prodotti()
{
    return {Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011")),
            Articolo(2, QStringLiteral("Z1"), Unicode, QStringLiteral("5900014004551")),
            Articolo(3, QStringLiteral("X9"), QStringLiteral("Prodotto bloccato"), Bloccato)};
}

Conteggio Di(const ProdottoProva& p, double quantita)
{
    Conteggio c;
    c.descrizione = p.descrizione.toString();
    c.barcode = p.barcode.toString();
    c.codInterno = p.codice.toString();
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaStatistica = 10;
    c.data = QDate(2024, 12, 17);
    c.idTarvino = p.id;
    c.quantita = quantita;
    return c;
}

/// A shop's trigger that refuses what touches the blocked product: THROW on
/// SQL Server, RAISE on SQLite, both ending the statement's transaction.
void TriggerCheRifiuta(DatabaseProva& db, const QString& tabella, const QString& evento, const QString& chi)
{
    const QString nome = QStringLiteral("Rifiuta") + tabella + evento;
    const bool elimina = evento == QLatin1String("DELETE");
    if (db.SqlServer()) {
        db.Esegui(QStringLiteral("CREATE TRIGGER dbo.%1 ON dbo.%2 AFTER %3 AS IF EXISTS (SELECT 1 FROM %4 "
                                 "WHERE Barcode = N'%5') THROW 50001, N'Prodotto bloccato dal negozio', 1")
                      .arg(nome, tabella, evento, elimina ? QStringLiteral("deleted") : QStringLiteral("inserted"), chi));
        return;
    }
    db.Esegui(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4.Barcode = '%5' BEGIN "
                             "SELECT RAISE(ABORT, 'Prodotto bloccato dal negozio'); END")
                  .arg(nome, evento, tabella, elimina ? QStringLiteral("OLD") : QStringLiteral("NEW"), chi));
}

}   // namespace

class TestSqlServer : public QObject {
    Q_OBJECT
    CartellaProva m_p;

private Q_SLOTS:
    void testoUnicode_data() { MotoriProva(); }
    void testoUnicode();
    void rifiutoDelDatabase_data() { MotoriProva(); }
    void rifiutoDelDatabase();
    void rifiutoNellaFinestra_data() { MotoriProva(); }
    void rifiutoNellaFinestra();
    void barcodeConSpazioFinale();
    void primeRigheInOrdineDiChiave_data() { MotoriProva(); }
    void primeRigheInOrdineDiChiave();
};

// Stored as written, found by its own letters, and the next count of another
// product is saved on the same connection.
void TestSqlServer::testoUnicode()
{
    DatabaseProva db(MotoreCorrente(), m_p.CartellaProgramma());
    db.Riempi(Prodotti());
    Connessione conn;
    conn.Apri(db.Stringa(), m_p.CartellaProgramma());
    const EsitoConteggio e = RegistraConteggio(conn, Di(Prodotti()[1], 2));
    QVERIFY(e.nuovaRiga);
    QCOMPARE(db.Valore(QStringLiteral("SELECT DescProdotto FROM InventarioReale WHERE IDInventarioReale = %1")
                           .arg(e.chiave)),
             Unicode);
    QCOMPARE(RegistraConteggio(conn, Di(Prodotti()[1], 3)).totale, 5.0);
    QList<qint64> trovati;
    LeggiDescrizioni(conn, Tabella::Prodotti, QString::fromUtf8("%Żywiec Ω%"), 10,
                     [&](const RigaLetta& r) { trovati << r.Intero(0); });
    QCOMPARE(trovati, QList<qint64>{2});
    QVERIFY(RegistraConteggio(conn, Di(Prodotti()[0], 1)).nuovaRiga);
    if (db.SqlServer())   // the audit trigger saw both new rows, and the keys are the rows' own
        QCOMPARE(db.Valore(QStringLiteral("SELECT COUNT(*) FROM RegistroInventario r JOIN InventarioReale i "
                                          "ON i.IDInventarioReale = r.IDInventarioReale")),
                 QStringLiteral("2"));
}

// A trigger of the shop refuses one product: the save, the deletion and the
// correction say so (refused by the database), nothing of them is left half
// done, and the next one of another product works on the same connection,
// inside a transaction of its own (not left in manual commit, nor run on its own).
void TestSqlServer::rifiutoDelDatabase()
{
    DatabaseProva db(MotoreCorrente(), m_p.CartellaProgramma());
    db.Riempi(Prodotti(), {}, {});
    TriggerCheRifiuta(db, QStringLiteral("InventarioReale"), QStringLiteral("INSERT"), Bloccato);
    Connessione conn;
    conn.Apri(db.Stringa(), m_p.CartellaProgramma());
    const auto Rifiutato = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Errore& e) {
            return e.Tipo() == TipoErrore::Rifiutato && TipoGuasto(e) == GuastoTransitorio::Rifiutato;
        }
        return false;
    };
    QVERIFY(Rifiutato([&] { RegistraConteggio(conn, Di(Prodotti()[2], 1)); }));
    QCOMPARE(db.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("0"));
    const EsitoConteggio acqua = RegistraConteggio(conn, Di(Prodotti()[0], 4));
    QCOMPARE(acqua.totale, 4.0);

    // A transaction begun after the refusal is one: what it wrote goes with its rollback.
    {
        Transazione t(conn);
        conn.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = 99"));
    }
    QCOMPARE(db.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale")), QStringLiteral("4"));
    // and outside one, a statement is committed at once (others see it)
    conn.Esegui(QStringLiteral("UPDATE InventarioReale SET GiacenzaReale = 5"));
    QCOMPARE(db.Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale")), QStringLiteral("5"));

    // the deletion of a row of the blocked product, and its correction
    db.Esegui(QStringLiteral("INSERT INTO InventarioReale (DescProdotto, Barcode, GiacenzaReale, IDProdottoTarvino, "
                             "IDProdottoEliminato) VALUES ('Prodotto bloccato', '0', 2, 3, 0)"));
    db.Esegui(QStringLiteral("UPDATE InventarioReale SET Barcode = '%1' WHERE IDProdottoTarvino = 3").arg(Bloccato));
    const QString bloccata = db.Valore(QStringLiteral("SELECT IDInventarioReale FROM InventarioReale "
                                                      "WHERE IDProdottoTarvino = 3"));
    TriggerCheRifiuta(db, QStringLiteral("InventarioReale"), QStringLiteral("DELETE"), Bloccato);
    QVERIFY(Rifiutato([&] { EliminaRigaVista(conn, bloccata.toLongLong(), 2); }));
    QCOMPARE(db.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("2"));
    QVERIFY(EliminaRigaVista(conn, acqua.chiave, 5));
    QCOMPARE(db.Valore(QStringLiteral("SELECT COUNT(*) FROM InventarioReale")), QStringLiteral("1"));

    TriggerCheRifiuta(db, QStringLiteral("Prodotti"), QStringLiteral("UPDATE"), Bloccato);
    CorrezioneProdotto k;
    k.barcode = Bloccato;
    k.descrizione = QStringLiteral("Cambiato");
    QVERIFY(Rifiutato([&] { CorreggiProdotto(conn, Tabella::Prodotti, qint64(1), k, {}); }));
    QCOMPARE(db.Valore(QStringLiteral("SELECT Descrizione FROM Prodotti WHERE IDProdotto = 1")),
             QStringLiteral("Acqua naturale"));
    k.barcode = QStringLiteral("8000000000012");
    QVERIFY(CorreggiProdotto(conn, Tabella::Prodotti, qint64(1), k, {}));
    QCOMPARE(db.Valore(QStringLiteral("SELECT Descrizione FROM Prodotti WHERE IDProdotto = 1")),
             QStringLiteral("Cambiato"));
}

// Through the window: the refused count is said as such, is not in the log,
// the program goes on, and the next count of another product is saved.
void TestSqlServer::rifiutoNellaFinestra()
{
    FinestraProva b(Prodotti());
    TriggerCheRifiuta(*b.dati, QStringLiteral("InventarioReale"), QStringLiteral("INSERT"), Bloccato);
    RispondiModali r;
    b.Conta(Bloccato, QStringLiteral("2"));
    QTRY_COMPARE(r.visti.size(), 1);
    QVERIFY2(r.visti[0].testo.startsWith(QStringLiteral("Il database ha rifiutato l'operazione: il conteggio non "
                                                        "è stato salvato")),
             qPrintable(r.visti[0].testo));
    QVERIFY(b.errori.isEmpty());
    QVERIFY(b.RigheLog().isEmpty());
    QVERIFY(b.Tabella().isEmpty());
    b.Conta(QStringLiteral("5900014004551"), QStringLiteral("3"));
    QCOMPARE(b.Tabella().size(), 1);
    QCOMPARE(b.Interroga(QStringLiteral("SELECT DescProdotto, GiacenzaReale FROM InventarioReale")),
             (QList<QStringList>{{Unicode, QStringLiteral("3")}}));
    QCOMPARE(b.RigheLog().size(), 2);   // the heading and the count
    QCOMPARE(r.visti.size(), 1);
    QVERIFY(b.errori.isEmpty());
}

// '8001234567897 ' equals '8001234567897' on SQL Server, and a LIKE on
// nvarchar does not: the exact pass finds the product a scanner reads.
void TestSqlServer::barcodeConSpazioFinale()
{
    if (StringaTds().isEmpty())
        QSKIP("CONTAMERCE_TDS is not set");
    DatabaseProva db(Motore::Tds, m_p.CartellaProgramma());
    db.Riempi({Articolo(4, QStringLiteral("B4"), QStringLiteral("Biscotti"), QStringLiteral("8001234567897 "))});
    Connessione conn;
    conn.Apri(db.Stringa(), m_p.CartellaProgramma());
    QList<qint64> trovati;
    QCOMPARE(LeggiPassaggioCodice(conn, PassaggioCodice::BarcodeProdotti, QStringLiteral("8001234567897"),
                                  [&](const RigaLetta& r) { trovati << r.Intero(0); }),
             1);
    QCOMPARE(trovati, QList<qint64>{4});
}

// Rows stored out of key order: the first n are the n lowest keys, as the
// list of codes and the description search (and its split scan) show them.
void TestSqlServer::primeRigheInOrdineDiChiave()
{
    DatabaseProva db(MotoreCorrente(), m_p.CartellaProgramma());
    QList<ProdottoProva> p;
    for (const int id : {5, 3, 9, 1, 7})
        p << Articolo(id, QStringLiteral("P%1").arg(id), QStringLiteral("Pasta %1").arg(id),
                      QStringLiteral("80000000000%1").arg(id));
    db.Riempi(p);
    Connessione conn;
    conn.Apri(db.Stringa(), m_p.CartellaProgramma());
    QList<qint64> trovati;
    LeggiDescrizioni(conn, Tabella::Prodotti, QStringLiteral("%Pasta%"), 2, [&](const RigaLetta& r) { trovati << r.Intero(0); });
    QCOMPARE(trovati, (QList<qint64>{1, 3}));
    trovati.clear();
    const PrimiCodici primi = LeggiCodiciCheIniziano(conn, QStringLiteral("P"), 3,
                                                     [&](const RigaLetta& r) { trovati << r.Intero(0); });
    QVERIFY(primi.altre);
    QCOMPARE(trovati, (QList<qint64>{1, 3, 5}));
}

QTEST_MAIN(TestSqlServer)
#include "tst_sql_server.moc"
