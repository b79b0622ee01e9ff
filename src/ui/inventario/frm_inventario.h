#pragma once
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>

#include "ui/comune/servizi.h"

#include "ui/inventario/controllo_ricerca.h"
#include "ui/inventario/digitazione_anticipata.h"
#include "ui/inventario/pannello_ricerca.h"
#include "ui/inventario/pannello_salvataggio.h"

#include <functional>
#include <memory>
#include <deque>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class PannelloDettaglio;
class IndicatoreCollegamento;
class PannelloLista;
class Errore;
class MenuStrumenti;
class Esportazioni;
class ModelloRisultati;
class ModelloInventario;
class ControlloLista;
class RigaAvanzamento;
class QTimer;
class Suoni;
class VistaConteggi;
struct Conteggio;
struct EsitoConteggio;
struct ProdottoCaricato;
class SessioneConteggio;
class ControlloGiornale;
class GiornaleConteggi;
class QCloseEvent;
enum class GuastoTransitorio;
enum class Tabella : quint8;

/// The main window, "Controllo Magazzino": the layout, the menus and the
/// handlers over its panels (PannelloRicerca, PannelloDettaglio,
/// PannelloSalvataggio, PannelloLista, IndicatoreCollegamento, RigaAvanzamento, which own the
/// controls; MenuStrumenti, Esportazioni; ControlloLista, which reads and
/// refreshes the counted list) and its counting session
/// (SessioneConteggio: the loaded product, the pick, the last save). The
/// searches are ControlloRicerca's (controllo_ricerca.h), the window wires
/// them to the detail. The handlers, split by behaviour:
///   frm_inventario.cpp  layout, menus, Form_Load, function keys, event routing
///   modifica.cpp        the product edit dialog's flow
///   strumenti.cpp       what the "Strumenti" menu (MenuStrumenti) is wired to,
///                       blind count, the tones, the status and filter bars
/// Counting through an outage is ControlloGiornale's (controllo_giornale.cpp:
/// the waiting lines, "da verificare", the close question) over
/// RipresaGiornale (src/lavori: the journal and the application of its counts).
class FrmInventario : public QMainWindow, private CodaConteggi {
    Q_OBJECT
public:
    explicit FrmInventario(const Servizi& servizi, QWidget* parent = nullptr);
    ~FrmInventario() override;

    Piattaforma& piattaforma() { return m_piattaforma; }
    IndicatoreCollegamento& indicatore() { return *m_indicatore; }
    ConnessionePrincipale& principale() { return m_principale; }
    /// The count on the main connection: the loaded product, the pick, the last save.
    SessioneConteggio& sessione() { return *m_sessione; }

    // --- start and keys -----------------------------------------------------
    void Form_Load();
    /// The main connection tested and opened (ConnessionePrincipale::Apri)
    /// and the indicator; when it is now on another database than the list
    /// was read from (a new connection was saved), the whole window moves to
    /// it, or empties when it is closed.
    bool ProvaCollegamento();

    // --- search panel -------------------------------------------------------
    /// The searches (ControlloRicerca) and their panel.
    ControlloRicerca& ricerca() { return *m_ricerca; }
    PannelloRicerca& pannelloRicerca() { return *m_pannelloRicerca; }
    ModelloRisultati* risultati() const { return m_pannelloRicerca->risultati(); }
    /// Waits until the last description search started has filled the list.
    void AttendiRicerca() { m_pannelloRicerca->AttendiRicerca(); }

    // --- product detail -----------------------------------------------------
    /// The fields of the session's product (PannelloDettaglio).
    PannelloDettaglio& dettaglio() { return *m_dettaglio; }
    /// Line `riga` of the counted list picked: the session loads it as the list shows it.
    void CaricaRigaLista(int riga);

    // --- counted list (ControlloLista over PannelloLista) ------------------------
    /// The list emptied with the detail, then read again.
    void CaricaDati();
    ControlloLista& controlloLista() { return *m_controlloLista; }
    PannelloLista& pannelloLista() { return *m_lista; }
    ModelloInventario* inventario() const;

    // --- saving ---------------------------------------------------------------
    /// The quantity and its save (TxtCopieReali, cmdSalva), with the warnings.
    PannelloSalvataggio& salvataggio() { return *m_salvataggio; }

    // --- exports, product edit, configuration ---------------------------------
    /// The listing and the spreadsheet file.
    Esportazioni& esportazioni() { return *m_esportazioni; }
    void cmdModifica_Click();

    // --- "Strumenti" menu (strumenti.cpp) ------------------------------------
    /// lblAvanzamento: "Contati N di M prodotti (V € di W €)".
    RigaAvanzamento& avanzamento() { return *m_rigaAvanzamento; }
    /// ConteggioCieco=1 in term.ini: the book stock is not shown.
    bool ConteggioCieco() const { return m_cieco; }
    Suoni* suoni() const { return m_suoni; }


    // --- counting through an outage (ControlloGiornale) --------------------
    ControlloGiornale& controlloGiornale() { return *m_controlloGiornale; }
    /// The station's journal; null with GiornaleConteggi=0 in term.ini (a
    /// count that cannot reach the database is refused, as before it).
    GiornaleConteggi* giornale() const;

    // --- type-ahead (DigitazioneAnticipata) ---------------------------------
    /// Held for the length of a save, a search or a reload: the keys that
    /// arrive meanwhile wait for it.
    class Lavoro : public DigitazioneAnticipata::Lavoro {
    public:
        explicit Lavoro(FrmInventario& f) : DigitazioneAnticipata::Lavoro(*f.m_digitazione) {}
    };
    bool LavoroInCorso() const { return m_digitazione->InCorso(); }
    /// Keys waiting for the work to end (or for their turn).
    int TastiInAttesa() const { return m_digitazione->InAttesa(); }
    /// Drops the keys waiting (DigitazioneAnticipata::Scarta).
    void ScartaTastiInAttesa() { m_digitazione->Scarta(); }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    /// With counts waiting, asks first: they are applied at the next start.
    void closeEvent(QCloseEvent* evento) override;

private:
    // --- controls (objectName() is the same name; tests find them by it) -------
    IndicatoreCollegamento* m_indicatore = nullptr;   // lblTest1
    QLabel* Label10 = nullptr;
    PannelloRicerca* m_pannelloRicerca = nullptr;   // Frame3: txtCodice, txtNome, ListProdotti
    PannelloLista* m_lista = nullptr;               // lvwProdotti, its buttons and the totals
    PannelloDettaglio* m_dettaglio = nullptr;       // TxtBarcode ... txtProdeliminto, TxtIdInvReale
    PannelloSalvataggio* m_salvataggio = nullptr;   // TxtCopieReali, cmdSalva
    QPushButton* cmdModifica = nullptr;
    QPushButton* CmdElimina = nullptr;
    QAction* mnuEsci = nullptr;
    QAction* ConfFTP = nullptr;
    QAction* MnuFileInvTab = nullptr;
    // "Strumenti" menu
    MenuStrumenti* m_strumenti = nullptr;
    RigaAvanzamento* m_rigaAvanzamento = nullptr;   // lblAvanzamento

    void CostruisciFinestra();
    void Form_KeyUp(int tasto);
    /// The cursor where the next scan goes, when the code field takes it.
    void CursoreAlCodice();
    /// Start steps: tests the connection, paints the indicator and, the first
    /// time it shows "OK", builds the list and resets the search panel.
    void AvviaCollegamento();
    /// What the start does the first time the connection is open: the list
    /// columns, the counted rows and the background work. `avvio` false when an
    /// action opened it later: the search panel and the detail stay.
    void PrimoCollegamento(bool avvio);
    void AvvioDopoAzione();   // PrimoCollegamento(false) once the window is idle
    bool FiltroApplicazione(QObject* oggetto, QEvent* evento);
    void CostruisciRicerca();   // the searches over the panel, and their wiring
    // saving
    /// A stored count in the counted list: the list read again, or the row
    /// applied and the rest of the table asked for off this thread.
    void MostraSalvato(const EsitoConteggio& e);
    /// A handler is at work (a save, a disabled window, a modal box).
    bool Occupata() const;
    // "Strumenti" menu
    void CostruisciStrumenti();
    void DopoAvvio();   // the list is loaded: blind columns, progress line
    void DopoConteggio(const Conteggio& c, const EsitoConteggio& e);
    // what a save asks of the journal (CodaConteggi)
    bool CodaAttiva() const override { return giornale() != nullptr; }
    QString CodiceDaVerificare() const override;
    int ConteggiInAttesa() override;
    bool AccodaConteggio(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima) override;
    bool ApplicaConteggiInAttesa() override;
    void AccodaDaVerificare(const Conteggio& c, const LetturaPrima& prima, const QString& motivo,
                            double totaleOra) override;
    // counting through an outage
    void CostruisciGiornale();

    Piattaforma& m_piattaforma;
    Parametri& m_parametri;
    ConnessionePrincipale& m_principale;
    LogSalvaRiga& m_log;
    SegnalatoreErrori& m_segnalatore;
    SessioneConteggio* m_sessione = nullptr;
    ControlloRicerca* m_ricerca = nullptr;
    ControlloLista* m_controlloLista = nullptr;
    Esportazioni* m_esportazioni = nullptr;
    void CambioDatabase();
    bool m_testInCorso = false;
    QObject* m_invioPremutoSu = nullptr;   // field that got the last Enter press
    QObject* m_anteprimaTasti = nullptr;
    // "Strumenti" menu
    Suoni* m_suoni = nullptr;
    bool m_cieco = false;
    ControlloGiornale* m_controlloGiornale = nullptr;

    DigitazioneAnticipata* m_digitazione = nullptr;
};
