// The main window as a whole: layout, start, indicator, function keys, focus colours.
#include "support/finestra_prova.h"
#include "support/piattaforma_prova.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include "ui/inventario/filtro_lista.h"
#include "ui/inventario/indicatore_collegamento.h"
#include "ui/inventario/lista_modello.h"
#include <QPushButton>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include "staffetta_prova.h"

#include <memory>

// Checks the main window from outside, by reading its widgets after keys, clicks, scans and
// starts. Two tests build FrmInventario directly on ServiziProva and look at what its constructor
// leaves; the scale test needs no window; the others go through FinestraProva, which brings a
// database and parameters with it. With Avvio::Nessuno the test prepares the parameters and calls
// Form_Load itself, so whatever the start must see has to be written before that call.
// RispondiModali and InvioSuiMessaggi are created before the action they watch, because they
// record the messages it brings up. The tests share no members: each builds its own window.
class TestFinestra : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void disposizione_data();
    void disposizione();
    void menuEColori();
    void avvioSenzaConnessione();
    void avvioConnesso();
    void indicatoreDuranteLaProva();
    void tastiFunzione();
    void coloriDelFuoco();
    void invioCheChiudeUnMessaggio();
    void avviataConIlServerSpento_data();
    void avviataConIlServerSpento();
    void scalaPerSchermo_data();
    void scalaPerSchermo();
    void primoAvvio();
    void testiNonTagliati();
};

// Expected place and starting text of the controls, in twips relative to their parent widget. A
// control moved or retitled on purpose needs its row changed too.
void TestFinestra::disposizione_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QRect>("twips");
    // The row takes the control's object name, so a failure says which control is out of place.
    auto riga = [](const char* nome, const char* testo, int l, int t, int w, int h) {
        QTest::newRow(nome) << QString::fromLatin1(nome) << QString::fromUtf8(testo) << QRect(l, t, w, h);
    };
    riga("lblTest1", "...", 0, 0, 975, 255);   // neither OK nor NO before the first test
    riga("Label10", "TEST Collegamento Server SQL", 1080, 0, 3855, 255);
    riga("Frame3", "RICERCA PRODOTTO", 0, 360, 12375, 1695);
    riga("Label11", "Cod.Prodotto / Barcode [F1]", 480, 360, 2775, 255);
    riga("txtCodice", "", 480, 600, 2775, 465);
    riga("CheckTipoRicerca", "*", 3480, 600, 495, 495);
    riga("Label4", "Nome Prodotto [F2]", 3960, 360, 2055, 255);
    riga("txtNome", "", 3960, 600, 8175, 465);
    // The two lists have no text that disposizione reads, so their expected text is empty.
    riga("ListProdotti", "", 120, 1200, 12015, 390);
    riga("lvwProdotti", "", 120, 2160, 12255, 5415);
    riga("cmdSelezionaTutto", "Seleziona Tutto", 120, 7680, 1335, 195);
    riga("cmdDeselezionaTutto", "Deseleziona Tutto", 1440, 7680, 1455, 195);
    riga("TxtTotStatistico", "", 1320, 8040, 1935, 285);
    riga("TxtTotReale", "", 5040, 8040, 1935, 285);
    riga("TxtDiff", "", 8520, 8040, 2055, 285);
    riga("TxtCopieReali", "1", 12480, 600, 1335, 1455);
    riga("cmdSalva", "Salva Riga", 13920, 600, 1215, 1455);
    riga("Barcode", "Barcode", 12600, 2265, 2415, 255);
    riga("TxtBarcode", "", 12600, 2520, 2415, 285);
    riga("TxtDetCodiceLoro", "", 12600, 3000, 2415, 285);
    riga("Label34", "Qta Tarvino", 12600, 3705, 2415, 255);
    riga("txtPrezAcquisto", "", 12600, 5520, 2415, 285);
    riga("txtProdeliminto", "", 12600, 6480, 2415, 285);
    // This field has the same top left corner as cmdModifica; menuEColori checks that it is
    // hidden, so the two do not show on top of each other.
    riga("TxtIdInvReale", "", 12600, 6960, 735, 375);
    riga("cmdModifica", "&Modifica Dati", 12600, 6960, 1215, 1215);
    riga("CmdElimina", "Elimina Riga", 14040, 6960, 1095, 1215);
}

// Form_Load is not called here: the texts compared are the ones the constructor sets.
void TestFinestra::disposizione()
{
    QFETCH(QString, nome);
    QFETCH(QString, testo);
    QFETCH(QRect, twips);
    PiattaformaProva piattaforma;
    ServiziProva servizi(piattaforma, {});
    FrmInventario f(servizi.servizi());
    QCOMPARE(f.objectName(), QStringLiteral("frmInventario"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Controllo Magazzino"));
    QCOMPARE(f.centralWidget()->size(), QSize(1016, 559));   // 15240 x 8385 twips
    auto* w = f.findChild<QWidget*>(nome);
    QVERIFY(w);
    QCOMPARE(Twips::Geometria(w), twips);
    // At 15 twips to the pixel, txtCodice at 480, 600 with size 2775 x 465 must lie at 32, 40 with
    // size 185 x 31. The check above goes through Twips, this one reads the real pixels, so an
    // error in the conversion cannot hide itself.
    QCOMPARE(w->geometry(), QRect(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0), qRound(twips.width() / 15.0), qRound(twips.height() / 15.0)));
    // Stays empty for a widget that is none of the four kinds below, which matches the empty text
    // in its row.
    QString visto;
    if (auto* l = qobject_cast<QLabel*>(w))
        visto = l->text();
    else if (auto* t = qobject_cast<QLineEdit*>(w))
        visto = t->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        visto = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        visto = g->title();
    QCOMPARE(visto, testo);
}

// Compares the menus, fonts, colours and models as constructed, before any start.
void TestFinestra::menuEColori()
{
    PiattaformaProva piattaforma;
    ServiziProva servizi(piattaforma, {});
    FrmInventario f(servizi.servizi());
    QStringList menu;
    // Flattens the menus into one list: a title as it is, an entry as two spaces, its text, a
    // slash and its object name. Order counts, and a separator would add an entry of its own. A
    // title without a menu would be dereferenced as null here.
    for (QAction* a : f.menuBar()->actions()) {
        menu << a->text();
        for (QAction* b : a->menu()->actions())
            menu << QStringLiteral("  ") + b->text() + QLatin1Char('/') + b->objectName();
    }
    // The inner parentheses keep the commas of the braced list from being taken as further macro
    // arguments.
    QCOMPARE(menu, (QStringList{QStringLiteral("File"), QStringLiteral("  Esci/mnuEsci"), QStringLiteral("Configurazione"), QStringLiteral("  Configura Connessione SQL/ConfFTP"), QStringLiteral("  Crea File testo Tabulato/MnuFileInvTab"), QStringLiteral("Strumenti"), QStringLiteral("  Da contare/mnuDaContare"), QStringLiteral("  Annulla ultimo conteggio/mnuAnnullaConteggio"), QStringLiteral("  Esporta per foglio di calcolo/mnuEsportaFoglio"), QStringLiteral("  Conteggi da verificare.../mnuDaVerificare")}));
    QCOMPARE(Widget<QLabel>(&f, "lblTest1")->toolTip(), QStringLiteral("Click per Avviare il TEST"));
    QCOMPARE(Widget<QLineEdit>(&f, "TxtCopieReali")->palette().color(QPalette::Base), QColor(255, 128, 0));
    QCOMPARE(Widget<QLineEdit>(&f, "TxtCopieReali")->font().pointSizeF(), 48.0);
    // The mask leaves the vertical alignment out of the comparison.
    QCOMPARE(Widget<QLineEdit>(&f, "TxtCopieReali")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(Widget<QLineEdit>(&f, "txtQtaReale")->palette().color(QPalette::Base).green(), 255);
    QCOMPARE(Widget<QLineEdit>(&f, "txtPrVe1")->palette().color(QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(Widget<QLineEdit>(&f, "txtPrezAcquisto")->palette().color(QPalette::Text), QColor(255, 0, 0));
    auto* barcode = Widget<QLineEdit>(&f, "TxtBarcode");
    QVERIFY(Widget<QLineEdit>(&f, "txtQta")->isReadOnly() && barcode->font().bold());
    QCOMPARE(barcode->font().pointSizeF(), 8.25);
    auto* risultati = Widget<QListView>(&f, "ListProdotti");
    QCOMPARE(risultati->font().pointSizeF(), 14.25);
    QVERIFY(risultati->font().bold() && risultati->uniformItemSizes());
    // The results list shows its model directly, while the counted rows pass through a filter. Row
    // counts read from inventario() in the other tests are therefore those before filtering.
    QVERIFY(risultati->model() == f.risultati()
            && f.pannelloLista().filtro()->sourceModel() == static_cast<QAbstractItemModel*>(f.inventario()));
    // isHidden() and not !isVisible(): this test has not shown the window, and in a window not
    // shown isVisible() is false for any child.
    QVERIFY(Widget<QLineEdit>(&f, "TxtIdInvReale")->isHidden());
}

// No connection string is stored, so the start has nothing to connect to and must end on NO
// without a message.
void TestFinestra::avvioSenzaConnessione()
{
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"))}, {}, {}, Avvio::Nessuno);
    RispondiModali modali;
    p.f().Form_Load();
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("NO"));
    QCOMPARE(p.Widget<QLabel>("lblTest1")->palette().color(QPalette::Window), QColor(255, 0, 0));
    QCOMPARE(p.f().inventario()->rowCount(), 0);
    QVERIFY(modali.visti.isEmpty());   // the red indicator is the only report
}

void TestFinestra::avvioConnesso()
{
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"))}, {}, {}, Avvio::Nessuno);
    // Has to be stored before Form_Load, which connects with it.
    QVERIFY(p.parametri.Scrivi(QStringLiteral("StrConnPrincipale"),
                               QStringLiteral("Provider=SQLite;Data Source=prova.db")));
    // Quantity, indicator and search panel are first put in a wrong state. Otherwise the checks
    // for 1, OK and 1695 could pass on what the constructor left, without Form_Load resetting
    // anything.
    p.Widget<QLineEdit>("TxtCopieReali")->setText(QStringLiteral("9"));
    p.f().indicatore().Imposta(false);
    p.f().pannelloRicerca().DimensionaLista(5, false);
    RispondiModali modali;
    p.f().Form_Load();
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QCOMPARE(p.Widget<QLabel>("lblTest1")->palette().color(QPalette::Window), QColor(0, 255, 0));
    QCOMPARE(p.Widget<QLabel>("lblTest1")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    QCOMPARE(p.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("1"));
    // The height of Frame3 in disposizione_data, in twips.
    QCOMPARE(p.AltezzaPannello(), 1695);   // the search panel was reset
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
    QVERIFY(modali.visti.isEmpty());
    QVERIFY(p.errori.isEmpty());
}

// While the first test waits for a server that does not answer, the indicator
// claims nothing; then it says "NO".
void TestFinestra::indicatoreDuranteLaProva()
{
    QTcpServer muto;   // accepts, never speaks
    QVERIFY(muto.listen(QHostAddress::LocalHost));
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"))}, {}, {}, Avvio::Nessuno);
    // listen() was given no port, so the system picked a free one; it goes into the string after
    // the comma and is known only once the server listens.
    QVERIFY(p.parametri.Scrivi(QStringLiteral("StrConnPrincipale"),
                               QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;UID=u;PWD=p;"
                                              "DATABASE=d")
                                   .arg(muto.serverPort())));
    QStringList visti;
    QTimer guarda;
    guarda.setInterval(200);
    // The timer can fire during Form_Load only if events are processed while the connection is
    // awaited. The samples thus also prove that the window is not frozen, provided the wait lasts
    // more than 200 ms.
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        visti << p.Widget<QLabel>("lblTest1")->text() + QLatin1Char('/')
                + p.Widget<QLabel>("lblTest1")->palette().color(QPalette::Window).name();
    });
    guarda.start();
    RispondiModali modali;
    p.f().Form_Load();
    // Stopped before the final state is read, so that the closing NO does not get among the
    // samples.
    guarda.stop();
    QVERIFY(!visti.isEmpty());
    for (const QString& v : visti)
        QCOMPARE(v, QStringLiteral(".../#c0c0c0"));
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("NO"));
}

// F1 leads to the code field and F2 to the name field, from the list as well as from the edit
// fields.
void TestFinestra::tastiFunzione()
{
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"))}, {}, {}, Avvio::Connessa);
    p.Widget<VistaConteggi>("lvwProdotti")->setFocus();
    QTest::keyClick(p.Widget<VistaConteggi>("lvwProdotti"), Qt::Key_F1);
    QCOMPARE(QApplication::focusWidget(), p.Widget<QLineEdit>("txtCodice"));
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), p.Widget<QLineEdit>("txtNome"));
    QTest::keyClick(p.Widget<QLineEdit>("txtNome"), Qt::Key_F1);
    QCOMPARE(QApplication::focusWidget(), p.Widget<QLineEdit>("txtCodice"));

    // A disabled field cannot take the focus, so F2 must leave it where it was.
    p.Widget<QLineEdit>("txtNome")->setEnabled(false);
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), p.Widget<QLineEdit>("txtCodice"));
    p.Widget<QLineEdit>("txtNome")->setEnabled(true);
    p.Widget<QLineEdit>("TxtCopieReali")->setFocus();
    QTest::keyClick(p.Widget<QLineEdit>("TxtCopieReali"), Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), p.Widget<QLineEdit>("txtNome"));
}

// A search field turns yellow and selects its text when entered, and is white again when left; the
// quantity field keeps its orange.
void TestFinestra::coloriDelFuoco()
{
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"))}, {}, {}, Avvio::Connessa);
    p.Widget<QLineEdit>("txtCodice")->setText(QStringLiteral("123"));
    p.Widget<QLineEdit>("TxtCopieReali")->setText(QStringLiteral("1"));
    // The focus goes elsewhere first, because setFocus() on a field that already has it raises no
    // focus event and would colour nothing.
    p.Widget<QLineEdit>("TxtCopieReali")->setFocus();
    p.Widget<QLineEdit>("txtCodice")->setFocus();
    QCOMPARE(p.Widget<QLineEdit>("txtCodice")->palette().color(QPalette::Base), QColor(255, 255, 128));
    QCOMPARE(p.Widget<QLineEdit>("txtCodice")->selectedText(), QStringLiteral("123"));
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_F2);
    QCOMPARE(p.Widget<QLineEdit>("txtCodice")->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(p.Widget<QLineEdit>("txtNome")->palette().color(QPalette::Base), QColor(255, 255, 128));

    // the quantity field selects its content, so that a scan replaces it
    p.Widget<QLineEdit>("TxtCopieReali")->setFocus();
    QCOMPARE(p.Widget<QLineEdit>("TxtCopieReali")->selectedText(), QStringLiteral("1"));
    QTest::keyClick(p.Widget<QLineEdit>("TxtCopieReali"), Qt::Key_3);
    // The key replaces the selected 1: without the selection the field would hold two digits.
    QCOMPARE(p.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("3"));
    QCOMPARE(p.Widget<QLineEdit>("TxtCopieReali")->palette().color(QPalette::Base), QColor(255, 128, 0));
}

void TestFinestra::invioCheChiudeUnMessaggio()
{
    // Not connected: Enter in the code field brings up the connection message.
    // The Enter that closes it must not search again (and so bring it up again).
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"))}, {}, {}, Avvio::Nessuno);
    p.Widget<QLineEdit>("txtCodice")->setFocus();
    InvioSuiMessaggi invio(&p.f());
    QTest::keyClick(p.Widget<QLineEdit>("txtCodice"), Qt::Key_Return);
    // Gives a second message time to appear; the comparison with a list of exactly one text then
    // catches it.
    QTest::qWait(300);
    QCOMPARE(invio.testi, QStringList{QStringLiteral("DataBase SQL non Connesso Correttamente!!")});
    QVERIFY(p.f().isEnabled());
    QVERIFY(p.Widget<QListView>("ListProdotti")->isVisible());
}

void TestFinestra::avviataConIlServerSpento_data()
{
    // The test does not fetch this column; it tells which way to take the database down from
    // p.dati->SqlServer().
    QTest::addColumn<Motore>("motore");
    // (the SQLite ODBC driver makes a new file where the database is missing)
    for (Motore m : MotoriDisponibili())
        if (m != Motore::OdbcSqlite)
            QTest::newRow(qPrintable(NomeMotore(m))) << m;
}

// A station started while its database could not be reached opens it at the
// next action once it is back, as after a link lost during the session: the
// scan finds its product without a message, the list of counted rows comes,
// the count is saved.
void TestFinestra::avviataConIlServerSpento()
{
    // The row already counted is of product 2 while the scan is of product 1, so the save adds a
    // row and the list goes from 1 to 2.
    ContatoProva contato;
    contato.descrizione = QStringLiteral("Due");
    contato.barcode = QStringLiteral("8000000000028");
    contato.codice = QStringLiteral("B");
    contato.prezzoPubblico = 2.5;
    contato.prezzoAcquisto = 1.25;
    contato.giacenzaReale = 4;
    contato.giacenzaStatistica = 10;
    contato.idTarvino = 2;
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"), QStringLiteral("8000000000011")),
                     Articolo(2, QStringLiteral("B"), QStringLiteral("Due"))},
                    {}, {contato}, Avvio::Nessuno);
    // down: the server refuses every login, the database file is away
    std::unique_ptr<Staffetta> server;
    // A copy: the relay's port goes into this one, and p.stringa keeps the direct way to the
    // database.
    QString stringa = p.stringa;
    const QString via = p.db + QStringLiteral(".via");
    if (p.dati->SqlServer()) {
        // the composed string, or the ODBC one where the driver cannot read the composed one
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Data Source=127\\.0\\.0\\.1(?:,(\\d+))?;")).match(stringa);
        const bool odbc = !m.hasMatch() && stringa.contains(QLatin1String("Server=127.0.0.1;"), Qt::CaseInsensitive);
        if (!m.hasMatch() && !odbc)
            QSKIP("the SQL Server is not on 127.0.0.1: no relay in front of it");
        // The port the relay forwards to: from the ODBC string, or the one after the comma, or
        // 1433, SQL Server's default, when the composed string names none.
        server = std::make_unique<Staffetta>(odbc                          ? PortaServer(stringa)
                                                 : m.captured(1).isEmpty() ? 1433
                                                                           : m.captured(1).toInt());
        QVERIFY(server->Porta() > 0);
        server->Interrompi();
        // The offsets in m are still valid because stringa has not changed since the match. In the
        // composed string just the address part is replaced; user, password and database stay.
        if (odbc)
            stringa = AttraversoStaffetta(stringa, *server);
        else
            stringa.replace(m.capturedStart(), m.capturedLength(),
                            QStringLiteral("Data Source=127.0.0.1,%1;").arg(server->Porta()));
    } else {
        QVERIFY(QFile::rename(p.db, via));
    }
    QVERIFY(p.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), stringa));
    RispondiModali modali;
    p.f().Form_Load();
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("NO"));
    QVERIFY(modali.visti.isEmpty());

    // back up
    if (server)
        server->Riprendi();
    else
        QVERIFY(QFile::rename(via, p.db));
    // No click on the indicator comes before this: the scan itself has to reopen the connection.
    p.Scansiona(QStringLiteral("8000000000011"));
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    // value(0) gives a default item when the list is empty, where an index would be out of range.
    QVERIFY2(modali.visti.isEmpty(), qPrintable(modali.visti.value(0).testo));
    // the counted rows come without emptying the product being counted
    QTRY_COMPARE(p.f().inventario()->rowCount(), 1);
    QCOMPARE(p.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("1"));
    p.Quantita(QStringLiteral("3"));
    QTRY_COMPARE(p.f().inventario()->rowCount(), 2);
    // Read from the table and not from the window. Product 1 had no counted row, so its total is
    // the 3 just entered.
    QCOMPARE(p.dati->Valore(QStringLiteral("SELECT GiacenzaReale FROM InventarioReale WHERE IDProdottoTarvino = 1")),
             QStringLiteral("3"));
    QVERIFY(modali.visti.isEmpty());
    QVERIFY(p.errori.isEmpty());
}

void TestFinestra::scalaPerSchermo_data()
{
    QTest::addColumn<QRect>("libero");
    QTest::addColumn<double>("scala");
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << 1.0;
    // The height decides: (800 - 150) / 559 is 1.163, and 1.15 is the step of 0.05 below it. The
    // width alone would allow (1280 - 20) / 1016, or 1.24.
    QTest::newRow("1280x800") << QRect(0, 0, 1280, 800) << 1.15;
    // Forty pixels less in height give 610 / 559, or 1.09, hence 1.05.
    QTest::newRow("1280x800 less a panel") << QRect(0, 0, 1280, 760) << 1.05;
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1040) << 1.55;
    QTest::newRow("800x600: never smaller") << QRect(0, 0, 800, 600) << 1.0;
    // The height would allow 1950 / 559, about 3.49; the limit of 2 applies first.
    QTest::newRow("4K: at most twice") << QRect(0, 0, 3840, 2100) << 2.0;
}

// The window as large as the screen's free area takes it whole.
void TestFinestra::scalaPerSchermo()
{
    QFETCH(QRect, libero);
    QFETCH(double, scala);
    QCOMPARE(Twips::ScalaPerArea(libero), scala);
    // 1016 x 559 is the unscaled size of the central widget, with 20 and 150 pixels allowed around
    // it. At 1.15 it takes 1188 x 793 of 1280 x 800; at 1.2 the height would be 821. The qMax with
    // 1036 and 709, the need at scale 1, lets through the areas too small even for that.
    QVERIFY(qRound(1016 * scala) + 20 <= qMax(libero.width(), 1036));
    QVERIFY(qRound(559 * scala) + 150 <= qMax(libero.height(), 709));
}

// While no connection is stored the list's place says what to do; once one
// is stored and answers, the list.
void TestFinestra::primoAvvio()
{
    FinestraProva p({Articolo(1, QStringLiteral("A"), QStringLiteral("Uno"))}, {}, {}, Avvio::Nessuno);
    p.f().Form_Load();
    auto* avviso = p.Widget<QLabel>("lblPrimoAvvio");
    QVERIFY(avviso->isVisible());
    // The label's text is rich text, so the > sign is stored as an entity.
    QVERIFY(avviso->text().contains(QStringLiteral("Configurazione &gt; Configura Connessione SQL")));
    QVERIFY(avviso->text().contains(QStringLiteral("Provider=SQLite;Data Source=demo.db")));
    QVERIFY(p.parametri.Scrivi(QStringLiteral("StrConnPrincipale"), p.stringa));
    // Storing the string changes nothing by itself; the click on the indicator runs the test. The
    // result is read at once, without polling, so the click must not return before the test is
    // over.
    QTest::mouseClick(p.Widget<QLabel>("lblTest1"), Qt::LeftButton);
    QCOMPARE(p.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QVERIFY(!avviso->isVisible());
}

// A long description shows its beginning, a wide quantity every digit, the
// list's titles and dates whole.
void TestFinestra::testiNonTagliati()
{
    const QString lunga = QStringLiteral("Cioccolato fondente all'arancia affumicato La Massaia 100 g");
    // Counted for the same product as the article below, so that the list has a row 0 whose date
    // can be measured.
    ContatoProva c;
    c.descrizione = lunga;
    c.barcode = QStringLiteral("800");
    c.codice = QStringLiteral("COD00000001");
    c.prezzoPubblico = 2.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaReale = 3;
    c.giacenzaStatistica = 10;
    c.idTarvino = 1;
    FinestraProva p({Articolo(1, QStringLiteral("COD00000001"), lunga, QStringLiteral("800"))}, {}, {c});
    p.Scansiona(QStringLiteral("800"));
    auto* descrizione = p.Widget<QLineEdit>("txtDescrizione1");
    QCOMPARE(descrizione->text(), lunga);
    // A line edit scrolls to keep its cursor in view, and setText() leaves the cursor at the end:
    // without moving it back to 0 the field would show the tail of the description.
    QCOMPARE(descrizione->cursorPosition(), 0);
    QCOMPARE(descrizione->toolTip(), lunga);
    auto* quantita = p.Widget<QLineEdit>("TxtCopieReali");
    for (const QString& t : {QStringLiteral("1"), QStringLiteral("2,5"), QStringLiteral("-12,75")}) {
        quantita->setText(t);
        // The font is read again after each text, so the check also holds if the field changes its
        // size to fit.
        QVERIFY2(QFontMetrics(quantita->font()).horizontalAdvance(t) <= quantita->contentsRect().width(), qPrintable(t));
    }
    quantita->setText(QStringLiteral("1"));
    // With a short text the size must be the full 48 points, whatever the longer ones needed.
    QCOMPARE(quantita->font().pointSizeF(), 48.0);
    QHeaderView* h = p.Widget<VistaConteggi>("lvwProdotti")->header();
    const QModelIndex data = p.f().pannelloLista().IndiceLista(0, ModelloInventario::DataInv);
    // Strictly wider than the date's text, since a cell also needs some margin.
    QVERIFY(h->sectionSize(ModelloInventario::DataInv)
            > QFontMetrics(p.Widget<VistaConteggi>("lvwProdotti")->font()).horizontalAdvance(data.data().toString()));
}

// Makes a QApplication, which the widgets need. The moc file is included below because the
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestFinestra)
#include "tst_finestra.moc"
