#include "ui/comune/modulo.h"
#include "core/piattaforma.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "lavori/prova_connessione.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

bool Modulo::ApriConnessione()
{
    bool risultato = false;
    try {
        StringaConnessione = LeggiParametro(QStringLiteral("StrConnPrincipale"));
    } catch (const Errore&) {
        StringaConnessione.clear();   // an unreadable parameter file: not connected
    }
    const QString stringa = StringaConnessione.trimmed();
    const QString cartella = m_piattaforma.CartellaProgramma();
    // Another database configured meanwhile: the main connection leaves the
    // one it holds, so that the station never works on two at once.
    if (!stringa.isEmpty() && (ConnPrincipale.Aperta() || ConnPrincipale.Persa())
        && (ConnPrincipale.StringaAperta() != stringa || ConnPrincipale.CartellaAperta() != cartella))
        ConnPrincipale.Chiudi();
    if (!stringa.isEmpty()) {
        // The server is tried on a connection of its own: 3 seconds for the
        // attempt, 5 at most for the wait. An open main connection is left as
        // it is; a closed one becomes the tested one, so that the start logs
        // in once.
        if (ConnPrincipale.Aperta()) {
            risultato = ProvaConnessione(stringa, cartella, 3, 5000);
        } else {
            risultato = ApriProvando(ConnPrincipale, stringa, cartella, 3, 5000);
            // A station started while the server was down: the next action
            // opens it, as after a link lost during the session.
            if (!risultato && !ConnPrincipale.Persa())
                ConnPrincipale.DaAprire(stringa, cartella);
        }
    }
    QCoreApplication::processEvents();
    return risultato;
}

const QString Modulo::TestoNonConnesso = QStringLiteral("DataBase SQL non Connesso Correttamente!!");

bool Modulo::Collegata()
{
    if (ConnPrincipale.Aperta())
        return true;
    // A link that broke under an open connection (or never opened at start)
    // is opened here, for the action that is about to run.
    if (ConnPrincipale.Persa()) {
        try {
            ConnPrincipale.Riapri();
            return true;
        } catch (const Errore&) {
        }
    }
    return false;
}

bool Modulo::ConnessioneAperta(QWidget* finestra)
{
    if (Collegata())
        return true;
    if (finestra)
        finestra->setEnabled(true);
    MessaggioNonConnesso(finestra);
    return false;
}

void Modulo::MessaggioNonConnesso(QWidget* finestra)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Attenzione!!"), TestoNonConnesso, QMessageBox::Ok,
                    finestra);
    box.exec();
}
