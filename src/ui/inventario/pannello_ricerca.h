#pragma once
// The search panel of the main window: the code and description fields and the result list.
#include <QGroupBox>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class ModelloRisultati;

/// Frame3, "RICERCA PRODOTTO": txtCodice, CheckTipoRicerca, txtNome, the
/// result list ListProdotti over ModelloRisultati, and the bar of a count
/// that was not stored. The window runs the searches; the panel shows them.
class PannelloRicerca : public QGroupBox {
    Q_OBJECT
public:
    explicit PannelloRicerca(QWidget* area);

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

Q_SIGNALS:
    /// The current or selected row of ListProdotti changed.
    void RigaCambiata();
    void NomeCambiato();
    void TipoRicercaCambiato();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    QLineEdit* CampoLinea(Campo c) const;

    QLabel* Label11 = nullptr;
    QLineEdit* txtCodice = nullptr;
    QCheckBox* CheckTipoRicerca = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtNome = nullptr;
    QListView* ListProdotti = nullptr;
    QLabel* lblNonSalvato = nullptr;
    ModelloRisultati* m_risultati = nullptr;
};
