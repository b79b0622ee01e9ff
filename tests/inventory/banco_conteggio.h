#pragma once
// The main window started as the program starts it (term.ini, Form_Load) on a
// small SQLite fixture, for the counting, list, pick and export tests.
#include "core/connessione.h"
#include "core/file_testo.h"
#include "core/modulo.h"
#include "core/numeri.h"
#include "inventory/frm_inventario.h"
#include "inventory/lista_modello.h"
#include "inventory/risultati_modello.h"
#include "support/database_prova.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

struct BancoConteggio {
    PiattaformaProva piattaforma;
    /// The database: made here, or shared with another station.
    std::shared_ptr<DatabaseProva> dati;
    Modulo modulo{piattaforma};
    std::unique_ptr<FrmInventario> finestra;
    QList<RapportoErrore> errori;
    QString db;   // the SQLite file ("" on SQL Server)
    QString stringa;   // StrConnPrincipale of this station

    /// A new database, on the backend of the current data row (MotoriProva):
    /// a file in this station's folder, or a database of its own on the server.
    BancoConteggio(const QList<ProdottoProva>& prodotti, const QList<ProdottoProva>& eliminati = {},
                   const QList<ContatoProva>& contati = {})
        : dati(std::make_shared<DatabaseProva>(MotoreDellaRiga(), piattaforma.CartellaProgramma()))
    {
        dati->Riempi(prodotti, eliminati, contati);
        db = dati->File();
        stringa = dati->Stringa();
        Avvia();
    }

    /// A second station on the database of another; `odbc` reaches an SQLite
    /// file through the SQLite ODBC driver, the client path of SQL Server.
    explicit BancoConteggio(BancoConteggio& altra, bool odbc = false) : dati(altra.dati), db(altra.db)
    {
        stringa = odbc && !dati->SqlServer() ? dati->StringaOdbc() : dati->Stringa();
        Avvia();
    }
    /// A second station on an SQLite file.
    explicit BancoConteggio(const QString& fileDatabase, bool odbc = false) : db(fileDatabase)
    {
        stringa = odbc ? QStringLiteral("Driver=SQLite3;Database=") + db
                       : QStringLiteral("Provider=SQLite;Data Source=") + db;
        Avvia();
    }

    /// SQL from outside the program, on this station's database.
    void Esegui(const QString& sql) { dati ? dati->Esegui(sql) : EseguiSqlite(db, sql); }
    QList<QStringList> Interroga(const QString& sql) { return dati ? dati->Interroga(sql) : InterrogaSqlite(db, sql); }

    /// Writes the connection string in term.ini and starts the window as the program does.
    void Avvia()
    {
        modulo.SuErrore = [this](const RapportoErrore& r) { errori << r; };
        QVERIFY(modulo.ScriviParametro(QStringLiteral("StrConnPrincipale"), stringa));
        finestra = std::make_unique<FrmInventario>(modulo);
        finestra->show();
        finestra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(finestra.get()));
        finestra->Form_Load();
        QCOMPARE(finestra->lblTest1->text(), QStringLiteral("OK"));
    }

    FrmInventario& f() { return *finestra; }
    ModelloInventario& lista() { return *f().inventario(); }

    /// Scans a code into the code field with its Enter.
    void Scansiona(const QString& codice)
    {
        finestra->activateWindow();
        f().txtCodice->setFocus();
        f().txtCodice->clear();
        QTest::keyClicks(f().txtCodice, codice);
        QTest::keyClick(f().txtCodice, Qt::Key_Return);
    }

    /// Types a quantity over the content of the quantity field, then Enter.
    void Quantita(const QString& testo)
    {
        f().TxtCopieReali->setFocus();
        f().TxtCopieReali->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(f().TxtCopieReali, Qt::Key_Delete);
        else
            QTest::keyClicks(f().TxtCopieReali, testo);
        QTest::keyClick(f().TxtCopieReali, Qt::Key_Return);
    }

    /// A scan and its count, as an operator does it.
    void Conta(const QString& codice, const QString& quantita)
    {
        Scansiona(codice);
        QVERIFY2(!f().TxtIdProdotto->text().isEmpty(), qPrintable(codice));
        Quantita(quantita);
    }

    /// Clicks a line of the counted list.
    void ScegliRiga(int riga)
    {
        const QModelIndex i = f().IndiceLista(riga, ModelloInventario::ID);
        f().lvwProdotti->scrollTo(i);
        const QRect r = f().lvwProdotti->visualRect(i);
        QVERIFY(r.isValid());
        QTest::mouseClick(f().lvwProdotti->viewport(), Qt::LeftButton, {}, r.center());
    }

    /// The rows of InventarioReale, read from outside the program, by key.
    QList<QStringList> Tabella(const QString& colonne = QStringLiteral(
                                   "IDInventarioReale, DescProdotto, GiacenzaReale, IDProdottoTarvino, "
                                   "IDProdottoEliminato"))
    {
        return Interroga(QStringLiteral("SELECT ") + colonne
                                       + QStringLiteral(" FROM InventarioReale ORDER BY IDInventarioReale"));
    }

    /// The lines of LOGSalvaRiga.Dat, without their CR LF (which is checked).
    QStringList RigheLog()
    {
        const QByteArray b = piattaforma.Leggi(QStringLiteral("LOGSalvaRiga.Dat"));
        if (b.isEmpty())
            return {};
        if (!b.endsWith("\r\n"))
            qWarning("log without CR LF at its end");
        QStringList righe = DaCp1252(b.left(b.size() - 2)).split(QStringLiteral("\r\n"));
        return righe;
    }

    QString Totali()
    {
        return f().TxtTotStatistico->text() + QLatin1Char('|') + f().TxtTotReale->text() + QLatin1Char('|')
            + f().TxtDiff->text();
    }
};

/// A fixed-width field as the logs and the listing write it.
inline QString Campo(const QString& testo, int larghezza)
{
    return testo.leftJustified(larghezza, QLatin1Char(' '), true) + QLatin1Char('|');
}

/// A record line of LOGSalvaRiga.Dat written on 17/12/2024 at 09:05:03.
inline QString RigaLog(const QString& operazione, const QString& id, const QString& descrizione,
                       const QString& idTarvino, const QString& idEliminato, const QString& barcode,
                       const QString& codice, const QString& qtaReale, const QString& qtaSparata)
{
    return Campo(operazione, 12) + Campo(QStringLiteral("17/12/2024"), 12) + Campo(QStringLiteral("09:05:03"), 10)
        + Campo(id, 18) + Campo(descrizione, 180) + Campo(idTarvino, 20) + Campo(idEliminato, 20)
        + Campo(barcode, 40) + Campo(codice, 40) + Campo(qtaReale, 20) + Campo(qtaSparata, 20);
}

inline ProdottoProva Articolo(qint64 id, const QString& codice, const QString& descrizione,
                              const QVariant& barcode, const QVariant& giacenza = 10,
                              const QVariant& prezzoPubblico = 2.5, const QVariant& prezzoAcquisto = 1.25)
{
    return ProdottoProva{id, codice, descrizione, barcode, prezzoPubblico, prezzoAcquisto, giacenza};
}
