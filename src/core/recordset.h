#pragma once
#include "core/connessione.h"

#include <QVariant>
#include <QVector>

/// A static record set: every row of the query is read when it opens (the
/// query underneath is forward-only and finished before the constructor
/// returns), then walked with Eof()/MoveNext(). Fields are found by name
/// without regard to letter case; Null stays a null QVariant.
/// (Eof/Bof rather than EOF/BOF: EOF is a macro of the C library.)
class RecordSet {
public:
    /// Opens the query; throws Errore.
    RecordSet(Connessione& conn, const QString& sql, const QVariantList& parametri = {});

    bool Bof() const { return m_righe.isEmpty(); }
    bool Eof() const { return m_pos >= m_righe.size(); }
    void MoveNext() { ++m_pos; }
    qsizetype RecordCount() const { return m_righe.size(); }

    /// Value of a column of the current row; throws Errore for an unknown
    /// name or when the record set is at EOF.
    QVariant Campo(const QString& nome) const;
    /// Column index by name, -1 when absent.
    int Indice(const QString& nome) const;
    QVariant Valore(int colonna) const;
    int Colonne() const { return static_cast<int>(m_nomi.size()); }

private:
    QStringList m_nomi;
    QVector<QVector<QVariant>> m_righe;
    qsizetype m_pos = 0;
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

/// The same read for a result of texts and whole numbers only (a list of
/// products): on ODBC each value is fetched straight through the ODBC API,
/// texts as UTF-16 handed on as UTF-8, without a QVariant per value; other
/// columns read as their text. Elsewhere it is LeggiRighe. Throws Errore.
void LeggiRigheTesti(Connessione& conn, const QString& sql, const QVariantList& parametri,
                     const std::function<void(const RigaLetta&)>& perRiga, Interruzione* interruzione = nullptr);
