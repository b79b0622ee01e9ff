#pragma once
// The station's journal of counts: what the operator counted while the
// database could not be reached, kept in a file of the station's own until it
// is applied, and a small copy of the products the detail showed, for the
// scans made meanwhile.
#include "dati/conteggio.h"
#include "dati/prodotto.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

/// What a count of product `p` stores: the product as the detail shows it.
Conteggio ConteggioDi(const ProdottoCaricato& p, double quantita, const QDate& data);

/// One count of the journal.
struct VoceGiornale {
    enum class Stato { InAttesa = 0,
                       Applicata = 1,
                       DaVerificare = 2,
                       Scartata = 3 };
    qint64 id = 0;   // in the journal, in the order of the counts
    Stato stato = Stato::InAttesa;
    QDateTime scritta;     // when the operator counted it
    Conteggio conteggio;   // the product as the detail showed it; ids 0 for a code to look up
    QString codiceLetto;   // a code no product was known for at the scan
    /// A commit of it may have reached the database: before anything else,
    /// the database's row is compared with what the save read under the lock.
    bool inviata = false;
    LetturaPrima prima;                // what that save read
    QString motivo;                    // why it waits for the operator (DaVerificare, Scartata)
    std::optional<double> totaleOra;   // the row's total when it could not be told
    QString database;                  // the database it belongs to (IdentitaDatabase); empty: not known
};

/// The journal file, GiornaleConteggi.db in the program's folder (an SQLite
/// database of the station's own). Every change is on disk when the call
/// returns (synchronous=FULL): a station killed or powered off loses none.
/// Errors throw Errore.
class GiornaleConteggi {
public:
    static QString NomeFile() { return QStringLiteral("GiornaleConteggi.db"); }

    GiornaleConteggi() = default;
    ~GiornaleConteggi();
    GiornaleConteggi(const GiornaleConteggi&) = delete;
    GiornaleConteggi& operator=(const GiornaleConteggi&) = delete;

    /// Opens (and makes, the first time) the journal of the station in `cartella`.
    /// The counts of a journal written before counts knew their database are
    /// given `databaseConfigurato`, the one the station was configured for (the
    /// one they were counted on); when that is not known, they wait for the operator.
    void Apri(const QString& cartella, const QString& databaseConfigurato = {});
    bool Aperto() const { return m_db.isValid() && m_db.isOpen(); }
    void Chiudi();

    /// The database the station is on (IdentitaDatabase): new counts belong to
    /// it, and only its counts are waiting, applied or to be looked at.
    void ImpostaDatabase(const QString& identita) { m_database = identita; }
    const QString& Database() const { return m_database; }

    /// A count taken while the database could not be reached; its id.
    qint64 Accoda(const Conteggio& c, const QDateTime& quando, const QString& codiceLetto = {},
                  const LetturaPrima* prima = nullptr);
    /// The counts waiting, oldest first.
    QList<VoceGiornale> InAttesa();
    /// The counts the operator must look at, oldest first.
    QList<VoceGiornale> DaVerificare();
    std::optional<VoceGiornale> Voce(qint64 id);
    int ContaInAttesa() { return Conta(VoceGiornale::Stato::InAttesa); }
    int ContaDaVerificare() { return Conta(VoceGiornale::Stato::DaVerificare); }
    /// Counts waiting or to be looked at that belong to another database: kept as they are.
    int ContaAltroDatabase();

    /// Before its write goes to the database: what the save read under the lock.
    void SegnaInviata(qint64 id, const LetturaPrima& prima);
    /// Its commit did not reach the database: it waits as before.
    void SegnaNonInviata(qint64 id);
    /// Its commit's answer arrived (or the database's row shows it applied).
    void SegnaApplicata(qint64 id);
    /// For the operator: `motivo` in words, the row's total when it could not be told.
    void SegnaDaVerificare(qint64 id, const QString& motivo, std::optional<double> totaleOra = {});
    /// The operator put it on another product: it waits again with that product.
    void Sostituisci(qint64 id, const Conteggio& c);
    void Scarta(qint64 id, const QString& motivo);

    /// The product the detail showed, kept for the scans made while the
    /// database is away (the latest `MassimoProdotti` products).
    void Ricorda(const ProdottoCaricato& p, const QDateTime& quando);
    /// A product kept by its barcode or its internal code, exactly as scanned.
    std::optional<ProdottoCaricato> CercaProdotto(const QString& codice);
    static constexpr int MassimoProdotti = 5000;

private:
    int Conta(VoceGiornale::Stato stato);
    void AggiungiDatabase(const QString& databaseConfigurato);
    QList<VoceGiornale> Leggi(const QString& condizione, const QVariantList& parametri = {});
    void Esegui(const QString& sql, const QVariantList& parametri = {});
    QSqlDatabase m_db;
    QString m_nome;
    QString m_database;
    int m_ricordati = 0;   // Ricorda calls since the last trim
};
