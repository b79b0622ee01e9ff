#pragma once
// The counted list's lines as the data functions read them and the list's model shows them.
#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringView>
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
