/*
 * Serves search results to a Qt list view, making each row's text on demand from compact pieces.
 * Queued rows go into m_pezzi and raise m_righe at once, while the view is told only of the first
 * m_pubblicate until Pubblica announces the rest. m_inizi runs parallel to m_pezzi and holds each
 * piece's first row number, so Trova can turn a list row into a piece and a place inside it.
 */
#include "ui/inventario/risultati_modello.h"

#include "core/tabelle.h"

#include <algorithm>

namespace {
const QString Spazi100(100, QLatin1Char(' '));
const QString Eli = QStringLiteral("Eli.");

// A piece the model fills itself holds at most this many rows, so that a
// long list grows by new pieces instead of moving the old rows.
constexpr size_t RighePezzo = 65536;

}   // namespace

ModelloRisultati::ModelloRisultati(QObject* parent) : QAbstractListModel(parent) {}

int ModelloRisultati::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_pubblicate;
}

// The view asks for the index of every row each time it lays the list out:
// the checks of QAbstractListModel::index without its two virtual calls.
QModelIndex ModelloRisultati::index(int riga, int colonna, const QModelIndex& parent) const
{
    if (riga < 0 || riga >= m_pubblicate || colonna != 0 || parent.isValid())
        return {};
    return createIndex(riga, 0);
}

QVariant ModelloRisultati::data(const QModelIndex& indice, int ruolo) const
{
    if (!indice.isValid() || indice.row() >= m_pubblicate || indice.column() != 0)
        return {};
    switch (ruolo) {
    case Qt::DisplayRole:
        return TestoRiga(indice.row());
    case RuoloId:
        return Id(indice.row());
    case RuoloTabella:
        return int(TabellaRiga(indice.row()));
    default:
        return {};
    }
}

void ModelloRisultati::Svuota()
{
    // Rows queued but not yet published are dropped too; clear() keeps the vectors' capacity,
    // hence the request to shrink.
    beginResetModel();
    m_pezzi.clear();
    m_pezzi.shrink_to_fit();
    m_inizi.clear();
    m_inizi.shrink_to_fit();
    m_righe = 0;
    m_pubblicate = 0;
    endResetModel();
}

ModelloRisultati::Blocco& ModelloRisultati::UltimoPezzo()
{
    // The last piece may be one handed over by AccodaBlocco: it is filled further while it has
    // room. The new start is m_righe as it stands, so callers raise m_righe only after this call.
    if (m_pezzi.empty() || m_pezzi.back().m_righe.size() >= RighePezzo || m_pezzi.back().Pieno()) {
        m_pezzi.emplace_back();
        m_inizi.push_back(m_righe);
    }
    return m_pezzi.back();
}

void ModelloRisultati::Accoda(const QString& codice, const QString& descrizione, qint64 id,
                              Tabella tabella, bool marcata)
{
    UltimoPezzo().AccodaTesti(codice.toUtf8(), descrizione.toUtf8(), id, tabella, marcata);
    ++m_righe;
}

void ModelloRisultati::AccodaUtf8(QByteArrayView codice, QByteArrayView descrizione, qint64 id,
                                  Tabella tabella, bool marcata)
{
    UltimoPezzo().Accoda(codice, descrizione, id, tabella, marcata);
    ++m_righe;
}

void ModelloRisultati::AccodaBlocco(Blocco&& blocco)
{
    if (blocco.m_righe.empty())
        return;
    // Counted before the move, which may leave blocco empty.
    const int righe = int(blocco.m_righe.size());
    m_pezzi.push_back(std::move(blocco));
    m_inizi.push_back(m_righe);
    m_righe += righe;
}

void ModelloRisultati::Pubblica()
{
    // Without new rows the range would end before it starts, which beginInsertRows does not
    // accept. With 3 rows published and 5 queued, it announces rows 3 to 4.
    if (m_righe == m_pubblicate)
        return;
    beginInsertRows({}, m_pubblicate, m_righe - 1);
    m_pubblicate = m_righe;
    endInsertRows();
}

const ModelloRisultati::Blocco& ModelloRisultati::Trova(int riga, size_t& dentro) const
{
    Q_ASSERT(riga >= 0 && riga < m_righe);
    // the piece whose first row is the last one not past `riga`
    const auto i = size_t(std::upper_bound(m_inizi.begin(), m_inizi.end(), riga) - m_inizi.begin()) - 1;
    // With starts 0, 65536 and 70000, row 65540 gives piece 1 and place 4.
    const Blocco& b = m_pezzi.at(i);
    dentro = size_t(riga - m_inizi[i]);
    Q_ASSERT(dentro < b.m_righe.size());
    return b;
}

qint64 ModelloRisultati::Id(int riga) const
{
    size_t dentro = 0;
    return Trova(riga, dentro).m_righe[dentro].id;
}

Tabella ModelloRisultati::TabellaRiga(int riga) const
{
    size_t dentro = 0;
    // The table is kept as a flag bit in the row's codice field.
    return Trova(riga, dentro).m_righe[dentro].codice & Blocco::DaEliminati ? Tabella::ProdottiC
                                                                            : Tabella::Prodotti;
}

QString ModelloRisultati::ColonnaCodice(const QString& codice)
{
    // "ABC" becomes 18 characters, cut to 12 blanks and "ABC".
    return (QString(15, QLatin1Char(' ')) + codice).right(15);
}

QString ModelloRisultati::TestoRiga(int riga) const
{
    size_t dentro = 0;
    const Blocco& b = Trova(riga, dentro);
    const QString codice = QString::fromUtf8(b.Codice(dentro));
    const QString descrizione = QString::fromUtf8(b.Descrizione(dentro));
    const QString id = QString::number(b.m_righe[dentro].id);
    if (!(b.m_righe[dentro].codice & Blocco::Marcata))
        return ColonnaCodice(codice) + QStringLiteral(" - ") + descrizione + Spazi100 + id;
    return QLatin1Char('*') + ColonnaCodice(codice) + QStringLiteral(" - ") + descrizione
        + QStringLiteral("     ") + Eli + Spazi100 + id + Eli;
}
