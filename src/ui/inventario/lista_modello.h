#pragma once
#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

/// The lines of lvwProdotti, one per counted row, kept as typed columns. A
/// reload reads into a RigheInventario and hands it over in one reset.
struct RigheInventario {
    /// The five texts of a line follow one another, so that a reload of a
    /// long list makes no string per cell: as Latin-1 in `testi` when every
    /// character of the line fits in it (nearly every line: a byte a
    /// character), else as UTF-16 in `testiLarghi`, and then the line's
    /// `inizio` is below 0 (~inizio is its first character there).
    enum Campo : quint8 { TestoDescrizione,
                          TestoBarcode,
                          TestoCategoria,
                          TestoUM,
                          TestoCodInterno,
                          NumeroTesti };
    QByteArray testi;
    QString testiLarghi;
    QVector<qsizetype> inizio;                            // first character of a line's texts
    QVector<std::array<qint32, NumeroTesti>> lunghezze;   // their lengths, in the order above
    QVector<qint16> idCategoria, modificato;
    QVector<double> prezzoPubblico, prezzoAcquisto, giacenzaReale, giacenzaStatistica;
    QVector<qint64> giorno;   // Julian day of DataModifica
    QVector<qint32> ora;      // milliseconds since midnight, 0 without a time of day
    QVector<qint32> id, idTarvino, idEliminato;
    /// Where a reader puts a line's texts before AggiungiDopoTesti stores them.
    QString letti;

    qsizetype size() const { return id.size(); }
    /// A text as QLatin1String or QStringView, as it is kept.
    QAnyStringView Testo(qsizetype riga, Campo campo) const;
    void reserve(qsizetype n);
    void clear();
    /// One line.
    void Aggiungi(const QString& descrizione, const QString& barcode, qint16 idCategoria,
                  const QString& categoria, const QString& um, const QString& codInterno,
                  qint16 modificato, double prezzoPubblico, double prezzoAcquisto,
                  double giacenzaReale, double giacenzaStatistica, qint64 giorno, qint32 ora,
                  qint32 id, qint32 idTarvino, qint32 idEliminato);
    /// The next line's five texts, in UTF-8, put in `testi` at once when every
    /// character is Latin-1 and the UTF-8 well formed (their lengths in `l`):
    /// AggiungiDopoTesti then takes them in place of `letti`, AnnullaTesti
    /// drops them. False, and nothing put, otherwise.
    bool TestiLatin1(const std::array<QByteArray, NumeroTesti>& utf8, std::array<qint32, NumeroTesti>& l);
    /// Drops the texts read for a line that is not added.
    void AnnullaTesti();
    /// One line whose five texts are `letti` (or those of TestiLatin1), in the
    /// order of Campo, with the lengths `l`; `letti` is emptied.
    void AggiungiDopoTesti(const std::array<qint32, NumeroTesti>& l, qint16 idCategoria, qint16 modificato,
                           double prezzoPubblico, double prezzoAcquisto, double giacenzaReale,
                           double giacenzaStatistica, qint64 giorno, qint32 ora, qint32 id, qint32 idTarvino,
                           qint32 idEliminato);
    /// Lines [da, da + n) replaced by every line of `nuove`.
    void Sostituisci(qsizetype da, qsizetype n, const RigheInventario& nuove);
    /// Every line of `altre` after these, moved.
    void Accoda(RigheInventario&& altre);
    /// Lines [da, da + n), as lines of their own.
    RigheInventario Parte(qsizetype da, qsizetype n) const;
    /// Lines put in key order, when they are not already.
    void OrdinaPerChiave();

private:
    void Copia(qsizetype r, const RigheInventario& da, qsizetype rd);
    /// `t` (a line's texts) into the buffer it fits in; the line's `inizio`.
    qsizetype Deposita(QStringView t);
    qsizetype m_scarto = 0;         // characters of `testi` no line points at any more
    qsizetype m_scartoLarghi = 0;   // the same of `testiLarghi`
    qsizetype m_pronti = -1;        // where the texts of TestiLatin1 begin in `testi`
};

/// The characters of a text of RigheInventario kept as Latin-1, a byte
/// each; null for one kept as UTF-16.
const uchar* BytesLatin1(QAnyStringView t);
/// The order of two texts of the list without regard to letter case, as
/// QStringView::compare(Qt::CaseInsensitive) gives it for the same characters.
int ConfrontaTesti(QAnyStringView a, QAnyStringView b);
/// True when `testo` holds `parte`, without regard to letter case, as
/// QStringView::contains(Qt::CaseInsensitive) says.
bool ContieneTesto(QAnyStringView testo, QStringView parte);

/// Text of a date of the list and of the listing: the short date, then the
/// time of day only when there is one.
QString TestoDataInventario(qint64 giorno, qint32 ora);

/// A count kept on the station while the database could not be reached: a
/// line of its own after the stored rows, until it is applied.
struct RigaInAttesa {
    qint64 voce = 0;   // in the station's journal
    QString descrizione, barcode, codInterno;
    double quantita = 0, prezzoPubblico = 0, prezzoAcquisto = 0, giacenzaStatistica = 0;
    qint64 idTarvino = 0, idEliminato = 0;
    qint64 giorno = 0;           // Julian day of the count
    bool daVerificare = false;   // waits for the operator (an unknown code, a total that cannot be told)
    bool operator==(const RigaInAttesa&) const = default;
};

/// The counted rows of lvwProdotti: typed columns, texts made in data() for
/// the rows on screen only. No columns until ImpostaColonne; a check box in
/// column 0 of every line; one line may carry the highlight of the last save.
class ModelloInventario : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna {
        Descrizione,
        ID,
        UM,
        QtaReale,
        QtaTarvino,
        PrezzoP,
        CodInterno,
        Barcode,
        IDCategoria,
        Categoria,
        DataInv,
        Modifica,
        IVA,
        PrezzoAcq,
        IdTarvino,
        IdEliminato,
        NumeroColonne
    };

    explicit ModelloInventario(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    /// All the roles a cell's paint asks, the cell checked once.
    void multiData(const QModelIndex& indice, QModelRoleDataSpan ruoli) const override;
    bool setData(const QModelIndex& indice, const QVariant& valore, int ruolo = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    /// The column headers; lines show as many cells as there are headers.
    void ImpostaColonne(const QStringList& intestazioni);
    /// Removes every line (check marks and highlight go with them).
    void Svuota();
    /// Puts these lines in place of the present ones.
    void Carica(RigheInventario righe);

    /// The cell's text as the list shows it.
    QString Testo(int riga, int colonna) const;
    const RigheInventario& righe() const { return m_righe; }
    /// First line whose key is `id`, -1 when none.
    int RigaDiChiave(qint64 id) const;
    /// The highest key of the lines, 0 when there are none.
    qint64 ChiaveMassima() const;
    /// Keys and counted quantities of the lines whose key is above `chiave`, in key order.
    void RigheOltre(qint64 chiave, QVector<qint32>& id, QVector<double>& giacenzaReale) const;

    /// Value sums of every line at purchase prices, in line order.
    void Somme(double& statistico, double& reale) const;
    /// Puts one saved row (a RigheInventario of one line, as stored) in the
    /// list: in place of the line of its key, or in key order. Its line.
    int Applica(const RigheInventario& riga);
    /// The lines whose key lies in [da, a) replaced by `righe`, in key order.
    /// Lines that stay keep their check mark; the highlight stays on its key.
    void SostituisciIntervallo(qint64 da, qint64 a, const RigheInventario& righe);
    /// Grows at every change of the lines.
    quint64 Generazione() const { return m_generazione; }
    /// True when no line with a key in [da, a) was put here since generation
    /// `g` by Applica, and the list was not loaded again since.
    bool IntattoDa(quint64 g, qint64 da, qint64 a) const;
    /// Removes every check mark, as a reload does.
    void TogliSpunte();

    bool Spuntata(int riga) const;
    void ImpostaSpunta(int riga, bool spuntata);
    /// The lines of the counts waiting on the station, after the stored
    /// ones: a reload or a refresh of the stored rows leaves them be.
    void ImpostaInAttesa(const QVector<RigaInAttesa>& attese);
    const QVector<RigaInAttesa>& InAttesa() const { return m_attese; }
    /// Lines of stored rows (the first ones); the waiting lines follow.
    int RigheSalvate() const { return int(m_righe.size()); }
    /// The waiting line `riga` of the list, null for a stored row.
    const RigaInAttesa* Attesa(int riga) const;

    /// Blue bold line with its counted quantity in red; -1 removes it.
    void Evidenzia(int riga);
    int Evidenziata() const { return m_evidenziata; }

private:
    QVariant Dato(int riga, int colonna, int ruolo) const;
    QString TestoInAttesa(const RigaInAttesa& a, int colonna) const;
    QStringList m_intestazioni;
    RigheInventario m_righe;
    QVector<RigaInAttesa> m_attese;
    QVector<quint8> m_spunte;
    int m_evidenziata = -1;
    bool m_ordinata = true;   // keys ascending: ranges are runs of lines
    quint64 m_generazione = 0;
    quint64 m_generazioneCaricata = 0;   // of the last Carica
    struct Applicata {
        quint64 generazione;
        qint64 chiave;
    };
    QVector<Applicata> m_applicate;   // since the last Carica
    /// Lines from `riga` on changed: their running sums are made again.
    void CambiateDa(qsizetype riga);
    static constexpr qsizetype Passo = 256;
    mutable QVector<std::array<double, 2>> m_parziali;   // Somme of the lines before every Passo-th
    mutable qsizetype m_parzialiValidi = 0;              // of m_parziali, those that hold
};
