#pragma once
// The search panel of the main window: the code and description fields and the result list.
#include <QGroupBox>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class Errore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class ModelloRisultati;
class RicercaDescrizione;
struct Collegamento;
struct EsitoRicerca;

/// Frame3, "RICERCA PRODOTTO": txtCodice, CheckTipoRicerca, txtNome, the
/// result list ListProdotti over ModelloRisultati, and the bar of a count
/// that was not stored. The panel owns the description search's worker and
/// the results; ControlloRicerca runs the code search's passes and loads the
/// row the operator picks.
class PannelloRicerca : public QGroupBox {
    Q_OBJECT
    Q_MOC_INCLUDE("core/errore.h")
public:
    explicit PannelloRicerca(QWidget* area);
    ~PannelloRicerca() override;

    enum class Campo { Codice,
                       Nome };
    QString Testo(Campo c) const;
    void ImpostaTesto(Campo c, const QString& testo);
    void Svuota(Campo c);
    /// The field takes the focus; `seleziona`: its text selected, for the next scan to replace.
    void Fuoco(Campo c, Qt::FocusReason motivo = Qt::OtherFocusReason, bool seleziona = false);
    bool Attivo(Campo c) const;
    /// Both fields enabled, or not.
    void AttivaCampi(bool attivi);
    /// The caret after the last character.
    void CursoreInFondo(Campo c);
    /// Which of the two fields `oggetto` is.
    std::optional<Campo> CampoDi(const QObject* oggetto) const;
    /// Both fields' events go to `filtro` first.
    void FiltraCampi(QObject* filtro);
    /// CheckTipoRicerca: the description anywhere in the name, not only at its start.
    bool Contiene() const;

    ModelloRisultati* risultati() const { return m_risultati; }
    /// Row of ListProdotti that is selected, -1 when none.
    int RigaSelezionata() const;
    /// Row of ListProdotti that is current and selected, -1 when none.
    int RigaCorrenteSelezionata() const;
    void SelezionaRiga(int riga);
    void MostraRisultati(bool mostra);
    /// The panel and its list as high as `righe` results need (at most 30).
    void DimensionaLista(int righe, bool ricercaDescrizione);

    /// Over the result line, under the code the operator scans: a count that
    /// was not stored, while its warning is up.
    void MostraNonSalvato(const QString& testo);
    void NascondiNonSalvato();

    /// The controls in the order the Tab key goes through them.
    QList<QWidget*> GiroTab() const;

    // --- the searches' results ------------------------------------------------
    /// Rows of a code search read at once; a longer list comes in the background.
    static constexpr int PrimaSchermata = 1000;
    /// Opens the worker's connection ahead of the first search.
    void PreparaRicerca(const Collegamento& database);
    /// Empties the list; whatever search runs is forgotten.
    void SvuotaRisultati();
    /// The description search of txtNome's text on the worker: its rows come later.
    void CercaDescrizione(const Collegamento& database);
    /// Every product by `sql` on the worker, waiting for its first screen only;
    /// an error of that screen is thrown as the window's own read would.
    void ElencoCompleto(const Collegamento& database, const QString& sql, const QVariantList& parametri);
    /// The rest of a long code search list on the worker, past the rows `primi` shown.
    void ContinuaElenco(const Collegamento& database, const QString& sql, const QVariantList& parametri,
                        std::vector<qint64> primi);
    /// Waits until the last search started has filled the list (at once when none runs).
    void AttendiRicerca();
    /// A description search has not filled the list yet, or a long list's rest is coming.
    bool RicercaInCorso() const { return m_ricercaInCorso; }
    /// The rest of a long code search list is coming.
    bool ElencoInCorso() const { return m_elencoInCorso; }
    /// Rows the search that ran last added.
    int Conteggio() const { return m_conteggio; }
    void AzzeraConteggio() { m_conteggio = 0; }
    void AggiungiConteggio(int righe) { m_conteggio += righe; }
    /// Row the detail was loaded from, -1 when none.
    int RigaCaricata() const { return m_rigaCaricata; }
    /// Closing steps of a reset or a search: the rows read shown.
    void ChiudiRicerca();

Q_SIGNALS:
    /// The operator picked row `riga` (a new one) of ListProdotti.
    void RigaScelta(int riga);
    /// A search's failure, `linea` the step it failed at.
    void ErroreRicerca(const Errore& e, short linea);
    /// A search ended: the window takes input again.
    void RicercaChiusa();
    /// The current or selected row of ListProdotti changed.
    void RigaCambiata();
    void NomeCambiato();
    void TipoRicercaCambiato();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QLineEdit* CampoLinea(Campo c) const;
    void RicercaFinita();   // the worker has a result
    void MostraRicerca(EsitoRicerca& esito);
    void RigaListaCambiata();

    QLabel* Label11 = nullptr;
    QLineEdit* txtCodice = nullptr;
    QCheckBox* CheckTipoRicerca = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtNome = nullptr;
    QListView* ListProdotti = nullptr;
    QLabel* lblNonSalvato = nullptr;
    ModelloRisultati* m_risultati = nullptr;
    std::unique_ptr<RicercaDescrizione> m_ricerca;
    int m_conteggio = 0;
    int m_rigaCaricata = -1;
    bool m_ricercaInCorso = false;   // a description search has not filled the list yet
    bool m_elencoInCorso = false;    // ...or the rest of a long code search list is coming
};
