#pragma once
// The main window on a small SQLite fixture, for the search and detail tests.
#include "core/connessione.h"
#include "core/modulo.h"
#include "inventory/frm_inventario.h"
#include "inventory/risultati_modello.h"
#include "support/database_prova.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <memory>

struct FinestraProva {
    PiattaformaProva piattaforma;
    std::unique_ptr<DatabaseProva> dati;
    Modulo modulo{piattaforma};
    std::unique_ptr<FrmInventario> finestra;
    QList<RapportoErrore> errori;

    /// Builds the database, opens the main connection on it (unless `aperta`
    /// is false) and shows the window with the search panel reset.
    explicit FinestraProva(const QList<ProdottoProva>& prodotti,
                           const QList<ProdottoProva>& eliminati = {},
                           const QList<ContatoProva>& contati = {}, bool aperta = true)
    {
        // on the database of the current data row (MotoriProva), SQLite otherwise
        dati = std::make_unique<DatabaseProva>(aperta ? MotoreDellaRiga() : Motore::Sqlite,
                                               piattaforma.CartellaProgramma());
        dati->Riempi(prodotti, eliminati, contati);
        modulo.SuErrore = [this](const RapportoErrore& r) { errori << r; };
        if (aperta)
            modulo.ConnPrincipale.Open(dati->Stringa(), piattaforma.CartellaProgramma());
        finestra = std::make_unique<FrmInventario>(modulo);
        finestra->show();
        finestra->activateWindow();
        if (!QTest::qWaitForWindowActive(finestra.get()))
            qWarning("window not active");
        if (aperta)
            finestra->AzzeraRicerca();
    }

    FrmInventario& f() { return *finestra; }

    /// Types a code and presses Enter in the code field.
    void Codice(const QString& testo)
    {
        f().txtCodice->setFocus();
        f().txtCodice->clear();
        QTest::keyClicks(f().txtCodice, testo);
        QTest::keyClick(f().txtCodice, Qt::Key_Return);
    }

    QStringList Righe()
    {
        QStringList r;
        for (int i = 0; i < f().risultati()->rowCount(); ++i)
            r << f().risultati()->data(f().risultati()->index(i, 0)).toString();
        return r;
    }

    int AltezzaPannello() { return FrmInventario::GeometriaTwips(f().Frame3).height(); }
    int AltezzaLista() { return FrmInventario::GeometriaTwips(f().ListProdotti).height(); }
};

inline ProdottoProva Prodotto(qint64 id, const QString& codice, const QString& descrizione,
                              const QVariant& barcode = {}, const QVariant& giacenza = 5,
                              const QVariant& prezzoPubblico = 2.5,
                              const QVariant& prezzoAcquisto = 1.25)
{
    return ProdottoProva{id, codice, descrizione, barcode, prezzoPubblico, prezzoAcquisto, giacenza};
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
