#include "ui/comune/segnalatore_finestra.h"

#include "lavori/connessione_principale.h"
#include "core/errore.h"
#include "ui/comune/frm_errore.h"
#include "core/numeri.h"
#include "core/codici_errore.h"
#include "core/rapporto_errore.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <cstdio>

const QString TestoNonConnesso = QStringLiteral("DataBase SQL non Connesso Correttamente!!");

void MessaggioNonConnesso(QWidget* finestra)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Attenzione!!"), TestoNonConnesso, QMessageBox::Ok,
                    finestra);
    box.exec();
}

void Attenzione(QWidget* finestra, const QString& testo)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"), testo, QMessageBox::Ok, finestra);
    box.exec();
}

bool ConnessioneAperta(ConnessionePrincipale& principale, QWidget* finestra)
{
    if (principale.Collegata())
        return true;
    if (finestra)
        finestra->setEnabled(true);
    MessaggioNonConnesso(finestra);
    return false;
}

void SegnalatoreFinestra::MostraErrore(const RapportoErrore& r)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // no window system: the report goes to the standard error
        std::fprintf(stderr, "Errore %s (linea %d): %s\n", qPrintable(TestoNumero(r.numero)), int(r.linea),
                     r.descrizione.toLocal8Bit().constData());
        return;
    }
    // The dialog lives only while it is shown; its owner may go away meanwhile.
    QPointer<QWidget> owner = QApplication::activeWindow();
    FrmErrore frm(m_piattaforma, owner);
    frm.Mostra(r);
    // a busy pointer set by the failing handler must not hide the dialog's button
    const bool occupato = QApplication::overrideCursor() != nullptr;
    if (occupato)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    frm.exec();
    if (occupato)
        QApplication::restoreOverrideCursor();
}

void SegnalatoreFinestra::Segnala(const Errore& e, short linea, const QString& etichetta)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SegnalatoreErrori::Segnala(e, linea, etichetta);
        return;
    }
    if (e.Tipo() == TipoErrore::ConnessionePersa) {
        // Not an irreversible error: the next action reopens the connection.
        MessaggioNonConnesso(QApplication::activeWindow());
        return;
    }
    QString form, oggetto;
    if (QWidget* w = QApplication::activeWindow())
        form = w->objectName();
    if (QWidget* w = QApplication::focusWidget())
        oggetto = w->objectName();
    MostraErrore(RapportoErrore{double(e.Numero()), linea, e.Descrizione() + etichetta, form, oggetto});
}
