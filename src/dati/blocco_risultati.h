#pragma once
#include <QByteArray>
#include <QByteArrayView>


#include <vector>

class ModelloRisultati;
enum class Tabella : quint8;

/// A piece of the rows of a search's results (ModelloRisultati), made anywhere (another
/// thread too) and handed over whole.
class BloccoRisultati {
public:
    /// Codice and descrizione as UTF-8, without the blanks at both ends.
    void Accoda(QByteArrayView codice, QByteArrayView descrizione, qint64 id, Tabella tabella,
                bool marcata = false);
    qsizetype Righe() const { return qsizetype(m_righe.size()); }
    qsizetype Byte() const { return qsizetype(m_testo.size()); }
    /// Room made at once for this many rows and bytes of text.
    void Riserva(qsizetype righe, qsizetype byte);
    /// The room made and not used given back (the text shrinks where it lies).
    void Stringi();
    /// A row of `byte` bytes of text fits in the room made, without growing.
    bool Entra(qsizetype byte) const
    {
        return m_righe.size() < m_righe.capacity() && m_testo.size() + byte <= m_testo.capacity();
    }
    /// No more rows fit: the text's offsets are 30 bits.
    bool Pieno() const { return size_t(m_testo.size()) >= MassimoTesto; }

private:
    friend class ModelloRisultati;
    static constexpr size_t MassimoTesto = size_t(1) << 29;
    static constexpr quint32 Marcata = 1u << 30, DaEliminati = 1u << 31, Lunghezza = Marcata - 1;
    void AccodaTesti(QByteArrayView codice, QByteArrayView descrizione, qint64 id, Tabella tabella,
                     bool marcata);
    // 16 bytes a row: the description is the text between the code and
    // the next row's code
    struct Riga {
        qint64 id;
        quint32 inizio;   // the code's first byte in m_testo
        quint32 codice;   // the code's length, and the two flags above
    };
    QByteArrayView Codice(size_t riga) const;
    QByteArrayView Descrizione(size_t riga) const;
    QByteArray m_testo;   // grows by realloc: a long piece's text is not copied
    std::vector<Riga> m_righe;
};
