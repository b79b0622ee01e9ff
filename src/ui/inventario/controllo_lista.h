#pragma once
// The counted list's reading and its refresh off the window's thread; the
// pick, the deletion and the check marks of its lines.
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>

class AggiornamentoLista;
class ConnessionePrincipale;
class DigitazioneAnticipata;
class Errore;
class LogSalvaRiga;
class ModelloInventario;
class PannelloLista;
class PartiScansione;
class Piattaforma;
class QTimer;
class QWidget;
class SegnalatoreErrori;
class SessioneConteggio;
struct EsitoAggiornamento;
struct RigheInventario;
struct VoceLog;
enum class GuastoTransitorio;

/// Fills PannelloLista from InventarioReale on the main connection (a long
/// list read in ranges at once) and keeps it up to date with the table
/// through AggiornamentoLista, whose results wait while the window is at work.
/// The three totals follow the lines. A click picks a line; "Elimina Riga"
/// deletes the picked one (SessioneConteggio::EliminaRigaScelta).
class ControlloLista : public QObject {
    Q_OBJECT
public:
    /// What the list asks of the window it sits in.
    struct Finestra {
        /// Parent of the messages; the check marks disable it while they are set.
        QWidget* widget = nullptr;
        /// A handler is at work (a save, a disabled window, a modal box): a
        /// refresh's result waits for it to end.
        std::function<bool()> occupata;
        /// A busy or lost database stopped `azione`.
        std::function<void(GuastoTransitorio, const QString& azione, const Errore* causa)> avvisoGuasto;
        /// A deletion's log line with what the detail shows of the line: its
        /// ID, description, barcode and code.
        std::function<VoceLog()> voceEliminazione;
        /// The main connection tested again, with the indicator: true when it shows "OK".
        std::function<bool()> provaCollegamento;
        /// The list read again, the detail and the search emptied.
        std::function<void()> rileggi;
        /// The cursor where the next scan goes.
        std::function<void()> alCodice;
    };

    ControlloLista(PannelloLista& pannello, ConnessionePrincipale& principale, SessioneConteggio& sessione,
                   SegnalatoreErrori& segnalatore, Piattaforma& piattaforma, LogSalvaRiga& log,
                   DigitazioneAnticipata& digitazione, Finestra finestra, QObject* parent = nullptr);
    ~ControlloLista() override;

    ModelloInventario* modello() const;
    AggiornamentoLista* aggiornamento() const { return m_aggiornamento; }

    /// The connection is open for the first time: the columns (sorted by a
    /// click on their titles), and the refresh while nobody saves unless
    /// `ricaricaCompleta` (every save reloads the whole list then).
    void Avvia(bool ricaricaCompleta);
    /// Avvia has run: the list is the window's to read and refresh.
    bool Avviata() const { return m_avviata; }
    bool RicaricaCompleta() const { return m_ricaricaCompleta; }

    /// No line: what a refresh was bringing is dropped with them.
    void Svuota();
    /// The rows and the totals read again, in place of the lines.
    void Leggi();
    /// The totals of the lines as they are now.
    void AggiornaTotali();
    /// A save's row as stored (one line) in the list at once, the check
    /// marks taken off and the totals after it; its line.
    int ApplicaSalvata(const RigheInventario& riga);
    /// The line of a save current, scrolled to and highlighted.
    void MostraSalvata(int riga);

    /// Brings the list to the table's content off this thread (coalesced);
    /// nothing with RicaricaCompleta=1, before the start or without a connection.
    void RichiediAggiornamento();
    /// Once the window is up: the refreshes' connection opened and the database
    /// file written to disk off this thread, before the first save needs either.
    void PreparaAggiornamento();
    /// A refresh of the list is running, waiting, or its result waits for a handler to end.
    bool InAggiornamento() const;
    /// The table may hold what the list does not: the next whole comparison
    /// that is due is not left out.
    void DimenticaVersione() { m_versioneDati = -1; }
    /// The operator typed or clicked in the window: the idle refresh waits.
    void Rimanda();

    /// "Elimina Riga": the picked line's row deleted, after a question, and
    /// the list read again.
    void EliminaRiga();
    /// Every check mark set ("Operazione Completata" then), or taken off.
    void SelezionaTutto();
    void DeselezionaTutto();

Q_SIGNALS:
    /// A comparison brought other stations' rows: `prodotti` holds, per
    /// Prodotti id, rows now minus rows before.
    void AltrePostazioni(const QHash<qint32, int>& prodotti);
    /// Line `riga` of the model, a counted row, was clicked: its product is to be loaded.
    void RigaScelta(int riga);
    /// A row was deleted and the list read again.
    void RigaEliminata();

private:
    void MostraTotali(double statistico, double reale);
    void ApplicaAggiornamento(const EsitoAggiornamento& e);
    void RiprovaAggiornamento();
    void InizioConfrontoCompleto();
    /// SQLite's count of the commits of other connections (PRAGMA data_version)
    /// on the main connection, -1 where there is none (SQL Server) or on failure.
    qint64 VersioneDati();
    /// While the operator types the quantity of a product counted already,
    /// the lines its save will show get their texts laid out.
    void PreparaSalto();

    PannelloLista& m_pannello;
    ConnessionePrincipale& m_principale;
    SessioneConteggio& m_sessione;
    SegnalatoreErrori& m_segnalatore;
    Piattaforma& m_piattaforma;
    LogSalvaRiga& m_log;
    DigitazioneAnticipata& m_digitazione;
    Finestra m_finestra;
    AggiornamentoLista* m_aggiornamento = nullptr;
    std::unique_ptr<PartiScansione> m_partiLista;                 // a long list's read in ranges at once
    std::shared_ptr<EsitoAggiornamento> m_aggiornamentoSospeso;   // waiting for a handler to end
    // The highest key read from the table (a load, a refresh): the refreshes
    // read the keys above it. Never this window's own saves: another
    // station's rows below such a key may not have been read yet.
    qint64 m_chiaveLetta = 0;
    qint64 m_versioneDati = -1;         // VersioneDati when the list was last read or compared whole
    QTimer* m_inattivita = nullptr;     // refresh of the list while nobody saves
    QTimer* m_preparaSalto = nullptr;   // see PreparaSalto
    bool m_avviata = false;
    bool m_ricaricaCompleta = false;
};
