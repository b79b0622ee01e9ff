#pragma once
#include <QHash>
#include <QKeyEvent>
#include <QMainWindow>

#include "ui/comune/servizi.h"

#include "ui/inventario/controllo_ricerca.h"
#include "ui/inventario/digitazione_anticipata.h"
#include "ui/inventario/pannello_ricerca.h"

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
class AggiornamentoLista;
class RigaAvanzamento;
struct EsitoAggiornamento;
class QTimer;
class Suoni;
class VistaConteggi;
class FiltroLista;
struct Conteggio;
struct EsitoConteggio;
struct ProdottoCaricato;
class SessioneConteggio;
class ControlloGiornale;
class GiornaleConteggi;
class QCloseEvent;
class PartiScansione;
enum class GuastoTransitorio;
enum class Tabella : quint8;

/// The main window, "Controllo Magazzino": the layout, the menus and the
/// handlers over its panels (PannelloRicerca, PannelloDettaglio,
/// PannelloLista, IndicatoreCollegamento, RigaAvanzamento, which own the
/// controls; MenuStrumenti, Esportazioni) and its counting session
/// (SessioneConteggio: the loaded product, the pick, the last save). The
/// searches are ControlloRicerca's (controllo_ricerca.h), the window wires
/// them to the detail. The handlers, split by behaviour:
///   frm_inventario.cpp  layout, menus, Form_Load, function keys, event routing
///   dettaglio.cpp       the quantity's preparation for the loaded product
///   controllo_lista.cpp counted list and totals, its refresh off the thread
///   salva_riga.cpp      saving a counted row
///   non_salvato.cpp     the warning of a count that was not stored
///   selezione.cpp       picking and deleting counted rows, check marks
///   modifica.cpp        the product edit dialog's flow
///   strumenti.cpp       what the "Strumenti" menu (MenuStrumenti) is wired to,
///                       blind count, the tones, the status and filter bars
/// Counting through an outage is ControlloGiornale's (controllo_giornale.cpp:
/// the waiting lines, "da verificare", the close question) over
/// RipresaGiornale (src/lavori: the journal and the application of its counts).
class FrmInventario : public QMainWindow {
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

    // --- counted list ---------------------------------------------------------
    void ImpostaColonneLista();
    void CaricaDati();
    /// CaricaDati's reading of the rows and totals, without emptying the detail.
    void LeggiLista();
    /// The columns widened to their title and to the texts of the first lines.
    void AllargaColonne();
    /// Brings the list to the table's content off this thread (coalesced);
    /// nothing with RicaricaCompleta=1, before the start or without a connection.
    void RichiediAggiornamento();
    /// Once the window is up: the refreshes' connection opened and the database
    /// file written to disk off this thread, before the first save needs either.
    void PreparaAggiornamento();

    // --- saving ---------------------------------------------------------------
    void cmdSalva_Click();
    /// False when the count could not be stored for a reason the operator
    /// can wait out (busy or lost database): the window keeps the product and
    /// the quantity. True otherwise, stored or not (an irreversible error).
    bool SalvaRiga();

    // --- selection and deletion -----------------------------------------------
    void lvwProdotti_ItemClick(int riga);
    void CmdElimina_Click();
    void cmdSelezionaTutto_Click();
    void cmdDeselezionaTutto_Click();

    // --- exports, product edit, configuration ---------------------------------
    /// The listing and the spreadsheet file.
    Esportazioni& esportazioni() { return *m_esportazioni; }
    void cmdModifica_Click();

    // --- "Strumenti" menu (strumenti.cpp) ------------------------------------
    /// Loads a product into the detail as a search would, ready to be counted.
    void CaricaProdotto(qint64 id, Tabella tabella, const QString& codice, const QString& descrizione);
    /// lblAvanzamento: "Contati N di M prodotti (V € di W €)".
    RigaAvanzamento& avanzamento() { return *m_rigaAvanzamento; }
    /// ConteggioCieco=1 in term.ini: the book stock is not shown.
    bool ConteggioCieco() const { return m_cieco; }
    Suoni* suoni() const { return m_suoni; }
    FiltroLista* filtroLista() const { return m_filtroLista; }
    /// The index lvwProdotti shows for a line of the counted list (invalid
    /// when the filter hides it); the line of an index of lvwProdotti.
    QModelIndex IndiceLista(int riga, int colonna = 0) const;
    int RigaLista(const QModelIndex& vista) const;

    ModelloInventario* inventario() const { return m_inventario; }
    AggiornamentoLista* aggiornamento() const { return m_aggiornamento; }
    /// A refresh of the list is running, waiting, or its result waits for a handler to end.
    bool ListaInAggiornamento() const;
    /// RicaricaCompleta=1 in term.ini: every save reloads the whole list.
    bool RicaricaCompleta() const { return m_ricaricaCompleta; }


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
    QLineEdit* TxtCopieReali = nullptr;
    QPushButton* cmdSalva = nullptr;
    PannelloRicerca* m_pannelloRicerca = nullptr;   // Frame3: txtCodice, txtNome, ListProdotti
    PannelloLista* m_lista = nullptr;               // lvwProdotti, its buttons and the totals
    PannelloDettaglio* m_dettaglio = nullptr;       // TxtBarcode ... txtProdeliminto, TxtIdInvReale
    QPushButton* cmdModifica = nullptr;
    QPushButton* CmdElimina = nullptr;
    QAction* mnuEsci = nullptr;
    QAction* ConfFTP = nullptr;
    QAction* MnuFileInvTab = nullptr;
    // "Strumenti" menu
    MenuStrumenti* m_strumenti = nullptr;
    RigaAvanzamento* m_rigaAvanzamento = nullptr;   // lblAvanzamento
    QLabel* lblAggiornamento = nullptr;    // when the list was last compared whole, on a long list
    QLineEdit* txtFiltroLista = nullptr;   // narrows the counted list by text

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
    void TxtCopieReali_KeyUp(int tasto);
    // counted list
    void MostraTotali(double statistico, double reale);
    void ApplicaAggiornamento(const EsitoAggiornamento& e);
    void RiprovaAggiornamento();
    void InizioConfrontoCompleto();
    /// A handler is at work (a save, a disabled window, a modal box).
    bool Occupata() const;
    // "Strumenti" menu
    void CostruisciStrumenti();
    void DopoAvvio();   // the list is loaded: blind columns, progress line
    void DopoConteggio(const Conteggio& c, const EsitoConteggio& e);
    /// A busy or lost database: the keys that waited go, the message says what
    /// was not done.
    void AvvisoGuasto(GuastoTransitorio g, const QString& azione, const Errore* causa = nullptr);
    /// A count not stored (non_salvato.cpp): `motivo` in a warning (`critico`:
    /// the critical icon) that only a click or Escape closes, the product and
    /// the quantity in lblNonSalvato until then.
    void AvvisoNonSalvato(bool critico, const QString& motivo, const Errore* causa = nullptr);
    // counting through an outage
    void CostruisciGiornale();

    Piattaforma& m_piattaforma;
    Parametri& m_parametri;
    ConnessionePrincipale& m_principale;
    LogSalvaRiga& m_log;
    SegnalatoreErrori& m_segnalatore;
    SessioneConteggio* m_sessione = nullptr;
    ControlloRicerca* m_ricerca = nullptr;
    ModelloInventario* m_inventario = nullptr;
    AggiornamentoLista* m_aggiornamento = nullptr;
    Esportazioni* m_esportazioni = nullptr;
    std::unique_ptr<PartiScansione> m_partiLista;                 // a long list's read in ranges at once
    std::shared_ptr<EsitoAggiornamento> m_aggiornamentoSospeso;   // waiting for a handler to end
    // The highest key read from the table (a load, a refresh): the refreshes
    // read the keys above it. Never this window's own saves: another
    // station's rows below such a key may not have been read yet.
    qint64 m_chiaveLetta = 0;
    qint64 m_versioneDati = -1;   // VersioneDati when the list was last read or compared whole
    /// SQLite's count of the commits of other connections (PRAGMA data_version)
    /// on the main connection, -1 where there is none (SQL Server) or on failure.
    qint64 VersioneDati();
    QTimer* m_inattivita = nullptr;     // refresh of the list while nobody saves
    QTimer* m_preparaSalto = nullptr;   // see PreparaSalto
    /// While the operator types the quantity of a product counted already,
    /// the lines its save will show get their texts laid out.
    void PreparaSalto();
    bool m_ricaricaCompleta = false;
    bool m_salvataggioInCorso = false;    // a save ignores further confirmations
    bool m_avviato = false;               // list columns built and counted rows loaded
    void CambioDatabase();
    bool m_testInCorso = false;
    QObject* m_invioPremutoSu = nullptr;   // field that got the last Enter press
    QObject* m_anteprimaTasti = nullptr;
    // "Strumenti" menu
    Suoni* m_suoni = nullptr;
    FiltroLista* m_filtroLista = nullptr;
    bool m_cieco = false;
    ControlloGiornale* m_controlloGiornale = nullptr;

    DigitazioneAnticipata* m_digitazione = nullptr;
};
