#pragma once
#include "ui/configurazione/ricerca_server.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ConnessionePrincipale;
class Parametri;
class Piattaforma;
class SegnalatoreErrori;

/// "Configurazione della Connessione SQL ": finds the servers on the network,
/// composes the connection string from server, user, password and database (or
/// takes one typed by hand), tests it on a connection of its own and stores it
/// in term.ini. The main connection reads it the next time it is opened.
class FormConfigurazione : public QDialog {
    Q_OBJECT
public:
    FormConfigurazione(Piattaforma& piattaforma, Parametri& parametri, ConnessionePrincipale& principale,
                       SegnalatoreErrori& segnalatore, QWidget* proprietario);
    ~FormConfigurazione() override;
    /// The dialog modal over `proprietario` (the main window), which is
    /// enabled again when it closes; what fails to open it is reported.
    static void Apri(Piattaforma& piattaforma, Parametri& parametri, ConnessionePrincipale& principale,
                     SegnalatoreErrori& segnalatore, QWidget* proprietario);

    // --- what tests replace ------------------------------------------------------
    /// Discovery: port and listening time (the addresses come from term.ini).
    RicercaServer ricerca;
    /// Whether the SQL Server client is installed (ClientSqlServerPresente).
    std::function<bool()> clientPresente = &ClientSqlServerPresente;
    /// The connection test: true when `stringa` opened; else `errore` holds the
    /// driver's description. Defaults to ProvaConnessione with 5 s time-outs.
    std::function<bool(const QString& stringa, QString* errore)> provaConnessione;

    // --- event handlers ----------------------------------------------------------
    void Form_Load();
    void Ricomponi();   // the Change event of the four fields
    void cmdDBSalva_Click();
    void CmdEsci_Click();
    /// Escape and the window's close button: ignored while loading or testing.
    void reject() override;

    /// The composed connection string of the four fields.
    QString StringaComposta() const;
    /// The connection string that is tested and stored (txtStringa shows it with
    /// the password masked).
    QString StringaReale() const { return m_stringa; }
    /// The loading steps are over (they run once the dialog is first shown).
    bool Caricato() const { return m_caricato; }

    /// The same text with the value of every PWD / Password element replaced by
    /// one `maschera` character per character.
    static QString MascheraPassword(const QString& stringa, QChar maschera);

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    // --- controls (objectName() is the same name; tests find them by it) --------
    QLabel* Label10 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboServer = nullptr;
    QLineEdit* txtUtente = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtDatabase = nullptr;
    QPlainTextEdit* txtStringa = nullptr;
    QPushButton* cmdDBSalva = nullptr;
    QPushButton* CmdEsci = nullptr;
    QLabel* ImageSi = nullptr;
    QLabel* imageNo = nullptr;

    void CostruisciFinestra();
    void ImpostaStringa(const QString& reale);
    void txtStringa_Change();
    void AggiungiServer(const QString& nome);
    QStringList IndirizziRicerca();

    Piattaforma& m_piattaforma;
    Parametri& m_parametri;
    ConnessionePrincipale& m_principale;
    SegnalatoreErrori& m_segnalatore;
    QString m_stringa;    // the real connection string
    QString m_mostrata;   // what txtStringa shows of it
    QChar m_maschera;
    bool m_impostaStringa = false;
    bool m_caricamentoAvviato = false;
    bool m_caricato = false;
    bool m_occupato = false;   // loading or testing: the dialog stays open
};
