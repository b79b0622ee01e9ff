#pragma once
#include <QObject>
#include <QString>
#include <memory>

class Connessione;
class Parametri;
class Piattaforma;

/// The station's main connection: the one the window's actions run on, to the
/// database of term.ini's StrConnPrincipale. It tells when its link is found
/// broken or is back (CambioStato: the state indicator).
class ConnessionePrincipale : public QObject {
    Q_OBJECT
public:
    ConnessionePrincipale(Piattaforma& piattaforma, Parametri& parametri);
    ~ConnessionePrincipale() override;

    Connessione& connessione() { return *m_connessione; }
    const Connessione& connessione() const { return *m_connessione; }
    /// StrConnPrincipale as Apri last read it, or as the configuration saved it.
    QString StringaConnessione;

    /// Tests the stored server on a separate connection (5 seconds at most) and
    /// opens the connection when it answered and it is not open yet. An open
    /// connection on another database than the stored one is closed first.
    bool Apri();
    /// True when the connection is open, or could be opened again for the
    /// action about to run.
    bool Collegata();

Q_SIGNALS:
    /// False when a broken link is noticed, true when it is open again.
    void CambioStato(bool aperta);

private:
    std::unique_ptr<Connessione> m_connessione;
    Piattaforma& m_piattaforma;
    Parametri& m_parametri;
};
