#pragma once
// A station started as the program starts (term.ini, Form_Load) on a test
// database of any of the three kinds, for the "Strumenti" tests.
#include "core/connessione.h"
#include "core/file_testo.h"
#include "core/modulo.h"
#include "inventory/frm_inventario.h"
#include "inventory/lista_modello.h"
#include "inventory/suoni.h"
#include "support/database_prova.h"
#include "support/supporto.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

#include <memory>

struct Postazione {
    PiattaformaProva piattaforma;
    Modulo modulo{piattaforma};
    std::unique_ptr<FrmInventario> finestra;
    QList<RapportoErrore> errori;
    QList<Suoni::Suono> suoni;

    /// `parametri`: further keys of term.ini, written before the start;
    /// `avvia` false leaves the start to the test.
    explicit Postazione(const QString& stringa, const QList<QPair<QString, QString>>& parametri = {},
                        bool avvia = true)
    {
        modulo.SuErrore = [this](const RapportoErrore& r) { errori << r; };
        [&] {
            QVERIFY(modulo.ScriviParametro(QStringLiteral("StrConnPrincipale"), stringa));
            for (const auto& [chiave, valore] : parametri)
                QVERIFY(modulo.ScriviParametro(chiave, valore));
        }();
        if (avvia)
            Avvia();
    }

    /// The program started again (a restart: nothing of the last run stays).
    void Avvia()
    {
        finestra.reset();
        modulo.ConnPrincipale.Close();
        finestra = std::make_unique<FrmInventario>(modulo);
        finestra->suoni()->SuSuono = [this](Suoni::Suono s) { suoni << s; };
        finestra->show();
        finestra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(finestra.get()));
        finestra->Form_Load();
        QCOMPARE(finestra->lblTest1->text(), QStringLiteral("OK"));
    }

    FrmInventario& f() { return *finestra; }
    ModelloInventario& lista() { return *f().inventario(); }

    void Scansiona(const QString& codice)
    {
        finestra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(finestra.get()));
        f().txtCodice->setFocus();
        f().txtCodice->clear();
        QTest::keyClicks(f().txtCodice, codice);
        QTest::keyClick(f().txtCodice, Qt::Key_Return);
    }

    void Quantita(const QString& testo)
    {
        f().TxtCopieReali->setFocus();
        f().TxtCopieReali->selectAll();
        QTest::keyClicks(f().TxtCopieReali, testo);
        QTest::keyClick(f().TxtCopieReali, Qt::Key_Return);
    }

    void Conta(const QString& codice, const QString& quantita)
    {
        Scansiona(codice);
        QVERIFY2(!f().TxtIdProdotto->text().isEmpty(), qPrintable(codice));
        Quantita(quantita);
    }

    /// A key pressed on the window, as the operator presses it.
    void Tasto(int tasto, Qt::KeyboardModifiers modificatori = Qt::NoModifier)
    {
        finestra->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(finestra.get()));
        QWidget* w = finestra->focusWidget() ? finestra->focusWidget() : finestra.get();
        QTest::keyClick(w, Qt::Key(tasto), modificatori);
    }

    /// The lines of LOGSalvaRiga.Dat, without their CR LF.
    QStringList RigheLog()
    {
        const QByteArray b = piattaforma.Leggi(QStringLiteral("LOGSalvaRiga.Dat"));
        if (b.isEmpty())
            return {};
        return DaCp1252(b.left(b.size() - 2)).split(QStringLiteral("\r\n"));
    }
};

inline ProdottoProva Merce(qint64 id, const QString& codice, const QString& descrizione,
                           const QVariant& barcode, const QVariant& giacenza = 10,
                           const QVariant& prezzoAcquisto = 1.25)
{
    return ProdottoProva{id, codice, descrizione, barcode, 2.5, prezzoAcquisto, giacenza};
}
