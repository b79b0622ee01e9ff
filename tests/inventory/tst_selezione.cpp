// Picking a counted line, deleting it, and the check-all buttons, through the
// real window.
#include "core/connessione.h"
#include "core/tabelle.h"
#include "support/finestra_prova.h"

#include <QStyleOptionViewItem>

namespace {

// The single catalogue product; its barcode 8000000000011 is what later tests pass to Conta() when
// they need a save.
QList<ProdottoProva> Prodotti()
{
    return {Articolo(1, QStringLiteral("A1"), QStringLiteral("Acqua naturale"), QStringLiteral("8000000000011"))};
}

// Barcode and code both take the sum of the two ids. With one id at zero the sum is the other id,
// so ids 0 and 100 give BC100 and COD100. Only the real stock varies between lines; prices and
// statistical stock stay fixed, which keeps the expected totals easy to work out.
ContatoProva Contato(const QString& descrizione, qint64 idTarvino, qint64 idEliminato, double reale)
{
    ContatoProva c;
    c.descrizione = descrizione;
    c.barcode = QStringLiteral("BC%1").arg(idTarvino + idEliminato);
    c.prezzoPubblico = 12.5;
    c.prezzoAcquisto = 1.25;
    c.giacenzaStatistica = 7;
    c.giacenzaReale = reale;
    c.idTarvino = idTarvino;
    c.idEliminato = idEliminato;
    c.codice = QStringLiteral("COD%1").arg(idTarvino + idEliminato);
    return c;
}

// One line carries only idTarvino and the other only idEliminato, so picking them leads to
// different Tabella values. The doubled apostrophe is expected to read as "L'albero" in the detail
// field and in the log.
QList<ContatoProva> DueRighe()
{
    return {Contato(QStringLiteral("Prima riga"), 5, 0, 2), Contato(QStringLiteral("L''albero"), 0, 100, 3)};
}

// A failing QCOMPARE returns from this helper only: the test is marked as failed, but the caller
// goes on with its next statement.
void VerificaBox(const BoxVisto& v, const QString& titolo, const QString& testo, QMessageBox::Icon icona,
                 QMessageBox::StandardButtons pulsanti)
{
    QCOMPARE(v.titolo, titolo);
    QCOMPARE(v.testo, testo);
    QCOMPARE(v.icona, icona);
    QCOMPARE(v.pulsanti, pulsanti);
}

}   // namespace

// Qt Test runs a slot once for each row added by its _data partner, or once if it has none. Every
// test builds its own FinestraProva, so no test relies on what another left in a window.
class TestSelezione : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sceltaRiempieIlDettaglio_data();
    void sceltaRiempieIlDettaglio();
    void eliminaConSi_data();
    void eliminaConSi();
    void eliminaConNo();
    void eliminaSenzaScelta_data();
    void eliminaSenzaScelta();
    void eliminaConnessioneChiusa();
    void spunte_data();
    void spunte();
};

void TestSelezione::sceltaRiempieIlDettaglio_data() { MotoriProva(); }
void TestSelezione::sceltaRiempieIlDettaglio()
{
    FinestraProva b(Prodotti(), {}, DueRighe());
    // Typed before the pick, so the check further down can tell whether picking a line overwrites
    // it.
    b.Widget<QLineEdit>("TxtCopieReali")->setText(QStringLiteral("4"));
    b.Widget<QLineEdit>("txtNome")->setFocus();
    b.ScegliRiga(1);

    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QStringLiteral("L'albero"));
    QCOMPARE(b.Widget<QLineEdit>("txtQtaReale")->text(), QStringLiteral("3"));
    QCOMPARE(b.Widget<QLineEdit>("txtQta")->text(), QStringLiteral("7"));
    QCOMPARE(b.Widget<QLineEdit>("txtPrVe1")->text(), QStringLiteral("12,5"));
    QCOMPARE(b.Widget<QLineEdit>("TxtDetCodiceLoro")->text(), QStringLiteral("COD100"));
    QCOMPARE(b.Widget<QLineEdit>("TxtBarcode")->text(), QStringLiteral("BC100"));
    QCOMPARE(b.Widget<QLineEdit>("TxtIdProdotto")->text(), QStringLiteral("0"));
    QCOMPARE(b.Widget<QLineEdit>("txtProdeliminto")->text(), QStringLiteral("100"));
    // Ids follow the order of DueRighe() starting from 1, so list row 1 has id 2 and row 0 has id
    // 1.
    QCOMPARE(b.Widget<QLineEdit>("TxtIdInvReale")->text(), QStringLiteral("2"));
    QCOMPARE(b.Widget<QLineEdit>("txtPrezAcquisto")->text(), QStringLiteral("1,25"));
    QVERIFY(b.f().sessione().Scelta().tabella == Tabella::ProdottiC);
    QCOMPARE(b.f().sessione().Scelta().idTarvino, 0.0);
    QCOMPARE(b.f().sessione().Scelta().idEliminato, 100.0);
    // neither the quantity nor the focus move
    QCOMPARE(b.Widget<QLineEdit>("TxtCopieReali")->text(), QStringLiteral("4"));

    // Going from the second line to the first must replace both ids: the 100 of the earlier pick
    // has to fall back to 0 while idTarvino becomes 5.
    b.ScegliRiga(0);
    QVERIFY(b.f().sessione().Scelta().tabella == Tabella::Prodotti);
    QCOMPARE(b.f().sessione().Scelta().idTarvino, 5.0);
    QCOMPARE(b.f().sessione().Scelta().idEliminato, 0.0);
    QCOMPARE(b.Widget<QLineEdit>("TxtIdInvReale")->text(), QStringLiteral("1"));
    QVERIFY(b.errori.isEmpty());
}

void TestSelezione::eliminaConSi_data() { MotoriProva(); }
void TestSelezione::eliminaConSi()
{
    FinestraProva b(Prodotti(), {}, DueRighe());
    // The expected figures fit statistical stock at purchase price, real stock at purchase price,
    // and their difference: (7+7)*1.25 = 17.5, (2+3)*1.25 = 6.25, 17.5-6.25 = 11.25. Without the
    // second line they become 8.75, 2.5 and 6.25.
    QCOMPARE(b.Totali(), QStringLiteral("17,5|6,25|11,25"));
    b.ScegliRiga(1);
    // Must exist before the click, because a modal box holds up mouseClick() until it is answered.
    RispondiModali r({QMessageBox::Yes});
    QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);

    // Stops the test here if no box appeared, so visti[0] is never read from an empty list.
    QCOMPARE(r.visti.size(), 1);
    VerificaBox(r.visti[0], QStringLiteral("Elimina Riga selezionata"),
                QStringLiteral("La riga selezionata verrà eliminata dall' inventario,Sicuro di Continuare?"),
                QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(b.Tabella(), (QList<QStringList>{{"1", "Prima riga", "2", "5", "0"}}));
    // The log is empty when nothing has been deleted, as eliminaConNo checks, yet one deletion
    // leaves two entries; the deleted line is the second.
    QCOMPARE(b.RigheLog().size(), 2);
    QCOMPARE(b.RigheLog().at(1),
             RigaLog("Elimina", "2", "L'albero", "0", "100", "BC100", "COD100", "3", "0"));
    QCOMPARE(b.lista().rowCount(), 1);
    QCOMPARE(b.Totali(), QStringLiteral("8,75|2,5|6,25"));
    // The detail fields must empty, so that id 2 does not linger after its line is gone.
    QCOMPARE(b.Widget<QLineEdit>("TxtIdInvReale")->text(), QString());
    QCOMPARE(b.Widget<QLineEdit>("txtDescrizione1")->text(), QString());
    QCOMPARE(b.Widget<QLabel>("lblTest1")->text(), QStringLiteral("OK"));
    QVERIFY(b.f().isEnabled());
    QVERIFY(b.errori.isEmpty());
}

// Answering No must leave table, log and list untouched, and also keep the line picked: its id 1
// stays in the detail.
void TestSelezione::eliminaConNo()
{
    FinestraProva b(Prodotti(), {}, DueRighe());
    const auto prima = b.Tabella();
    b.ScegliRiga(0);
    RispondiModali r({QMessageBox::No});
    QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    QCOMPARE(r.visti.size(), 1);
    QCOMPARE(b.Tabella(), prima);
    QVERIFY(b.RigheLog().isEmpty());
    QCOMPARE(b.lista().rowCount(), 2);
    QCOMPARE(b.Widget<QLineEdit>("TxtIdInvReale")->text(), QStringLiteral("1"));
    QVERIFY(b.f().isEnabled());
}

void TestSelezione::eliminaSenzaScelta_data()
{
    QTest::addColumn<bool>("dopoSalvataggio");
    QTest::newRow("at start") << false;
    QTest::newRow("after a save") << true;
}

void TestSelezione::eliminaSenzaScelta()
{
    QFETCH(bool, dopoSalvataggio);
    FinestraProva b(Prodotti(), {}, DueRighe());
    if (dopoSalvataggio) {
        // A line is picked first so that the save has a choice to drop; the click on delete must
        // then behave as if nothing had been picked.
        b.ScegliRiga(0);
        b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    }
    // Taken after the optional save, since Conta() adds a line and an earlier copy would differ
    // for that reason alone.
    const auto prima = b.Tabella();
    RispondiModali r;
    QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    QCOMPARE(r.visti.size(), 1);
    VerificaBox(r.visti[0], QStringLiteral("Contamerce"), QStringLiteral("Selezionionare la riga da eliminare"),
                QMessageBox::NoIcon, QMessageBox::Ok);
    QCOMPARE(b.Tabella(), prima);
    QVERIFY(b.f().isEnabled());
}

void TestSelezione::eliminaConnessioneChiusa()
{
    FinestraProva b(Prodotti(), {}, DueRighe());
    b.ScegliRiga(0);
    // Closed only after the pick, so the missing connection is the one obstacle. The single box
    // expected is the error, which means the confirmation question must not come up first.
    b.principale.connessione().Chiudi();
    RispondiModali r;
    QTest::mouseClick(b.Widget<QPushButton>("CmdElimina"), Qt::LeftButton);
    QCOMPARE(r.visti.size(), 1);
    VerificaBox(r.visti[0], QStringLiteral("Attenzione!!"), QStringLiteral("DataBase SQL non Connesso Correttamente!!"),
                QMessageBox::Critical, QMessageBox::Ok);
    QCOMPARE(b.Tabella().size(), 2);
    QVERIFY(b.RigheLog().isEmpty());
    QVERIFY(b.f().isEnabled());
}

void TestSelezione::spunte_data() { MotoriProva(); }
void TestSelezione::spunte()
{
    FinestraProva b(Prodotti(), {}, DueRighe());
    // Counts the checked lines through the model's check state in column 0; each true comparison
    // adds 1.
    auto spuntate = [&] {
        int n = 0;
        for (int i = 0; i < b.lista().rowCount(); ++i)
            n += b.lista().index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return n;
    };
    {
        RispondiModali r;
        QTest::mouseClick(b.Widget<QPushButton>("cmdSelezionaTutto"), Qt::LeftButton);
        QCOMPARE(r.visti.size(), 1);
        VerificaBox(r.visti[0], QStringLiteral("Contamerce"), QStringLiteral("Operazione Completata"),
                    QMessageBox::NoIcon, QMessageBox::Ok);
    }
    QCOMPARE(spuntate(), 2);
    {
        RispondiModali r;
        QTest::mouseClick(b.Widget<QPushButton>("cmdDeselezionaTutto"), Qt::LeftButton);
        // No box is expected here, unlike after checking all. The wait runs the event loop, giving
        // a late box time to show up before the count is taken as zero.
        QTest::qWait(50);
        QCOMPARE(r.visti.size(), 0);
    }
    QCOMPARE(spuntate(), 0);

    // the operator's click on a line's box checks that line only
    VistaConteggi* vista = b.Widget<VistaConteggi>("lvwProdotti");
    // The click needs a point inside the check box, so the style is asked where it draws one
    // within the item's rectangle. Without HasCheckIndicator the style reserves no room for it.
    // The rectangle is in viewport coordinates, hence the click goes to the viewport and not to
    // the view itself.
    QStyleOptionViewItem opzioni;
    opzioni.initFrom(vista->viewport());
    opzioni.rect = vista->visualRect(b.f().pannelloLista().IndiceLista(1, 0));
    opzioni.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect casella = vista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opzioni, vista);
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, casella.center());
    QCOMPARE(spuntate(), 1);
    QVERIFY(b.lista().Spuntata(1));

    // the next reload (here after a save) clears every check mark
    {
        // Everything is checked again so that the zero after the reload proves the marks were
        // cleared.
        RispondiModali r;
        QTest::mouseClick(b.Widget<QPushButton>("cmdSelezionaTutto"), Qt::LeftButton);
    }
    QCOMPARE(spuntate(), 2);
    b.Conta(QStringLiteral("8000000000011"), QStringLiteral("1"));
    // Two starting lines plus the one just counted; the new line must come up unchecked too.
    QCOMPARE(b.lista().rowCount(), 3);
    QCOMPARE(spuntate(), 0);
    QVERIFY(b.f().isEnabled());
}

// Supplies main() with the application object that widgets need. The moc include follows because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSelezione)
#include "tst_selezione.moc"
