#include "ui/configurazione/form_configurazione.h"
#include "ui/inventario/frm_inventario.h"
#include "support/piattaforma_prova.h"
#include "support/servizi_prova.h"
#include "support/supporto.h"
#include "core/rapporto_errore.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// From the main window's menu, as an operator would: type a connection string,
// test and save it, leave; the next start connects with it.
class TstConfFtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dalMenu();
};

void TstConfFtp::dalMenu()
{
    PiattaformaProva piattaforma;
    CreaDatabaseProva(piattaforma.Percorso("negozio.db"), {});
    QList<RapportoErrore> errori;
    ServiziProva servizi(piattaforma, [&](const RapportoErrore& r) { errori << r; });
    QVERIFY(servizi.parametri.Scrivi("IndirizziRicercaServer", "127.0.0.1"));
    FrmInventario finestra(servizi.servizi());
    finestra.show();

    const QString stringa = QStringLiteral("Provider=SQLite;Data Source=negozio.db");
    bool modale = false;
    bool proprietario = false;
    RispondiModali modali;
    // The dialog is driven from its own event loop once its loading is over
    // (the loading runs its own loop, which must not be held up from inside).
    QTimer guida;
    guida.setInterval(20);
    modali.suDialogo = [&](QWidget* w) {
        auto* d = qobject_cast<FormConfigurazione*>(w);
        if (!d) {
            w->close();
            return;
        }
        modale = d->isModal();
        proprietario = d->parentWidget() == &finestra;
        QObject::connect(&guida, &QTimer::timeout, d, [&, d] {
            if (!d->Caricato())
                return;
            guida.stop();
            Widget<QPlainTextEdit>(d, "txtStringa")->selectAll();
            QTest::keyClicks(Widget<QPlainTextEdit>(d, "txtStringa"), stringa);
            QTest::mouseClick(Widget<QPushButton>(d, "cmdDBSalva"), Qt::LeftButton);
            finestra.setEnabled(false);
            d->reject();   // closed without CmdEsci: FormConfigurazione::Apri enables the window
        });
        guida.start();
    };
    Widget<QAction>(&finestra, "ConfFTP")->trigger();

    QVERIFY(modale && proprietario);
    QVERIFY(finestra.isEnabled());
    QCOMPARE(modali.visti.size(), 2);
    QCOMPARE(modali.visti[1].titolo, QStringLiteral("Database OK"));
    QVERIFY(errori.isEmpty());

    ServiziProva riavvio(piattaforma, [&](const RapportoErrore& r) { errori << r; });
    QVERIFY(riavvio.principale.Apri());
    QCOMPARE(riavvio.principale.StringaConnessione, stringa);
}

QTEST_MAIN(TstConfFtp)
#include "tst_conf_ftp.moc"
