/*
 * Builds the "Strumenti" menu and carries out two of its actions; the third is wired straight to
 * Esportazioni. Both actions open a modal box or dialog, test the connection before they use the
 * database, and refresh the progress line once they have been through it. What the rest of the
 * window must do is left to the signals: a chosen product, a list to read again, a cursor to put
 * back. An event filter on the whole application keeps the spreadsheet shortcut from being taken
 * by the focused widget.
 */
#include "ui/inventario/menu_strumenti.h"

#include "core/errore.h"
#include "core/log_salva_riga.h"
#include "core/numeri.h"
#include "core/segnalatore.h"
#include "dati/annulla.h"
#include "dati/sessione_conteggio.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "ui/inventario/esportazioni.h"
#include "ui/inventario/frm_da_contare.h"
#include "ui/inventario/riga_avanzamento.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>

namespace {

/// Ctrl+E is the menu's, also in a text field, which on X11 would take it
/// as "end of line": the field is told it does not want the key.
class PrecedenzaMenu : public QObject {
public:
    // The window is the parent, so the filter is destroyed with it and Qt then drops it from the
    // application.
    PrecedenzaMenu(QWidget* finestra, QKeySequence tasti) : QObject(finestra), m_finestra(finestra), m_tasti(tasti) {}

protected:
    // Qt offers a key as ShortcutOverride before it looks for shortcuts, and a widget that accepts
    // the event gets the key as typing. Returning true ends the delivery with the event
    // unaccepted, so the menu action fires.
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        // The filter sees the events of every object in the application. The type test makes the
        // cast valid, and the window test leaves dialogs alone, since a dialog is its own
        // window().
        if (evento->type() != QEvent::ShortcutOverride || !oggetto->isWidgetType()
            || static_cast<QWidget*>(oggetto)->window() != m_finestra)
            return false;
        const auto* tasto = static_cast<QKeyEvent*>(evento);
        // Modifiers count in the comparison: Ctrl+E matches, Ctrl+Shift+E goes on to the field.
        return QKeySequence(tasto->keyCombination()) == m_tasti;
    }

private:
    QWidget* m_finestra;
    QKeySequence m_tasti;
};

}   // namespace

// m_servizi is a copy, but of references: the services themselves must outlive this object.
MenuStrumenti::MenuStrumenti(QMainWindow& finestra, const Servizi& servizi, bool cieco)
    : QObject(&finestra), m_finestra(finestra), m_servizi(servizi), m_cieco(cieco)
{
    QMenu* menu = finestra.menuBar()->addMenu(QStringLiteral("Strumenti"));
    menu->setObjectName(QStringLiteral("mnuStrumenti"));
    mnuDaContare = menu->addAction(QStringLiteral("Da contare"));
    mnuDaContare->setObjectName(QStringLiteral("mnuDaContare"));
    mnuDaContare->setShortcut(QKeySequence(Qt::Key_F3));
    mnuAnnullaConteggio = menu->addAction(QStringLiteral("Annulla ultimo conteggio"));
    mnuAnnullaConteggio->setObjectName(QStringLiteral("mnuAnnullaConteggio"));
    mnuAnnullaConteggio->setShortcut(QKeySequence(Qt::Key_F4));
    mnuEsportaFoglio = menu->addAction(QStringLiteral("Esporta per foglio di calcolo"));
    mnuEsportaFoglio->setObjectName(QStringLiteral("mnuEsportaFoglio"));
    mnuEsportaFoglio->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    for (QAction* a : {mnuDaContare, mnuAnnullaConteggio, mnuEsportaFoglio})
        a->setShortcutContext(Qt::WindowShortcut);
    // Read back from the action, so the filter follows the shortcut set above; it has to come
    // after setShortcut.
    qApp->installEventFilter(new PrecedenzaMenu(&finestra, mnuEsportaFoglio->shortcut()));
    connect(mnuDaContare, &QAction::triggered, this, &MenuStrumenti::DaContare);
    connect(mnuAnnullaConteggio, &QAction::triggered, this, &MenuStrumenti::AnnullaUltimo);
    connect(mnuEsportaFoglio, &QAction::triggered, &servizi.esportazioni, &Esportazioni::FoglioDiCalcolo);
}

void MenuStrumenti::DaContare()
{
    ConnessionePrincipale& principale = m_servizi.principale;
    if (!ConnessioneAperta(principale, &m_finestra))
        return;
    FrmDaContare finestra(principale.connessione(), m_servizi.segnalatore, m_cieco, &m_finestra);
    // Closing the dialog without a choice still refreshes the progress line below, but emits
    // nothing.
    const bool scelto = finestra.exec() == QDialog::Accepted;
    m_servizi.avanzamento.Aggiorna();   // other stations count too
    if (scelto) {
        // A reference into the dialog, so the signal goes out before `finestra` leaves scope.
        const FrmDaContare::Scelta& s = finestra.scelta();
        Q_EMIT ProdottoScelto(s.id, s.tabella, s.codice, s.descrizione);
    }
}

void MenuStrumenti::AnnullaUltimo()
{
    // Emits on every way out: nothing to undo, a No, no connection, an error or a finished undo.
    const auto concluso = qScopeGuard([this] { Q_EMIT AnnulloConcluso(); });
    SessioneConteggio& sessione = m_servizi.sessione;
    if (!sessione.Ultimo()) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Contamerce"),
                        QStringLiteral("Nessun conteggio da annullare."), QMessageBox::Ok, &m_finestra);
        box.exec();
        return;
    }
    // A copy, because the log entry needs these values after Annulla() has run on the session.
    const UltimoConteggio u = *sessione.Ultimo();
    // The two-argument arg() fills both places in one pass, so a "%2" inside a description stays
    // as it is.
    QMessageBox domanda(QMessageBox::Question, QStringLiteral("Annulla ultimo conteggio"),
                        QStringLiteral("Annullare l'ultimo conteggio?\n\n%1: %2")
                            .arg(u.descrizione, TestoNumero(u.quantita)),
                        QMessageBox::Yes | QMessageBox::No, &m_finestra);
    domanda.setDefaultButton(QMessageBox::Yes);
    if (domanda.exec() != QMessageBox::Yes)
        return;
    // Tested only after the Yes, so a refused undo never gets as far as the connection.
    if (!ConnessioneAperta(m_servizi.principale, &m_finestra))
        return;

    EsitoAnnullo esito;
    try {
        esito = sessione.Annulla();
    } catch (const Errore& e) {
        // A failed undo is reported and leaves no log entry, and Annullato is not emitted.
        m_servizi.segnalatore.Segnala(e, 1, QStringLiteral("(Annulla ultimo conteggio)"));
        return;
    }
    if (esito.tipo == EsitoAnnullo::Sparita) {
        Attenzione(&m_finestra, QStringLiteral("La riga dell'ultimo conteggio non c'è più: nulla da annullare."));
    } else {
        // its own line, under the ids of the product it concerns
        QString descrizioneLog = u.descrizione;
        // Apostrophes are doubled for the log: "dell'olio" is written as "dell''olio".
        descrizioneLog.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The quantity goes in with its sign turned: undoing a count of 5 logs -5, next to the
        // total that the undo returned.
        m_servizi.log.Scrivi(VoceLog{QStringLiteral("Annulla"), u.chiave, descrizioneLog, u.idTarvino, u.idEliminato, u.barcode, u.codInterno, esito.totale, -u.quantita});
    }
    // Reached also when the row had gone, since the list on screen may still show it.
    Q_EMIT Annullato();
    m_servizi.avanzamento.Aggiorna();
}
