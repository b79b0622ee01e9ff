// An SQLite database file removed or replaced while the program runs: noticed,
// said, and reopened at the next attempt.
#include "core/codici_errore.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "core/recordset.h"
#include "support/cartella_prova.h"
#include "support/supporto.h"

#include <QFile>
#include <QtTest>

namespace {
QString Descrizione(const std::function<void()>& f, double* numero = nullptr)
{
    try {
        f();
    } catch (const Errore& e) {
        if (numero)
            *numero = e.Numero();
        return e.Descrizione();
    }
    return QStringLiteral("<nessun errore>");
}

QString Prima(Connessione& c)
{
    RecordSet rs(c, QStringLiteral("SELECT Descrizione FROM Prodotti ORDER BY IDProdotto"));
    return rs.Campo(QStringLiteral("Descrizione")).toString();
}
}   // namespace

class TstFileDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sostituito();
    void rimossoERimesso();
};

void TstFileDatabase::sostituito()
{
    CartellaProva p;
    const QString file = p.Percorso(QStringLiteral("negozio.db"));
    CreaDatabaseProva(file, {{1, "A1", "Vecchio", QVariant(), 1, 1, 1}});
    CreaDatabaseProva(p.Percorso(QStringLiteral("nuovo.db")), {{1, "A1", "Nuovo", QVariant(), 1, 1, 1}});
    Connessione c;
    QList<bool> stati;
    c.SuCambioStato = [&](bool aperta) { stati << aperta; };
    c.Apri(QStringLiteral("Provider=SQLite;Data Source=negozio.db"), p.CartellaProgramma());
    QCOMPARE(Prima(c), QStringLiteral("Vecchio"));

    // Windows lets no one remove or rename a file that SQLite holds open
#ifdef Q_OS_WIN
    QSKIP("Windows does not let an open database file be removed or renamed");
#endif
    // a copy restored over it, as a backup tool does: a new file under the old name
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::rename(p.Percorso(QStringLiteral("nuovo.db")), file));
    double numero = 0;
    const QString d = Descrizione([&] { c.Esegui(QStringLiteral("DELETE FROM InventarioReale")); }, &numero);
    QVERIFY2(d.contains(QStringLiteral("sostituito")), qPrintable(d));
    QCOMPARE(numero, NumeroErrore::ConnessionePersa);
    QVERIFY(!c.Aperta());
    QCOMPARE(stati, QList<bool>{false});

    // the next attempt works on the file that is there now, writes included
    QCOMPARE(Prima(c), QStringLiteral("Nuovo"));
    c.Esegui(QStringLiteral("UPDATE Prodotti SET Descrizione = 'Scritto' WHERE IDProdotto = 1"));
    QCOMPARE(InterrogaSqlite(file, QStringLiteral("SELECT Descrizione FROM Prodotti")),
             QList<QStringList>{{QStringLiteral("Scritto")}});
    QCOMPARE(stati, (QList<bool>{false, true}));
}

void TstFileDatabase::rimossoERimesso()
{
    CartellaProva p;
    const QString file = p.Percorso(QStringLiteral("negozio.db"));
    CreaDatabaseProva(file, {{1, "A1", "Uno", QVariant(), 1, 1, 1}});
    Connessione c;
    c.Apri(QStringLiteral("Provider=SQLite;Data Source=negozio.db"), p.CartellaProgramma());
    QCOMPARE(Prima(c), QStringLiteral("Uno"));
    // Windows lets no one remove or rename a file that SQLite holds open
#ifdef Q_OS_WIN
    QSKIP("Windows does not let an open database file be removed or renamed");
#endif
    QVERIFY(QFile::rename(file, p.Percorso(QStringLiteral("altrove.db"))));

    // the bulk read notices it too, and nothing reads the removed file
    QString d = Descrizione([&] {
        LeggiRighe(c, QStringLiteral("SELECT * FROM Prodotti"), {}, [](const RigaLetta&) {});
    });
    QVERIFY2(d.contains(QStringLiteral("rimosso")), qPrintable(d));
    d = Descrizione([&] { Prima(c); });
    QVERIFY2(d.contains(QStringLiteral("non si riapre")) && d.contains(QStringLiteral("non esiste")), qPrintable(d));

    QVERIFY(QFile::rename(p.Percorso(QStringLiteral("altrove.db")), file));
    QCOMPARE(Prima(c), QStringLiteral("Uno"));
}

QTEST_MAIN(TstFileDatabase)
#include "tst_file_database.moc"
