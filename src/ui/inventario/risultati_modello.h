#pragma once
#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>

#include "dati/blocco_risultati.h"

#include <vector>

enum class Tabella : quint8;

/// The rows of ListProdotti. Each row keeps only its compact fields (code,
/// description, id, the table it came from, the marked form) and makes its
/// text in data(), so a code search that lists a million products stays light.
/// The rows are kept in pieces: a piece read on another thread joins the list
/// as it is, without a copy. Rows are queued while a search runs and reach the
/// view with Pubblica().
class ModelloRisultati : public QAbstractListModel {
    Q_OBJECT
public:
    enum Ruolo { RuoloId = Qt::UserRole,
                 RuoloTabella };

    /// A piece of rows, made anywhere (another thread too) and handed over whole.
    using Blocco = BloccoRisultati;

    explicit ModelloRisultati(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int riga, int colonna, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;

    /// Empties the list (no row stays selected).
    void Svuota();
    /// Queues a row; codice and descrizione are taken already trimmed.
    /// A marked row is the form of an eliminated product found by description.
    void Accoda(const QString& codice, const QString& descrizione, qint64 id, Tabella tabella,
                bool marcata = false);
    /// The same from UTF-8, trimmed here (blanks at both ends).
    void AccodaUtf8(QByteArrayView codice, QByteArrayView descrizione, qint64 id, Tabella tabella,
                    bool marcata = false);
    /// Queues a piece of rows as it is.
    void AccodaBlocco(Blocco&& blocco);
    /// Rows queued, shown or not.
    int Accodate() const { return m_righe; }
    /// Makes the queued rows visible to the views.
    void Pubblica();

    QString TestoRiga(int riga) const;
    qint64 Id(int riga) const;
    Tabella TabellaRiga(int riga) const;

    /// The code right-aligned in 15 characters; a longer code keeps its last 15.
    static QString ColonnaCodice(const QString& codice);

private:
    /// The piece that holds `riga`, and the row's place in it.
    const Blocco& Trova(int riga, size_t& dentro) const;
    Blocco& UltimoPezzo();

    std::vector<Blocco> m_pezzi;
    std::vector<int> m_inizi;   // the first row of each piece
    int m_righe = 0;
    int m_pubblicate = 0;
};
