#include "core/modulo.h"
#include "core/connessione.h"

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
    if (!stringa.isEmpty()) {
        const QString cartella = m_piattaforma.CartellaProgramma();
        // The server is tried on a connection of its own first: 3 seconds for
        // the attempt, 5 at most for the wait.
        risultato = ProvaConnessione(stringa, cartella, 3, 5000);
        if (risultato && ConnPrincipale.State() != StatoConnessione::Aperta) {
            try {
                if (ConnPrincipale.State() != StatoConnessione::Chiusa)
                    ConnPrincipale.Close();
                ConnPrincipale.Open(stringa, cartella);
                risultato = ConnPrincipale.State() == StatoConnessione::Aperta;
            } catch (const Errore&) {
                risultato = false;
            }
        }
    }
    QCoreApplication::processEvents();
    return risultato;
}

bool Modulo::ConnessioneAperta(QWidget* finestra)
{
    if (ConnPrincipale.State() == StatoConnessione::Aperta)
        return true;
    // A link that broke under an open connection is reopened here, for the
    // action that is about to run.
    if (ConnPrincipale.Persa()) {
        try {
            ConnPrincipale.Riapri();
            return true;
        } catch (const Errore&) {
        }
    }
    if (finestra)
        finestra->setEnabled(true);
    MessaggioNonConnesso(finestra);
    return false;
}

void Modulo::MessaggioNonConnesso(QWidget* finestra)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Attenzione!!"),
                    QStringLiteral("DataBase SQL non Connesso Correttamente!!"), QMessageBox::Ok, finestra);
    box.exec();
}
