#include "lavori/connessione_principale.h"

#include "core/connessione.h"
#include "core/errore.h"
#include "core/parametri.h"
#include "core/piattaforma.h"
#include "lavori/prova_connessione.h"

#include <QCoreApplication>

ConnessionePrincipale::ConnessionePrincipale(Piattaforma& piattaforma, Parametri& parametri)
    : m_connessione(std::make_unique<Connessione>()), m_piattaforma(piattaforma), m_parametri(parametri)
{
    m_connessione->SuCambioStato = [this](bool aperta) { Q_EMIT CambioStato(aperta); };
}

ConnessionePrincipale::~ConnessionePrincipale() = default;

bool ConnessionePrincipale::Apri()
{
    Connessione& conn = *m_connessione;
    bool risultato = false;
    try {
        StringaConnessione = m_parametri.Leggi(QStringLiteral("StrConnPrincipale"));
    } catch (const Errore&) {
        StringaConnessione.clear();   // an unreadable parameter file: not connected
    }
    const QString stringa = StringaConnessione.trimmed();
    const QString cartella = m_piattaforma.CartellaProgramma();
    // Another database configured meanwhile: the main connection leaves the
    // one it holds, so that the station never works on two at once.
    if (!stringa.isEmpty() && (conn.Aperta() || conn.Persa())
        && (conn.StringaAperta() != stringa || conn.CartellaAperta() != cartella))
        conn.Chiudi();
    if (!stringa.isEmpty()) {
        // The server is tried on a connection of its own: 3 seconds for the
        // attempt, 5 at most for the wait. An open main connection is left as
        // it is; a closed one becomes the tested one, so that the start logs
        // in once.
        if (conn.Aperta()) {
            risultato = ProvaConnessione(stringa, cartella, 3, 5000);
        } else {
            risultato = ApriProvando(conn, stringa, cartella, 3, 5000);
            // A station started while the server was down: the next action
            // opens it, as after a link lost during the session.
            if (!risultato && !conn.Persa())
                conn.DaAprire(stringa, cartella);
        }
    }
    QCoreApplication::processEvents();
    return risultato;
}

bool ConnessionePrincipale::Collegata()
{
    Connessione& conn = *m_connessione;
    if (conn.Aperta())
        return true;
    // A link that broke under an open connection (or never opened at start)
    // is opened here, for the action that is about to run.
    if (conn.Persa()) {
        try {
            conn.Riapri();
            return true;
        } catch (const Errore&) {
        }
    }
    return false;
}
