#pragma once
#include <QAbstractListModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QVector>

/// The rows of ListProdotti. Each row keeps only its compact fields (code,
/// description, id, the table it came from, the marked form) and makes its
/// text in data(), so a code search that lists a million products stays light.
/// Rows are queued with Accoda() while a search runs and reach the view with
/// Pubblica(), one insertion per pass.
class ModelloRisultati : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Tabella : quint8 { Prodotti, ProdottiC };
    enum Ruolo { RuoloId = Qt::UserRole, RuoloTabella };

    explicit ModelloRisultati(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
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
    /// Makes the queued rows visible to the views.
    void Pubblica();

    /// Rows made away from the model (another thread), queued at once with AccodaBlocco.
    class Blocco {
    public:
        void Accoda(QByteArrayView codice, QByteArrayView descrizione, qint64 id, Tabella tabella,
                    bool marcata = false);
        qsizetype Righe() const { return m_righe.size(); }
        void Aggiungi(const Blocco& altro);

    private:
        friend class ModelloRisultati;
        struct Riga {
            qint64 id;
            qint64 inizio;
            quint32 lungCodice;
            quint32 lungDescrizione;
            Tabella tabella;
            bool marcata;
        };
        QByteArray m_testo;
        QVector<Riga> m_righe;
    };
    void AccodaBlocco(const Blocco& blocco);
    /// Gives back the memory a growing list keeps in reserve.
    void Compatta();

    QString TestoRiga(int riga) const;
    qint64 Id(int riga) const { return m_righe.at(riga).id; }
    Tabella TabellaRiga(int riga) const { return m_righe.at(riga).tabella; }

    /// The code right-aligned in 15 characters; a longer code keeps its last 15.
    static QString ColonnaCodice(const QString& codice);

private:
    // inizio: the code's first byte in m_testo (UTF-8); the description follows it
    using Riga = Blocco::Riga;
    QByteArray m_testo;
    QVector<Riga> m_righe;
    int m_pubblicate = 0;
};
