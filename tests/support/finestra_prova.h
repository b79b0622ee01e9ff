#pragma once
// The main window on a test database, started as the program starts it
// (term.ini, Form_Load), driven with keys and clicks as an operator drives it.
// One station per FinestraProva; a second one on the same database for the
// tests of two stations. For the tests that link the inventory library.
#include "core/numeri.h"
#include "core/rapporto_errore.h"
#include "dati/sessione_conteggio.h"
#include "ui/comune/geometria_twips.h"
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/controllo_lista.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/lista_modello.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/suoni.h"
#include "ui/inventario/vista_conteggi.h"
#include "support/database_prova.h"
#include "support/servizi_prova.h"
#include "support/supporto.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class PiattaformaProva;

/// How a FinestraProva starts its window.
enum class Avvio {
    /// As the program starts: the connection string in term.ini, Form_Load.
    Programma,
    /// The main connection opened and the search panel reset, without
    /// Form_Load: no list, no reads in the background; for the search and
    /// detail tests, quicker on the server.
    Connessa,
    /// Shown as built: no connection, term.ini without the connection
    /// string; the test starts it its own way.
    Nessuno,
};

struct FinestraProva {
private:
    // behind a pointer: a test that does not use the platform does not see core/piattaforma.h
    std::unique_ptr<PiattaformaProva> m_piattaforma;

public:
    PiattaformaProva& piattaforma;   // support/piattaforma_prova.h
    /// The database: made here, or shared with another station (null when
    /// the test made it and gave its connection string).
    std::shared_ptr<DatabaseProva> dati;
    QList<RapportoErrore> errori;
    ServiziProva servizi;
    Parametri& parametri = servizi.parametri;
    ConnessionePrincipale& principale = servizi.principale;
    std::unique_ptr<FrmInventario> finestra;
    QList<Suoni::Suono> suoni;   // the tones asked for, in order (none is played)
    QString db;                  // the SQLite file ("" on SQL Server, or when the test gave the string)
    QString stringa;             // StrConnPrincipale of this station

    /// A new database on the backend of the current data row (MotoriProva):
    /// a file in this station's folder, or a database of its own on the server.
    FinestraProva(const QList<ProdottoProva>& prodotti, const QList<ProdottoProva>& eliminati = {},
                  const QList<ContatoProva>& contati = {}, Avvio avvio = Avvio::Programma);

    /// A second station on the database of another; `odbc` reaches an SQLite
    /// file through the SQLite ODBC driver, the client path of SQL Server.
    explicit FinestraProva(FinestraProva& altra, bool odbc = false);

    /// A station on a database the test made, by its connection string;
    /// `chiavi`: further keys of term.ini, written before the start;
    /// `avvia` false leaves the start (Avvia) to the test.
    explicit FinestraProva(const QString& stringaConnessione, const QList<QPair<QString, QString>>& chiavi = {},
                           bool avvia = true);
    ~FinestraProva();

    /// The program started again: a new window, the connection opened anew
    /// (nothing of the last run stays but term.ini and the folder).
    void Avvia()
    {
        Costruisci();
        finestra->Form_Load();
        QCOMPARE(Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    }

    FrmInventario& f() { return *finestra; }
    /// A control of the window by its name (see Widget in supporto.h).
    template <class T>
    T* Widget(const char* nome, const std::source_location& dove = std::source_location::current())
    {
        return ::Widget<T>(finestra.get(), nome, dove);
    }
    /// Line edits of the window by their names, in that order.
    QList<QLineEdit*> Campi(std::initializer_list<const char*> nomi,
                            const std::source_location& dove = std::source_location::current())
    {
        QList<QLineEdit*> campi;
        for (const char* nome : nomi)
            campi << ::Widget<QLineEdit>(finestra.get(), nome, dove);
        return campi;
    }
    ModelloInventario& lista() { return *f().inventario(); }

    /// SQL from outside the program, on this station's database.
    void Esegui(const QString& sql) { dati ? dati->Esegui(sql) : EseguiSqlite(db, sql); }
    QList<QStringList> Interroga(const QString& sql) { return dati ? dati->Interroga(sql) : InterrogaSqlite(db, sql); }

    /// Scans a code into the code field with its Enter.
    void Scansiona(const QString& codice)
    {
        finestra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(finestra.get()));
        auto* campo = Widget<QLineEdit>("txtCodice");
        campo->setFocus();
        campo->clear();
        QTest::keyClicks(campo, codice);
        QTest::keyClick(campo, Qt::Key_Return);
    }

    /// Types a quantity over the content of the quantity field, then Enter.
    void Quantita(const QString& testo)
    {
        auto* campo = Widget<QLineEdit>("TxtCopieReali");
        campo->setFocus();
        campo->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(campo, Qt::Key_Delete);
        else
            QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, Qt::Key_Return);
    }

    /// A scan and its count, as an operator does it.
    void Conta(const QString& codice, const QString& quantita)
    {
        Scansiona(codice);
        QVERIFY2(!Widget<QLineEdit>("TxtIdProdotto")->text().isEmpty(), qPrintable(codice));
        Quantita(quantita);
    }

    /// A key pressed on the window, where the focus is, as the operator presses it.
    void Tasto(int tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
    {
        finestra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(finestra.get()));
        QWidget* w = finestra->focusWidget() ? finestra->focusWidget() : finestra.get();
        QTest::keyClick(w, Qt::Key(tasto), modificatori);
    }

    /// Clicks a line of the counted list.
    void ScegliRiga(int riga)
    {
        const QModelIndex i = f().pannelloLista().IndiceLista(riga, ModelloInventario::ID);
        auto* vista = Widget<VistaConteggi>("lvwProdotti");
        vista->scrollTo(i);
        const QRect r = vista->visualRect(i);
        QVERIFY(r.isValid());
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
    }

    /// The rows of the result list, as shown.
    QStringList Righe()
    {
        QStringList r;
        for (int i = 0; i < f().risultati()->rowCount(); ++i)
            r << f().risultati()->data(f().risultati()->index(i, 0)).toString();
        return r;
    }

    /// Heights in twips of the search panel and of its result list.
    int AltezzaPannello() { return Twips::Geometria(Widget<QGroupBox>("Frame3")).height(); }
    int AltezzaLista() { return Twips::Geometria(Widget<QListView>("ListProdotti")).height(); }

    /// The rows of InventarioReale, read from outside the program, by key.
    QList<QStringList> Tabella(const QString& colonne = QStringLiteral(
                                   "IDInventarioReale, DescProdotto, GiacenzaReale, IDProdottoTarvino, "
                                   "IDProdottoEliminato"))
    {
        return Interroga(QStringLiteral("SELECT ") + colonne
                         + QStringLiteral(" FROM InventarioReale ORDER BY IDInventarioReale"));
    }

    /// The lines of LOGSalvaRiga.Dat, without their CR LF (which is checked).
    QStringList RigheLog();

    /// The three totals under the list: book, counted, difference.
    QString Totali()
    {
        return Widget<QLineEdit>("TxtTotStatistico")->text() + QLatin1Char('|')
            + Widget<QLineEdit>("TxtTotReale")->text() + QLatin1Char('|') + Widget<QLineEdit>("TxtDiff")->text();
    }

private:
    /// Writes term.ini (`connessione`, when given, and `chiavi`), then
    /// starts the window, or only shows it.
    void Prepara(const QString& connessione, const QList<QPair<QString, QString>>& chiavi, bool avvia);
    void Costruisci();
    /// Where the services hand the error reports: errori.
    std::function<void(const RapportoErrore&)> Raccogli();
};

/// A product of Prodotti or ProdottiC.
inline ProdottoProva Articolo(qint64 id, const QString& codice, const QString& descrizione,
                              const QVariant& barcode = {}, const QVariant& giacenza = 10,
                              const QVariant& prezzoPubblico = 2.5, const QVariant& prezzoAcquisto = 1.25)
{
    return ProdottoProva{id, codice, descrizione, barcode, prezzoPubblico, prezzoAcquisto, giacenza};
}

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

/// The plain result row of a product.
inline QString RigaSemplice(const QString& codice, const QString& descrizione, qint64 id)
{
    return (QString(15, QLatin1Char(' ')) + codice).right(15) + QStringLiteral(" - ") + descrizione
        + QString(100, QLatin1Char(' ')) + QString::number(id);
}

/// Closes each message box with Enter as a keyboard does: the press reaches
/// the box, whose default button closes it, and the release, a moment later,
/// reaches the field of `finestra` that has the focus again. After `volte`
/// boxes the next ones are closed with their button, so a test never loops.
struct InvioSuiMessaggi {
    QWidget* finestra;
    int volte = 3;
    QStringList testi;
    QTimer timer;

    explicit InvioSuiMessaggi(QWidget* f) : finestra(f)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            testi << box->text();
            if (testi.size() > volte) {
                box->done(QMessageBox::Ok);
                return;
            }
            QTest::keyPress(box, Qt::Key_Return);
            QTimer::singleShot(30, finestra, [this] {
                if (QWidget* w = finestra->focusWidget())
                    QTest::keyRelease(w, Qt::Key_Return);
            });
        });
        timer.start();
    }
};
