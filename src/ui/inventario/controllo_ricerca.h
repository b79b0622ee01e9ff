#pragma once
// The product search of the main window: what its fields' keys and changes do.
#include "ui/inventario/pannello_ricerca.h"

#include <QObject>
#include <QString>

#include <functional>

class ConnessionePrincipale;
class DigitazioneAnticipata;
class Errore;
class SegnalatoreErrori;
class SessioneConteggio;
class Suoni;
enum class GuastoTransitorio;
enum class Tabella : quint8;

/// The searches of PannelloRicerca: the code search's four passes on the main
/// connection (and the every-product list of an empty code), the description
/// search started at each change of txtNome, the reset's product 0, the
/// arrows through the results, and the load of the row the operator picks
/// into the session (SessioneConteggio::Carica, from the row's table), whose
/// listeners show it. What else the window must do about a search it is told
/// by signals: the not-found mark, the quantity's focus, a busy or lost
/// database, a scan while the database is away.
class ControlloRicerca : public QObject {
    Q_OBJECT
public:
    /// `finestra`: the window a search holds (enabled again at its end) and
    /// the parent of the "non connesso" message; `giornaleAperto`: whether the
    /// station keeps a journal, which answers a scan while the database is away.
    ControlloRicerca(PannelloRicerca& pannello, ConnessionePrincipale& principale, SessioneConteggio& sessione,
                     SegnalatoreErrori& segnalatore, Suoni& suoni, DigitazioneAnticipata& digitazione,
                     std::function<bool()> giornaleAperto, QWidget* finestra);
    ~ControlloRicerca() override;

    /// The code field emptied and the list showing product 0 alone.
    void AzzeraRicerca();
    /// The code search of Enter in txtCodice: its passes, its tone, and one
    /// match loaded.
    void RicercaCodice();
    /// A key released in txtCodice or txtNome (Enter: a key whose press came
    /// to the same field; else Qt::Key_unknown).
    void CodiceRilasciato(int tasto);
    void NomeRilasciato(int tasto);
    /// Up or Down pressed in a search field: the next or previous result.
    void Freccia(PannelloRicerca::Campo campo, int tasto);
    /// A product chosen elsewhere (what is left to count) loaded as a search
    /// would, its row alone in the list, ready to be counted; a box says so
    /// when it cannot be loaded (gone since it was listed).
    void CaricaProdotto(qint64 id, Tabella tabella, const QString& codice, const QString& descrizione);

    /// The next key release in txtCodice is not a search's (the one that
    /// closed the product edit may still come).
    bool IgnoraKeyUpCodice() const { return m_ignoraKeyUpCodice; }
    void ImpostaIgnoraKeyUpCodice(bool ignora) { m_ignoraKeyUpCodice = ignora; }

Q_SIGNALS:
    /// "Prodotto non trovato" in the description bar, or no more.
    void NonTrovato(bool nonTrovato);
    /// A picked row's load starts (the session emptied): the counted figure
    /// shows 0 until the load says otherwise.
    void CaricamentoIniziato();
    /// A product found and loaded: its quantity takes the focus.
    void AllaQuantita();
    /// A busy or lost database: `azione` says what was not done.
    void Guasto(GuastoTransitorio g, const QString& azione, const Errore& causa);
    /// The database away and a journal kept: `codice` is looked up in its copy.
    void SenzaDatabase(const QString& codice);

private:
    void CambioNome();          // the description search of txtNome's text
    void CambioTipoRicerca();   // CheckTipoRicerca: the same text, at the start or anywhere
    void CaricaRigaScelta();    // the product of the row picked in ListProdotti
    /// An unknown code: the detail and the product ids emptied, "Prodotto non
    /// trovato", the code selected for the next scan.
    void ProdottoNonTrovato();

    PannelloRicerca& m_pannello;
    ConnessionePrincipale& m_principale;
    SessioneConteggio& m_sessione;
    SegnalatoreErrori& m_segnalatore;
    Suoni& m_suoni;
    DigitazioneAnticipata& m_digitazione;
    std::function<bool()> m_giornaleAperto;
    QWidget* m_finestra;
    bool m_ignoraKeyUpCodice = false;
};
