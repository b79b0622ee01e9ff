// "&Modifica Dati" on the real main window: the selection check, the dialog
// over a product found by the search, and the window reset afterwards.
#include "ui/modifica/frm_modifica_dati.h"
#include "support/finestra_prova.h"
#include "core/connessione.h"

#include <memory>

// Drives the main window through its cmdModifica button and checks what the user sees and what
// ends up in SQLite. Each test searches for a product, installs a RispondiModali handler, then
// clicks; the handler has to be in place first because the click does not return until the modal
// window is closed. The tests share only m_p, which holds the window and its database, rebuilt by
// init before every test and data row. Database rows are compared as lists of strings, before and
// after the edit.
class TstModificaFlusso : public QObject {
    Q_OBJECT

    std::unique_ptr<FinestraProva> m_p;

    // The column order is fixed: Barcode, PrezzoPubblico, PrezzoAcquisto, Descrizione. Every
    // expected list must follow it. A missing row gives an empty list, not a failure.
    QStringList Prodotto(const QString& tabella, int id) const
    {
        const auto r = InterrogaSqlite(m_p->db, QStringLiteral("SELECT Barcode, PrezzoPubblico, PrezzoAcquisto,"
                                                               " Descrizione FROM %1 WHERE IDProdotto = %2")
                                                    .arg(tabella)
                                                    .arg(id));
        return r.isEmpty() ? QStringList() : r.first();
    }

    // The text is set directly, then a Return click sends a real press and release, since the key
    // event starts the search and setText alone is not relied on here.
    void Cerca(const QString& codice)
    {
        FrmInventario& w = m_p->f();
        Widget<QLineEdit>(&w, "txtCodice")->setFocus();
        Widget<QLineEdit>(&w, "txtCodice")->setText(codice);
        QTest::keyClick(Widget<QLineEdit>(&w, "txtCodice"), Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        // id 1 is in both tables
        m_p = std::make_unique<FinestraProva>(
            QList<ProdottoProva>{{1, "A001", "Penna blu", "800111", 1234.5, 800.0, 10},
                                 {2, "A002", "Gomma", "800222", 1.0, 0.5, 3}},
            QList<ProdottoProva>{{1, "C001", "Matita vecchia", "800999", 2.5, 1.2, 0}});
    }

    void cleanup()
    {
        // Must come before the reset, because the collected errors live in the object being
        // destroyed.
        QVERIFY(m_p->errori.isEmpty());
        m_p.reset();
    }

    void nienteSelezionato()
    {
        FrmInventario& w = m_p->f();
        RispondiModali modali;
        // Closes whatever appears, so a wrong dialog ends as a failed comparison below and not as
        // a blocked test.
        modali.suDialogo = [](QWidget* d) { d->close(); };
        QTest::mouseClick(Widget<QPushButton>(&w, "cmdModifica"), Qt::LeftButton);
        QCOMPARE(modali.visti.size(), 1);
        QCOMPARE(modali.visti[0].classe, QStringLiteral("QMessageBox"));
        QCOMPARE(modali.visti[0].titolo, QStringLiteral("Attenzione!!"));
        QCOMPARE(modali.visti[0].testo, QStringLiteral("Devi Selezionare un Prodotto!!"));
        QCOMPARE(modali.visti[0].icona, QMessageBox::Critical);
        // A refused click must leave this flag unset, otherwise the next key release in the code
        // field would be swallowed instead of searching.
        QVERIFY(!m_p->f().ricerca().IgnoraKeyUpCodice());
    }

    void modificaEAzzera_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<bool>("salva");
        QTest::addColumn<QStringList>("atteso");
        QTest::newRow("Prodotti") << "A001"
                                  << "Prodotti" << true
                                  << QStringList{"999000", "12.5", "0", "Penna rossa"};
        QTest::newRow("ProdottiC") << "C001"
                                   << "ProdottiC" << true
                                   << QStringList{"999000", "12.5", "0", "Penna rossa"};
        // The same corrections are typed as in the other rows, but the dialog is left with
        // CmdEsci, so the values loaded by init must survive: 1234.5 and 800 rather than 12.5 and
        // 0.
        QTest::newRow("esci") << "A001"
                              << "Prodotti" << false
                              << QStringList{"800111", "1234.5", "800", "Penna blu"};
    }

    // A product found by its code, corrected with the keys as an operator
    // would (Enter from field to field), saved or left; then the main window
    // is empty, connected, with the cursor in the code field.
    void modificaEAzzera()
    {
        QFETCH(QString, codice);
        QFETCH(QString, tabella);
        QFETCH(bool, salva);
        QFETCH(QStringList, atteso);
        FrmInventario& w = m_p->f();
        // Id 1 exists in both tables, so a save aimed at the wrong one would change this row.
        // Product 2 is the control for an update that touches more than the chosen id.
        const QString altra = tabella == "Prodotti" ? QStringLiteral("ProdottiC") : QStringLiteral("Prodotti");
        const QStringList altraPrima = Prodotto(altra, 1);
        const QStringList vicino = Prodotto("Prodotti", 2);

        Cerca(codice);
        QCOMPARE(w.risultati()->rowCount(), 1);
        const QString prezzo = Widget<QLineEdit>(&w, "txtPrVe1")->text();
        // Without this, the later comparison with the dialog's price could pass on two empty
        // texts.
        QVERIFY(!prezzo.isEmpty());

        RispondiModali modali;
        // Filled inside the callback. If a check there fails earlier it stays empty, and the
        // comparison with prezzo fails too.
        QString visto;
        modali.suDialogo = [&](QWidget* finestra) {
            auto* d = qobject_cast<FrmModificaDati*>(finestra);
            if (!d) {
                finestra->close();
                return;
            }
            // pressed once this callback is over (so that a box it raises is
            // answered), whatever the checks below find
            struct Premi {
                QPushButton* b;
                // A failing QVERIFY or QCOMPARE returns from the lambda at once, so the button
                // press sits in a destructor that runs on every exit; otherwise the dialog would
                // stay open and the click on cmdModifica would never return. The button is also
                // the timer's context object, so the press is dropped if the button is destroyed
                // first.
                ~Premi()
                {
                    QTimer::singleShot(0, b, [b = b] {
                        b->setFocus();
                        QTest::keyClick(b, Qt::Key_Return);
                    });
                }
            } premi{salva ? Widget<QPushButton>(d, "cmdSalva") : Widget<QPushButton>(d, "CmdEsci")};
            QVERIFY(!w.isEnabled());
            QVERIFY(d->isEnabled());
            d->activateWindow();
            // The keys below go to whichever widget has the focus, and that is only dependable
            // once the dialog is the active window.
            QVERIFY(QTest::qWaitForWindowActive(d));
            visto = Widget<QLineEdit>(d, "txtPrVe1")->text();
            QTRY_COMPARE(QApplication::focusWidget(), Widget<QLineEdit>(d, "txtBarcodeForn"));
            // Enter walks barcode, description, public price, purchase price. The expected barcode
            // is "999000", not "800111999000", so typing must replace the old content of each
            // field.
            QTest::keyClicks(QApplication::focusWidget(), "999000");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "Penna rossa");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "12.5");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), "0");   // a zero purchase price: typed, not emptied
            // Checked once the focus has moved on: the typed "12.5" is shown as "12,50", while the
            // database is expected to hold 12.5.
            QCOMPARE(Widget<QLineEdit>(d, "txtPrVe1")->text(), QStringLiteral("12,50"));
        };
        QTest::mouseClick(Widget<QPushButton>(&w, "cmdModifica"), Qt::LeftButton);

        // Exactly one modal window: neither saving nor leaving may raise a further message.
        QCOMPARE(modali.visti.size(), 1);
        QCOMPARE(modali.visti[0].classe, QStringLiteral("FrmModificaDati"));
        QCOMPARE(visto, prezzo);
        QCOMPARE(Prodotto(tabella, 1), atteso);
        QCOMPARE(Prodotto(altra, 1), altraPrima);
        QCOMPARE(Prodotto("Prodotti", 2), vicino);

        // the window is back to an empty search
        QVERIFY(w.isEnabled());
        QCOMPARE(Widget<QLabel>(&w, "lblTest1")->text(), QStringLiteral("OK"));
        QCOMPARE(w.risultati()->rowCount(), 0);
        QVERIFY(Widget<QLineEdit>(&w, "txtCodice")->isEnabled());
        QVERIFY(Widget<QLineEdit>(&w, "txtNome")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), Widget<QLineEdit>(&w, "txtCodice"));
        for (QLineEdit* c : m_p->Campi({"txtCodice", "txtNome", "TxtDetCodiceLoro", "txtDescrizione1",
                                        "txtPrVe1", "txtPrezAcquisto", "TxtBarcode", "txtProdeliminto",
                                        "TxtIdProdotto", "txtQtaReale", "txtQta"}))
            QVERIFY2(c->text().isEmpty(), qPrintable(c->objectName() + ": " + c->text()));

        // the first key release in the code field is swallowed, the next one searches
        QTest::keyClick(Widget<QLineEdit>(&w, "txtCodice"), Qt::Key_Return);
        // The first release only clears the flag and leaves the grid empty. The second searches
        // with an empty code and lists 2 rows, as many as init put in Prodotti, not all three
        // products.
        QCOMPARE(w.risultati()->rowCount(), 0);
        QVERIFY(!m_p->f().ricerca().IgnoraKeyUpCodice());
        QTest::keyClick(Widget<QLineEdit>(&w, "txtCodice"), Qt::Key_Return);
        QCOMPARE(w.risultati()->rowCount(), 2);

        // nothing is left in the detail to count
        QTest::keyClick(Widget<QLineEdit>(&w, "TxtCopieReali"), Qt::Key_Return);
        QTest::mouseClick(Widget<QPushButton>(&w, "cmdSalva"), Qt::LeftButton);
        // With the detail emptied, neither Return in the copies field nor the save button may
        // record a count.
        QCOMPARE(InterrogaSqlite(m_p->db, "SELECT COUNT(*) FROM InventarioReale"), QList<QStringList>{{"0"}});
    }

    // A row whose product vanished before it was picked loads nothing; the
    // product state is still the one loaded before (id 1 of Prodotti, the same
    // id as the vanished one). The dialog must not open on it.
    void prodottoSparitoPrimaDelCaricamento()
    {
        FrmInventario& w = m_p->f();
        Cerca("A001");
        QCOMPARE(m_p->f().sessione().Scelta().idTarvino, 1.0);
        Widget<QLineEdit>(&w, "txtNome")->setText("Matita");
        // The name search does not finish within setText, so the row count is read only after
        // waiting for it.
        w.AttendiRicerca();
        QCOMPARE(w.risultati()->rowCount(), 1);
        // Deleted after the row is listed but before it is picked, so the grid still offers a
        // product the load can no longer find.
        EseguiSqlite(m_p->db, "DELETE FROM ProdottiC WHERE IDProdotto = 1");
        w.pannelloRicerca().SelezionaRiga(0);
        QVERIFY(Widget<QLineEdit>(&w, "TxtIdProdotto")->text().isEmpty());
        const QStringList prima = Prodotto("Prodotti", 1);

        RispondiModali modali;
        modali.suDialogo = [](QWidget* d) {
            QTimer::singleShot(0, d, [d] {
                // Should the dialog open after all, it is saved on purpose: a write to the stale
                // id 1 then shows up in the final comparison of the Prodotti row.
                if (auto* m = qobject_cast<FrmModificaDati*>(d))
                    Widget<QPushButton>(m, "cmdSalva")->click();
                else
                    d->close();
            });
        };
        QTest::mouseClick(Widget<QPushButton>(&w, "cmdModifica"), Qt::LeftButton);
        QCOMPARE(modali.visti.size(), 1);
        QCOMPARE(modali.visti[0].classe, QStringLiteral("QMessageBox"));
        QCOMPARE(modali.visti[0].testo, QStringLiteral("Prodotto non Trovato !!!"));
        QCOMPARE(Prodotto("Prodotti", 1), prima);
    }

    // The server gone by the time the dialog closes: indicator "NO" and the
    // connection message, the window still emptied and usable.
    void connessionePersaAllaChiusura()
    {
        FrmInventario& w = m_p->f();
        Cerca("A001");
        RispondiModali modali;
        modali.suDialogo = [&](QWidget* finestra) {
            // Done while the dialog is already open, so the opening succeeds and the loss is first
            // met when the main window resets itself.
            m_p->principale.connessione().Chiudi();
            m_p->parametri.Scrivi(QStringLiteral("StrConnPrincipale"), QString());
            auto* d = qobject_cast<FrmModificaDati*>(finestra);
            // The handler runs twice. The first window is the edit dialog, left through CmdEsci;
            // the second is the message box, for which the cast gives null, so it is simply
            // closed.
            QTimer::singleShot(0, finestra, [d, finestra] {
                d ? Widget<QPushButton>(d, "CmdEsci")->click() : (void)finestra->close();
            });
        };
        QTest::mouseClick(Widget<QPushButton>(&w, "cmdModifica"), Qt::LeftButton);
        QCOMPARE(modali.visti.size(), 2);
        QCOMPARE(modali.visti[1].testo, QStringLiteral("DataBase SQL non Connesso Correttamente!!"));
        QCOMPARE(Widget<QLabel>(&w, "lblTest1")->text(), QStringLiteral("NO"));
        QVERIFY(w.isEnabled());
        QVERIFY(Widget<QLineEdit>(&w, "txtDescrizione1")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), Widget<QLineEdit>(&w, "txtCodice"));
    }

    // SQLite ids go beyond a double's 53 bits: the dialog corrects the product
    // of the selected row, not the one its id would round to.
    void idOltreIlDouble()
    {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: it rounds to 9007199254740992,
        // the id of the neighbour inserted beside it.
        EseguiSqlite(m_p->db, "INSERT INTO Prodotti (IDProdotto, CodInterno, Descrizione, Barcode) VALUES "
                              "(9007199254740993, 'G993', 'Grande', '993'), (9007199254740992, 'G992', 'Vicino', '992')");
        Cerca("G993");
        QCOMPARE(m_p->f().risultati()->rowCount(), 1);
        RispondiModali modali;
        modali.suDialogo = [](QWidget* d) {
            QTimer::singleShot(0, d, [d] {
                if (!qobject_cast<FrmModificaDati*>(d)) {
                    d->close();
                    return;
                }
                d->findChild<QLineEdit*>(QStringLiteral("txtBarcodeForn"))->setText(QStringLiteral("777"));
                d->findChild<QPushButton*>(QStringLiteral("cmdSalva"))->click();
            });
        };
        QTest::mouseClick(m_p->f().findChild<QPushButton*>(QStringLiteral("cmdModifica")), Qt::LeftButton);
        QCOMPARE(modali.visti.size(), 1);
        // The 9e15 limit keeps only the two large ids. Had the id passed through a double, "777"
        // would sit on the row ending in 992 and "993" would be unchanged.
        QCOMPARE(InterrogaSqlite(m_p->db, "SELECT IDProdotto, Barcode FROM Prodotti WHERE IDProdotto > 9e15 "
                                          "ORDER BY IDProdotto"),
                 (QList<QStringList>{{"9007199254740992", "992"}, {"9007199254740993", "777"}}));
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(TstModificaFlusso)
#include "tst_modifica_flusso.moc"
