#pragma once
#include "core/tabelle.h"

#include <QObject>

class ConnessionePrincipale;
class Esportazioni;
class LogSalvaRiga;
class QAction;
class QMainWindow;
class RigaAvanzamento;
class SegnalatoreErrori;
class SessioneConteggio;

/// The "Strumenti" menu of the main window: what is left to count (F3), the
/// undo of the last count (F4) and the spreadsheet file (Ctrl+E, Esportazioni).
/// Its keys are the window's, also while a text field has the focus.
class MenuStrumenti : public QObject {
    Q_OBJECT
public:
    struct Servizi {
        ConnessionePrincipale& principale;
        SegnalatoreErrori& segnalatore;
        SessioneConteggio& sessione;
        LogSalvaRiga& log;
        RigaAvanzamento& avanzamento;
        Esportazioni& esportazioni;
    };
    /// `cieco`: the list of what is left to count shows no book stock.
    MenuStrumenti(QMainWindow& finestra, const Servizi& servizi, bool cieco);

    /// "Da contare": the products not counted yet; one chosen goes to ProdottoScelto.
    void DaContare();
    /// "Annulla ultimo conteggio": the session's last save taken back, once
    /// asked, and its own line in LOGSalvaRiga.Dat.
    void AnnullaUltimo();

Q_SIGNALS:
    void ProdottoScelto(qint64 id, Tabella tabella, const QString& codice, const QString& descrizione);
    /// The last count was taken back, or its row had gone: the list is to be read again.
    void Annullato();
    /// The undo's boxes are closed, whatever was done: the cursor goes back to the code.
    void AnnulloConcluso();

private:
    QMainWindow& m_finestra;
    Servizi m_servizi;
    const bool m_cieco;
    QAction* mnuDaContare = nullptr;
    QAction* mnuAnnullaConteggio = nullptr;
    QAction* mnuEsportaFoglio = nullptr;
};
