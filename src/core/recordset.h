#pragma once
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

class Connessione;

/// A static record set: every row of the query is read when it opens (the
/// query underneath is forward-only and finished before the constructor
/// returns), then walked as a range, `for (const RecordSet::Riga& r : rs)`.
/// Fields are found by name without regard to letter case; Null stays a null
/// QVariant. Campo and Valore of the set itself read its first row, for a
/// statement of one row.
class RecordSet {
public:
    /// Opens the query; throws Errore.
    RecordSet(Connessione& conn, const QString& sql, const QVariantList& parametri = {});

    /// One row of the set, valid as long as the set.
    class Riga {
    public:
        /// Value of a column; throws Errore for an unknown name, or for the
        /// row after the last one.
        QVariant Campo(const QString& nome) const { return m_rs->CampoDi(m_riga, nome); }
        QVariant Valore(int colonna) const { return m_rs->ValoreDi(m_riga, colonna); }

    private:
        friend class RecordSet;
        Riga(const RecordSet& rs, qsizetype riga) : m_rs(&rs), m_riga(riga) {}
        const RecordSet* m_rs;
        qsizetype m_riga;
    };
    class Iteratore {
    public:
        using value_type = Riga;
        using difference_type = qsizetype;
        Iteratore() = default;
        Riga operator*() const { return Riga(*m_rs, m_riga); }
        Iteratore& operator++()
        {
            ++m_riga;
            return *this;
        }
        Iteratore operator++(int)
        {
            Iteratore prima = *this;
            ++m_riga;
            return prima;
        }
        bool operator==(const Iteratore& altro) const { return m_riga == altro.m_riga; }

    private:
        friend class RecordSet;
        Iteratore(const RecordSet& rs, qsizetype riga) : m_rs(&rs), m_riga(riga) {}
        const RecordSet* m_rs = nullptr;
        qsizetype m_riga = 0;
    };
    Iteratore begin() const { return Iteratore(*this, 0); }
    Iteratore end() const { return Iteratore(*this, m_righe.size()); }

    bool Vuoto() const { return m_righe.isEmpty(); }
    qsizetype NumeroRighe() const { return m_righe.size(); }

    /// Value of a column of the first row; throws Errore for an unknown name
    /// or when there is no row.
    QVariant Campo(const QString& nome) const { return CampoDi(0, nome); }
    QVariant Valore(int colonna) const { return ValoreDi(0, colonna); }
    /// Column index by name, -1 when absent.
    int Indice(const QString& nome) const;
    int Colonne() const { return static_cast<int>(m_nomi.size()); }

private:
    QVariant CampoDi(qsizetype riga, const QString& nome) const;
    QVariant ValoreDi(qsizetype riga, int colonna) const;
    QStringList m_nomi;
    QVector<QVector<QVariant>> m_righe;
};

#include <QDate>
#include <QDateTime>
#include <functional>

/// One row of a bulk read, read typed (no QVariant per cell where the backend
/// allows it). Valid only inside the callback of LeggiRighe.
class RigaLetta {
public:
    virtual ~RigaLetta() = default;
    virtual bool IsNull(int colonna) const = 0;
    virtual double Numero(int colonna) const = 0;       // Null reads as 0
    virtual qint64 Intero(int colonna) const = 0;       // Null reads as 0
    virtual QString Testo(int colonna) const = 0;       // Null reads as ""
    virtual QDateTime DataOra(int colonna) const = 0;   // Null reads as invalid
    virtual QVariant Valore(int colonna) const = 0;     // Null is a null QVariant
    /// The text as UTF-8 (Null reads as ""); may point into the row, so it is
    /// valid only as long as the row.
    virtual QByteArray Utf8(int colonna) const { return Testo(colonna).toUtf8(); }
    /// The text appended to `a` (nothing for a Null): where the row can, with
    /// no string of its own, for reads that keep many texts in one buffer.
    virtual void AggiungiTesto(int colonna, QString& a) const { a += Testo(colonna); }
};

class Interruzione;

/// Forward-only bulk read for large results (the counted list, the export):
/// `nomiColonne` receives the result's column names before the first row.
/// With `interruzione`, another thread can stop the read (it then throws
/// Errore with NumeroErrore::Interrotta or the driver's cancel error).
/// Throws Errore.
void LeggiRighe(Connessione& conn, const QString& sql, const QVariantList& parametri,
                const std::function<void(const RigaLetta&)>& perRiga,
                QStringList* nomiColonne = nullptr, Interruzione* interruzione = nullptr);

/// LeggiRighe that on SQL Server fetches hundreds of rows at a time into
/// buffers bound to the columns (numbers, dates and texts converted by the
/// driver, no QVariant per value), for the longest reads; a result with a
/// column of unbounded length, and the other databases, are read as LeggiRighe
/// reads them. The same values and errors. Throws Errore.
void LeggiRigheABlocchi(Connessione& conn, const QString& sql, const QVariantList& parametri,
                        const std::function<void(const RigaLetta&)>& perRiga,
                        QStringList* nomiColonne = nullptr, Interruzione* interruzione = nullptr);

/// The same read for a result of texts and whole numbers only (a list of
/// products): on ODBC each value is fetched straight through the ODBC API,
/// texts as UTF-16 handed on as UTF-8, without a QVariant per value; other
/// columns read as their text. Elsewhere it is LeggiRighe. Throws Errore.
void LeggiRigheTesti(Connessione& conn, const QString& sql, const QVariantList& parametri,
                     const std::function<void(const RigaLetta&)>& perRiga, Interruzione* interruzione = nullptr);
