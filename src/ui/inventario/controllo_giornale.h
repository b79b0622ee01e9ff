#pragma once
// Counting through an outage, in the window: the waiting counts shown, the
// ones the operator must look at, and the question when closing with counts
// still waiting.
#include <QObject>
#include <QString>
#include <QVector>

#include "dati/prodotto.h"
#include "dati/righe_inventario.h"
#include "lavori/ripresa_giornale.h"

class QAction;
class QLabel;
class QMenu;
class QWidget;
class SessioneConteggio;

/// The window's side of the station's journal (RipresaGiornale): the "IN
/// ATTESA n" label, the "Conteggi da verificare..." menu entry and its dialog,
/// the close question, and the product the detail shows from the journal's
/// copy while the database is away.
class ControlloGiornale : public QObject {
    Q_OBJECT
public:
    /// A product the session loads for a count is kept for the scans made
    /// while the database is away. The label goes on `area`, the menu entry at the end of `strumenti`; the
    /// boxes are `finestra`'s.
    ControlloGiornale(Piattaforma& piattaforma, Parametri& parametri, ConnessionePrincipale& principale,
                      LogSalvaRiga& log, SegnalatoreErrori& segnalatore, SessioneConteggio& sessione,
                      LavoriDellaFinestra lavori, QWidget* finestra, QWidget* area, QMenu* strumenti);

    RipresaGiornale& ripresa() { return m_ripresa; }
    /// The station's journal; null with GiornaleConteggi=0 in term.ini.
    GiornaleConteggi* giornale() const { return m_ripresa.giornale(); }

    /// Opens the journal of term.ini and shows what it holds (before the
    /// connection: the counts of the last run show even with the database away).
    void Apri();
    /// The connection was tested: the counts of another database wait, the
    /// ones of this one go.
    void ConnessioneProvata();
    /// The waiting lines and the label from the journal.
    void MostraInAttesa();
    /// The count goes to the journal (RipresaGiornale::Accoda), shown waiting;
    /// false when the journal could not take it (reported).
    bool Accoda(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima);
    /// A count whose save cannot be told stored or not goes to the operator,
    /// shown at once (RipresaGiornale::AccodaDaVerificare). Throws Errore.
    void AccodaDaVerificare(const Conteggio& c, const LetturaPrima& prima, const QString& motivo, double totaleOra);

    /// The database away: a scan of `codice` finds the product in the
    /// journal's copy, or takes the code to be looked up later; the detail
    /// gets it by ProdottoSenzaDatabase, ready for the quantity. False when
    /// the journal could not be read (reported).
    bool CercaSenzaDatabase(const QString& codice);
    /// The code no product was known for that the session holds ("" none).
    const QString& CodiceDaVerificare() const { return m_codiceDaVerificare; }

    /// The counts the operator must look at: apply each to a product, or discard it.
    void DaVerificare_Click();
    /// True when the window may close: with counts waiting, the operator says so.
    bool ChiusuraConsentita();

Q_SIGNALS:
    /// The lines of the waiting and "da verificare" counts for the counted list.
    void RigheInAttesa(const QVector<RigaInAttesa>& righe);
    /// A count went to the journal: its line is the list's last.
    void ConteggioAccodato();
    /// The product a scan found without the database, for the session.
    void ProdottoSenzaDatabase(const ProdottoCaricato& p);

private:
    QWidget* m_finestra;
    Piattaforma& m_piattaforma;
    SegnalatoreErrori& m_segnalatore;
    RipresaGiornale m_ripresa;
    QLabel* lblInAttesa = nullptr;   // "IN ATTESA n"
    QAction* mnuDaVerificare = nullptr;
    void ProdottoCambiato();
    SessioneConteggio& m_sessione;
    bool m_dalGiornale = false;     // the session gets the journal's copy of a product
    QString m_codiceDaVerificare;   // the session holds a code no product was known for
};
