/*
 * Feeds a table view with stored lines, held column by column, followed by lines still waiting for
 * the database: a row below m_righe.size() is stored, one from there on is pending. While
 * m_ordinata holds, the stored lines are in key order and keys are found by bisection. Check
 * marks, the highlighted row and the cached running sums go by row position, so Carica, Applica
 * and SostituisciIntervallo keep them in step with the lines. A generation counter and a log of
 * single-line changes tell whether a range of keys was touched after a given moment.
 */
#include "ui/inventario/lista_modello.h"

#include "core/numeri.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <numeric>

ModelloInventario::ModelloInventario(QObject* parent) : QAbstractTableModel(parent) {}

int ModelloInventario::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size() + m_attese.size());
}

int ModelloInventario::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_intestazioni.size());
}

// Gives the pending line behind a row, or null for a stored or out-of-range row. With 10 stored
// lines and 2 pending ones, row 11 gives a = 1, the second pending line, while row 9 gives a = -1
// and so null.
const RigaInAttesa* ModelloInventario::Attesa(int riga) const
{
    const qsizetype a = riga - m_righe.size();
    return riga >= 0 && a >= 0 && a < m_attese.size() ? &m_attese[a] : nullptr;
}

QString ModelloInventario::TestoInAttesa(const RigaInAttesa& a, int colonna) const
{
    switch (colonna) {
    // the mark: never taken for a stored row, whatever the colour shows
    case Descrizione:
        return (a.daVerificare ? QStringLiteral("\u25B2 DA VERIFICARE: ") : QStringLiteral("\u25CF IN ATTESA: "))
            + (a.descrizione.isEmpty() ? QStringLiteral("in attesa di verifica") : a.descrizione);
    case ID: return QStringLiteral("-");
    case QtaReale: return QLatin1Char('+') + TestoNumero(a.quantita);
    case QtaTarvino: return TestoNumero(a.giacenzaStatistica);
    case PrezzoP: return TestoNumero(a.prezzoPubblico);
    case CodInterno: return a.codInterno;
    case Barcode: return a.barcode;
    case DataInv: return TestoDataInventario(a.giorno, 0);
    case PrezzoAcq: return TestoNumero(a.prezzoAcquisto);
    case IdTarvino: return QString::number(a.idTarvino);
    case IdEliminato: return QString::number(a.idEliminato);
    default: return {};
    }
}

void ModelloInventario::ImpostaInAttesa(const QVector<RigaInAttesa>& attese)
{
    // An unchanged list sends no signals, so a view is not disturbed when the same lines are set
    // again.
    if (attese == m_attese)
        return;
    const int primo = int(m_righe.size());
    // Qt's row signals need at least one row, hence the test for empty on both sides. Removing and
    // inserting only the tail, in place of a reset, leaves the view's state on the stored lines
    // alone.
    if (!m_attese.isEmpty()) {
        beginRemoveRows({}, primo, primo + int(m_attese.size()) - 1);
        m_attese.clear();
        endRemoveRows();
    }
    if (!attese.isEmpty()) {
        beginInsertRows({}, primo, primo + int(attese.size()) - 1);
        m_attese = attese;
        endInsertRows();
    }
}

QString ModelloInventario::Testo(int r, int colonna) const
{
    // Pending rows must be tried first: past this point r indexes the stored columns directly.
    if (const RigaInAttesa* a = Attesa(r))
        return TestoInAttesa(*a, colonna);
    if (r < 0 || r >= m_righe.size())
        return {};
    const RigheInventario& x = m_righe;
    switch (colonna) {
    case Descrizione: return x.Testo(r, RigheInventario::TestoDescrizione).toString();
    case ID: return QString::number(x.id[r]);
    case UM: return x.Testo(r, RigheInventario::TestoUM).toString();
    case QtaReale: return TestoNumero(x.giacenzaReale[r]);
    case QtaTarvino: return TestoNumero(x.giacenzaStatistica[r]);
    case PrezzoP: return TestoNumero(x.prezzoPubblico[r]);
    case CodInterno: return x.Testo(r, RigheInventario::TestoCodInterno).toString();
    case Barcode: return x.Testo(r, RigheInventario::TestoBarcode).toString();
    case IDCategoria: return QString::number(x.idCategoria[r]);
    case Categoria: return x.Testo(r, RigheInventario::TestoCategoria).toString();
    case DataInv: return TestoDataInventario(x.giorno[r], x.ora[r]);
    case Modifica: return QString::number(x.modificato[r]);
    case IVA: return {};
    case PrezzoAcq: return TestoNumero(x.prezzoAcquisto[r]);
    case IdTarvino: return QString::number(x.idTarvino[r]);
    case IdEliminato: return QString::number(x.idEliminato[r]);
    default: return {};
    }
}

QVariant ModelloInventario::data(const QModelIndex& indice, int ruolo) const
{
    if (!checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return Dato(indice.row(), indice.column(), ruolo);
}

void ModelloInventario::multiData(const QModelIndex& indice, QModelRoleDataSpan ruoli) const
{
    // The index is checked once for the whole set of roles. An invalid one clears each entry, so
    // that no value from an earlier call is left in the span.
    const bool valido = checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
    for (QModelRoleData& d : ruoli) {
        if (valido)
            d.setData(Dato(indice.row(), indice.column(), d.role()));
        else
            d.clearData();
    }
}

QVariant ModelloInventario::Dato(int r, int c, int ruolo) const
{
    if (const RigaInAttesa* a = Attesa(r)) {
        // dark orange on a pale yellow: a count the database does not have yet
        switch (ruolo) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: return TestoInAttesa(*a, c);
        case Qt::ForegroundRole: return QBrush(a->daVerificare ? QColor(170, 0, 0) : QColor(160, 80, 0));
        case Qt::BackgroundRole: return QBrush(a->daVerificare ? QColor(255, 220, 220) : QColor(255, 243, 176));
        case Qt::FontRole: {
            QFont f;
            f.setItalic(true);
            return f;
        }
        case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
        }
    }
    if (r < 0 || r >= m_righe.size())
        return {};
    switch (ruolo) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return Testo(r, c);
    case Qt::CheckStateRole:
        // m_spunte has one entry per stored line, so r, already checked against m_righe, is a
        // valid position in it too. Code that adds or removes stored lines must resize both.
        if (c == Descrizione)
            return m_spunte[r] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (r == m_evidenziata)
            return QBrush(c == QtaReale ? QColor(255, 0, 0) : QColor(0, 0, 255));
        return {};
    case Qt::FontRole:
        if (r == m_evidenziata) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool ModelloInventario::setData(const QModelIndex& indice, const QVariant& valore, int ruolo)
{
    if (ruolo != Qt::CheckStateRole || indice.column() != Descrizione
        || !checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    ImpostaSpunta(indice.row(), valore.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ModelloInventario::flags(const QModelIndex& indice) const
{
    if (!indice.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Pending lines have no entry in m_spunte, so they get no check box.
    if (indice.column() == Descrizione && indice.row() < m_righe.size())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModelloInventario::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const
{
    if (orientamento != Qt::Horizontal || sezione < 0 || sezione >= m_intestazioni.size())
        return QAbstractTableModel::headerData(sezione, orientamento, ruolo);
    if (ruolo == Qt::DisplayRole)
        return m_intestazioni[sezione];
    if (ruolo == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void ModelloInventario::ImpostaColonne(const QStringList& intestazioni)
{
    beginResetModel();
    m_intestazioni = intestazioni;
    endResetModel();
}

void ModelloInventario::Svuota()
{
    Carica(RigheInventario());
}

void ModelloInventario::Carica(RigheInventario righe)
{
    beginResetModel();
    m_righe = std::move(righe);
    // Nothing summed for the old lines may be reused. This leaves at most entry 0 valid, the sum
    // of no lines, which is zero for any list.
    CambiateDa(0);
    // In key order, so that a range of keys is a run of lines. Both databases
    // hand the rows over in that order already.
    m_righe.OrdinaPerChiave();
    m_ordinata = true;
    // Marks and highlight go by position and would land on unrelated lines after a load, so both
    // start afresh.
    m_spunte = QVector<quint8>(m_righe.size(), 0);
    m_evidenziata = -1;
    // The load gets a generation of its own, and IntattoDa refuses anything older. The log can
    // therefore be emptied: its entries matter only to generations that are now refused anyway.
    m_generazioneCaricata = ++m_generazione;
    m_applicate.clear();
    endResetModel();
}

int ModelloInventario::RigaDiChiave(qint64 id) const
{
    const auto& ids = m_righe.id;
    // Bisection is right only on ascending keys; otherwise the lines are scanned and the first
    // match wins. A missing key gives -1 either way.
    if (m_ordinata) {
        const auto i = std::lower_bound(ids.cbegin(), ids.cend(), id);
        return i != ids.cend() && *i == id ? int(i - ids.cbegin()) : -1;
    }
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return int(i);
    return -1;
}

qint64 ModelloInventario::ChiaveMassima() const
{
    const auto& ids = m_righe.id;
    if (ids.isEmpty())
        return 0;
    return m_ordinata ? ids.last() : *std::max_element(ids.cbegin(), ids.cend());
}

// Collects the keys strictly greater than chiave with their real stock, in ascending key order
// whichever branch runs. The two output vectors are emptied first and stay parallel: entry n of
// one belongs to entry n of the other.
void ModelloInventario::RigheOltre(qint64 chiave, QVector<qint32>& id, QVector<double>& giacenzaReale) const
{
    const auto& ids = m_righe.id;
    std::vector<std::pair<qint32, double>> r;
    if (m_ordinata) {
        for (auto i = std::upper_bound(ids.cbegin(), ids.cend(), chiave); i != ids.cend(); ++i)
            r.emplace_back(*i, m_righe.giacenzaReale[i - ids.cbegin()]);
    } else {
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (ids[i] > chiave)
                r.emplace_back(ids[i], m_righe.giacenzaReale[i]);
        std::sort(r.begin(), r.end());
    }
    id.clear();
    giacenzaReale.clear();
    for (const auto& [k, g] : r) {
        id.append(k);
        giacenzaReale.append(g);
    }
}

bool ModelloInventario::Spuntata(int riga) const
{
    return riga >= 0 && riga < m_spunte.size() && m_spunte[riga];
}

void ModelloInventario::ImpostaSpunta(int riga, bool spuntata)
{
    // This bound also turns away pending rows, and an unchanged mark sends no signal.
    if (riga < 0 || riga >= m_spunte.size() || bool(m_spunte[riga]) == spuntata)
        return;
    m_spunte[riga] = spuntata ? 1 : 0;
    const QModelIndex i = index(riga, Descrizione);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

void ModelloInventario::Evidenzia(int riga)
{
    // A row past the stored lines, pending ones included, means no highlight.
    if (riga >= m_righe.size())
        riga = -1;
    const int prima = m_evidenziata;
    m_evidenziata = riga;
    if (columnCount() == 0)
        return;
    const int ultima = columnCount() - 1;
    // The row that loses the highlight must be repainted as well as the one that gains it; -1 on
    // either side is skipped.
    for (int r : {prima, riga})
        if (r >= 0 && r < m_righe.size())
            Q_EMIT dataChanged(index(r, 0), index(r, ultima), {Qt::ForegroundRole, Qt::FontRole});
}

void ModelloInventario::Somme(double& statistico, double& reale) const
{
    // The running sums before the first line changed stay, kept at every
    // Passo-th line: a line added at the end costs at most a step of lines,
    // not the whole list again. The same additions in the same order, so the
    // same totals to the last bit.
    const RigheInventario& x = m_righe;
    const qsizetype n = x.size();
    const qsizetype tappe = n / Passo + 1;   // the sum of lines [0, k * Passo) for each k
    m_parziali.resize(tappe);
    qsizetype k = std::min(m_parzialiValidi, tappe);
    if (k == 0) {
        m_parziali[0] = {0, 0};
        k = 1;
    }
    std::array<double, 2> s = m_parziali[k - 1];
    // plain pointers: the vector's own operator[] checks for a detach at every line
    const double* acquisto = x.prezzoAcquisto.constData();
    const double* statistica = x.giacenzaStatistica.constData();
    const double* giacenza = x.giacenzaReale.constData();
    std::array<double, 2>* parziali = m_parziali.data();
    for (qsizetype i = (k - 1) * Passo; i < n; ++i) {
        s[0] += acquisto[i] * statistica[i];
        s[1] += acquisto[i] * giacenza[i];
        // A full step has just been closed, so its sum is stored. The index stays below tappe even
        // when n is an exact multiple of Passo.
        if ((i + 1) % Passo == 0)
            parziali[(i + 1) / Passo] = s;
    }
    m_parzialiValidi = tappe;
    statistico = s[0];
    reale = s[1];
}

void ModelloInventario::CambiateDa(qsizetype riga)
{
    // Entry k covers the lines before k * Passo, so those up to riga / Passo do not contain the
    // changed line and survive. The min keeps a later change from reviving entries an earlier one
    // dropped. Every edit of the stored lines must call this, or Somme returns stale totals.
    m_parzialiValidi = std::min(m_parzialiValidi, riga / Passo + 1);
}

void ModelloInventario::TogliSpunte()
{
    const auto i = std::find(m_spunte.cbegin(), m_spunte.cend(), quint8(1));
    if (i == m_spunte.cend())
        return;
    const int prima = int(i - m_spunte.cbegin());
    m_spunte.fill(0);
    // One signal spans everything from the first marked line to the end, rather than one for each
    // mark.
    Q_EMIT dataChanged(index(prima, Descrizione), index(rowCount() - 1, Descrizione), {Qt::CheckStateRole});
}

// Puts in a single line, replacing the one with the same key or inserting it, and returns its row,
// or -1 unless exactly one line is given. A replaced line keeps its check mark and highlight.
int ModelloInventario::Applica(const RigheInventario& riga)
{
    if (riga.size() != 1)
        return -1;
    const qint64 chiave = riga.id[0];
    // Logged for replacements and insertions alike, so IntattoDa can tell that data read before
    // this moment is out of date for this key.
    m_applicate.append({++m_generazione, chiave});
    int r = RigaDiChiave(chiave);
    if (r >= 0) {
        m_righe.Sostituisci(r, 1, riga);
        CambiateDa(r);
        if (columnCount() > 0)
            Q_EMIT dataChanged(index(r, 0), index(r, columnCount() - 1));
        return r;
    }
    const auto& ids = m_righe.id;
    // In an ordered list the new line goes before the first greater key, which keeps bisection
    // valid; otherwise it goes at the end.
    r = m_ordinata ? int(std::lower_bound(ids.cbegin(), ids.cend(), chiave) - ids.cbegin()) : int(ids.size());
    beginInsertRows({}, r, r);
    m_righe.Sostituisci(r, 0, riga);
    CambiateDa(r);
    m_spunte.insert(r, 1, 0);
    // The highlighted line has been pushed down by one. With no highlight, -1 is below any r and
    // stays as it is.
    if (m_evidenziata >= r)
        ++m_evidenziata;
    endInsertRows();
    return r;
}

// Tells whether no Applica has touched the keys from da up to, but not including, a since
// generation g. If key 120 was applied at generation 8, then for g = 7 the range 100 to 200 gives
// false and 200 to 300 gives true. Replaced ranges are not logged, so they do not count.
bool ModelloInventario::IntattoDa(quint64 g, qint64 da, qint64 a) const
{
    if (g < m_generazioneCaricata)
        return false;
    for (const Applicata& x : m_applicate)
        if (x.generazione > g && x.chiave >= da && x.chiave < a)
            return false;
    return true;
}

// Makes the stored lines with keys from da up to, but not including, a equal to righe, which must
// be in ascending key order for the merge to work.
void ModelloInventario::SostituisciIntervallo(qint64 da, qint64 a, const RigheInventario& righe)
{
    if (!m_ordinata) {
        // lines appended out of order: put them in order first
        RigheInventario r = m_righe;
        // Carica drops marks and highlight and changes the row numbers, so both are remembered by
        // key and looked up again afterwards.
        const int evidenziata = m_evidenziata >= 0 ? m_righe.id[m_evidenziata] : -1;
        const QVector<quint8> spunte = m_spunte;
        const QVector<qint32> chiavi = m_righe.id;
        Carica(std::move(r));
        for (qsizetype i = 0; i < chiavi.size(); ++i)
            if (spunte[i])
                m_spunte[RigaDiChiave(chiavi[i])] = 1;
        if (evidenziata >= 0)
            m_evidenziata = RigaDiChiave(evidenziata);
    }
    ++m_generazione;
    const auto& ids = m_righe.id;
    // Rows p to q - 1 hold the range. With keys 90, 100, 150, 200 and a range of 100 to 200, p is
    // 1 and q is 3.
    const int p = int(std::lower_bound(ids.cbegin(), ids.cend(), da) - ids.cbegin());
    const int q = int(std::lower_bound(ids.cbegin(), ids.cend(), a) - ids.cbegin());
    const qint64 chiaveEvidenziata = m_evidenziata >= 0 ? ids[m_evidenziata] : -1;
    // The counts are compared first, so that std::equal cannot read past the end of righe.
    const bool stesseChiavi = q - p == righe.size() && std::equal(ids.cbegin() + p, ids.cbegin() + q, righe.id.cbegin());
    if (stesseChiavi) {
        // the common case: a total changed
        if (q == p)
            return;
        m_righe.Sostituisci(p, q - p, righe);
        CambiateDa(p);
        Q_EMIT dataChanged(index(p, 0), index(q - 1, qMax(0, columnCount() - 1)));
        return;
    }
    // Merged by key: a line that stays keeps its place and its check mark, so
    // that the lines around it (and the list's scroll position) do not move;
    // only runs of new keys go in and runs of vanished keys go out.
    int i = p, fine = q;
    qsizetype j = 0;
    const qsizetype n = righe.size();
    while (i < fine || j < n) {
        if (i < fine && (j == n || ids[i] < righe.id[j])) {
            int k = i;
            while (k < fine && (j == n || ids[k] < righe.id[j]))
                ++k;
            beginRemoveRows({}, i, k - 1);
            m_righe.Sostituisci(i, k - i, RigheInventario());
            CambiateDa(i);
            m_spunte.remove(i, k - i);
            // A highlight below the removed run moves up by its length; one inside the run is
            // dropped.
            if (m_evidenziata >= k)
                m_evidenziata -= k - i;
            else if (m_evidenziata >= i)
                m_evidenziata = -1;
            endRemoveRows();
            // i stays put, because the next old line has slid into its place.
            fine -= k - i;
        } else if (j < n && (i == fine || righe.id[j] < ids[i])) {
            qsizetype l = j;
            while (l < n && (i == fine || righe.id[l] < ids[i]))
                ++l;
            const int quante = int(l - j);
            beginInsertRows({}, i, i + quante - 1);
            m_righe.Sostituisci(i, 0, righe.Parte(j, quante));
            CambiateDa(i);
            m_spunte.insert(i, quante, 0);
            if (m_evidenziata >= i)
                m_evidenziata += quante;
            endInsertRows();
            // Stepping over the inserted lines keeps them from being compared as old ones.
            i += quante;
            fine += quante;
            j = l;
        } else {
            // Here both sides have a line left and the keys are equal, so the run holds at least
            // one line and the outer loop always advances.
            int k = i;
            qsizetype l = j;
            while (k < fine && l < n && ids[k] == righe.id[l]) {
                ++k;
                ++l;
            }
            m_righe.Sostituisci(i, k - i, righe.Parte(j, l - j));
            CambiateDa(i);
            Q_EMIT dataChanged(index(i, 0), index(k - 1, qMax(0, columnCount() - 1)));
            i = k;
            j = l;
        }
    }
    // A highlighted key inside the range is looked up again; if it has vanished, RigaDiChiave
    // gives -1 and the highlight is cleared.
    if (chiaveEvidenziata >= da && chiaveEvidenziata < a)
        Evidenzia(RigaDiChiave(chiaveEvidenziata));
}
