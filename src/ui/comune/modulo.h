#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QDateTime;
class QWidget;
class Connessione;
class Errore;
class FrmErrore;
class Piattaforma;

/// The five values of an error report, in the order MostraErrore takes them.
struct RapportoErrore {
    double numero = 0;
    short linea = 0;
    QString descrizione;
    QString formAttivo;
    QString oggettoAttivo;
};

/// The shared module: the main connection, the connection string, the current
/// product state and the shared procedures. main() creates one; tests one per case.
class Modulo {
    // Held by pointer, so that a file naming Modulo does not include the database layer.
    std::unique_ptr<Connessione> m_connPrincipale;

public:
    explicit Modulo(Piattaforma& piattaforma);
    ~Modulo();
    Modulo(const Modulo&) = delete;
    Modulo& operator=(const Modulo&) = delete;

    Piattaforma& piattaforma() { return m_piattaforma; }
    QString PercorsoFile(const QString& nome) const;

    // --- main connection -------------------------------------------------
    Connessione& ConnPrincipale;
    QString StringaConnessione;
    /// Tests the stored server on a separate connection (5 seconds at most) and
    /// opens ConnPrincipale when it answered and it is not open yet. An open
    /// ConnPrincipale on another database than the stored one is closed first.
    bool ApriConnessione();
    /// The connection open check: when ConnPrincipale is not open, enables
    /// `finestra`, shows "DataBase SQL non Connesso Correttamente!!" and returns false.
    bool ConnessioneAperta(QWidget* finestra);
    /// The same check without a message: true when ConnPrincipale is open, or
    /// could be opened again for the action about to run.
    bool Collegata();
    static const QString TestoNonConnesso;   ///< "DataBase SQL non Connesso Correttamente!!"
    /// The message of the connection open check, also for a link that broke
    /// during an action and could not be reopened.
    void MessaggioNonConnesso(QWidget* finestra);

    // --- parameter file (term.ini) -----------------------------------------
    QString LeggiParametro(const QString& chiave);
    /// How long ScriviParametro waits for another writer of term.ini before it
    /// reports that it could not write.
    int AttesaBloccoParametriMs = 5000;
    bool ScriviParametro(const QString& chiave, const QString& valore);

    // --- error reporting -------------------------------------------------
    /// When set, MostraErrore hands the report here instead of showing
    /// FrmErrore (command-line tools, tests).
    std::function<void(const RapportoErrore&)> SuErrore;
    /// The program's version, major, minor and revision joined by ".".
    static QString Versione();
    /// Short date and time of the logs: dd/MM/yyyy and HH:mm:ss.
    static QString TestoData(const QDateTime& t);
    static QString TestoOra(const QDateTime& t);
    void MostraErrore(double numero, short linea, const QString& descrizione,
                      const QString& formAttivo, const QString& oggettoAttivo);
    /// The trap of a procedure: reports `e` with `etichetta` appended to its
    /// description, naming the active window and the focused control.
    void Segnala(const Errore& e, short linea = 0, const QString& etichetta = {});

    // --- saved-row log (LOGSalvaRiga.Dat) -----------------------------------
    /// False when the line could not be written: with `errore` given it gets
    /// the reason and nothing is reported (the caller tells the operator what
    /// was kept); without, the failure goes to the error reporter. The product's
    /// ids: in Prodotti (`idTarvino`) or in ProdottiC, the other one 0.
    bool LogSalvaRiga(const QString& operazione, const QVariant& idInventario,
                      const QVariant& descrizione, qint64 idTarvino, qint64 idEliminato, const QVariant& barcode,
                      const QVariant& codProd, const QVariant& qtaReale,
                      const QVariant& qtaSparata, QString* errore = nullptr);

private:
    Piattaforma& m_piattaforma;
};
