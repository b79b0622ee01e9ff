#pragma once
// The counted quantity and its save, with the warnings of a count not stored.
#include <QWidget>

class ConnessionePrincipale;
class DigitazioneAnticipata;
class Errore;
class LogSalvaRiga;
class PannelloRicerca;
class Piattaforma;
class QLineEdit;
class QPushButton;
class SegnalatoreErrori;
class SessioneConteggio;
class Suoni;
struct Conteggio;
struct EsitoConteggio;
struct LetturaPrima;
enum class GuastoTransitorio;

/// What a save asks of the station's journal, where a count waits while the
/// database cannot take it (GiornaleConteggi=1 in term.ini).
class CodaConteggi {
public:
    virtual ~CodaConteggi() = default;
    /// The journal is kept: a count the database cannot take waits in it.
    virtual bool CodaAttiva() const = 0;
    /// The code scanned for the loaded product when no product was known for
    /// it, to be looked up later; "" for a known product.
    virtual QString CodiceDaVerificare() const = 0;
    /// The counts waiting (0 when the journal cannot be read).
    virtual int ConteggiInAttesa() = 0;
    /// `c` waits in the journal (a code to look up with `codiceLetto`;
    /// `prima` when its commit may have reached the database); false when the
    /// journal could not take it (reported).
    virtual bool AccodaConteggio(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima) = 0;
    /// The waiting counts applied now, as far as the database takes them; true
    /// when none waits any more.
    virtual bool ApplicaConteggiInAttesa() = 0;
    /// `c`, whose commit's answer was lost while another station changed its
    /// row, waits among the counts to verify, with `motivo`. Throws Errore.
    virtual void AccodaDaVerificare(const Conteggio& c, const LetturaPrima& prima, const QString& motivo,
                                    double totaleOra) = 0;
};

/// TxtCopieReali and cmdSalva: the quantity counted of the session's product
/// and its save (SessioneConteggio::Salva), Enter in the field as the click.
/// It owns the warnings of a count not stored and of a busy or lost database.
/// What a save came to goes out by signals: stored (Salvato, then, its line of
/// LOGSalvaRiga.Dat written, Registrato), or failed on an error reported
/// (Fallito). A count the database cannot take goes to the journal
/// (CodaConteggi). Like the window's other panels it covers the client area,
/// its controls in the area's twips, and takes the mouse over them only.
class PannelloSalvataggio : public QWidget {
    Q_OBJECT
public:
    struct Servizi {
        SessioneConteggio& sessione;
        ConnessionePrincipale& principale;
        Piattaforma& piattaforma;
        LogSalvaRiga& log;
        SegnalatoreErrori& segnalatore;
        DigitazioneAnticipata& digitazione;
        PannelloRicerca& ricerca;
        Suoni& suoni;
        CodaConteggi& coda;
    };
    PannelloSalvataggio(QWidget* area, const Servizi& servizi);

    /// A confirmation of the quantity: checks it and saves (SalvaRiga); a
    /// second one while a save is at work is ignored.
    void cmdSalva_Click();
    /// False when the count could not be stored for a reason the operator
    /// can wait out (busy or lost database): the product and the quantity
    /// stay. True otherwise, stored or not (an irreversible error).
    bool SalvaRiga();
    /// A save is at work (its boxes, the list's reload).
    bool InCorso() const { return m_salvataggioInCorso; }

    /// The quantity back to 1, for the next product.
    void QuantitaIniziale();
    /// The cursor in the quantity (`seleziona`: its text selected).
    void Fuoco(bool seleziona = false, Qt::FocusReason motivo = Qt::OtherFocusReason);
    bool Attivo() const;
    /// The quantity field is `oggetto`.
    bool CampoQuantita(const QObject* oggetto) const;
    /// The key release `tasto` in the quantity field (the window has told an
    /// Enter pressed elsewhere from its own): Enter saves.
    void TxtCopieReali_KeyUp(int tasto);
    /// `filtro` sees the quantity field's events.
    void FiltraCampo(QObject* filtro);
    /// The quantity field and the button, in the keyboard's round.
    QList<QWidget*> GiroTab() const;

    /// A busy or lost database: the keys that waited go, the message says what
    /// was not done.
    void AvvisoGuasto(GuastoTransitorio g, const QString& azione, const Errore* causa = nullptr);
    /// A count not stored: `motivo` in a warning (`critico`: the critical
    /// icon) that only a click or Escape closes, the product and the quantity
    /// in lblNonSalvato until then.
    void AvvisoNonSalvato(bool critico, const QString& motivo, const Errore* causa = nullptr);

Q_SIGNALS:
    /// Stored: what counts it (the tone, the progress line) follows, before
    /// its line of LOGSalvaRiga.Dat.
    void Salvato(const Conteggio& c, const EsitoConteggio& e);
    /// Its line of LOGSalvaRiga.Dat written (or failed, said after): the list shows it.
    void Registrato(const Conteggio& c, const EsitoConteggio& e);
    /// A save failed on an error reported: what was stored may not be in the list.
    void Fallito();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    /// No product loaded, nor a description searched: ready for the next one.
    void Riparti();

    SessioneConteggio& m_sessione;
    ConnessionePrincipale& m_principale;
    Piattaforma& m_piattaforma;
    LogSalvaRiga& m_log;
    SegnalatoreErrori& m_segnalatore;
    DigitazioneAnticipata& m_digitazione;
    PannelloRicerca& m_ricerca;
    Suoni& m_suoni;
    CodaConteggi& m_coda;

    QLineEdit* TxtCopieReali = nullptr;
    QPushButton* cmdSalva = nullptr;
    bool m_salvataggioInCorso = false;   // a save ignores further confirmations
};
