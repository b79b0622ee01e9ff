#include "ui/inventario/lista_modello.h"

#include "core/numeri.h"

#include <QBrush>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <numeric>

void RigheInventario::reserve(qsizetype n)
{
    inizio.reserve(n);
    lunghezze.reserve(n);
    idCategoria.reserve(n);
    modificato.reserve(n);
    for (auto* v : {&prezzoPubblico, &prezzoAcquisto, &giacenzaReale, &giacenzaStatistica})
        v->reserve(n);
    giorno.reserve(n);
    for (auto* v : {&ora, &id, &idTarvino, &idEliminato})
        v->reserve(n);
}

void RigheInventario::clear() { *this = RigheInventario(); }

qsizetype RigheInventario::Deposita(QStringView t)
{
    const char16_t* c = t.utf16();
    const qsizetype n = t.size();
    char16_t alti = 0;   // above 0xFF only when a character is
    for (qsizetype i = 0; i < n; ++i)
        alti |= c[i];
    if (alti > 0xFF) {
        const qsizetype da = testiLarghi.size();
        testiLarghi.append(t);
        return ~da;
    }
    const qsizetype da = testi.size();
    if (testi.capacity() < da + n)
        testi.reserve(std::max(testi.capacity() * 2, da + n));
    testi.resize(da + n);
    char* p = testi.data() + da;
    for (qsizetype i = 0; i < n; ++i)
        p[i] = char(c[i]);
    return da;
}

bool RigheInventario::TestiLatin1(const std::array<QByteArray, NumeroTesti>& utf8, std::array<qint32, NumeroTesti>& l)
{
    qsizetype n = 0;
    for (const QByteArray& x : utf8)
        n += x.size();
    const qsizetype da = testi.size();
    if (testi.capacity() < da + n)
        testi.reserve(std::max(testi.capacity() * 2, da + n));
    testi.resize(da + n);
    char* p = testi.data() + da;
    char* q = p;
    for (size_t k = 0; k < utf8.size(); ++k) {
        const auto* c = reinterpret_cast<const uchar*>(utf8[k].constData());
        const qsizetype m = utf8[k].size();
        char* inizioTesto = q;
        for (qsizetype i = 0; i < m; ++i) {
            if (c[i] < 0x80) {
                *q++ = char(c[i]);
            } else if ((c[i] == 0xC2 || c[i] == 0xC3) && i + 1 < m && (c[i + 1] & 0xC0) == 0x80) {
                // U+0080 to U+00FF: the two bytes' eight bits
                *q++ = char(((c[i] & 0x03) << 6) | (c[i + 1] & 0x3F));
                ++i;
            } else {
                testi.truncate(da);
                return false;
            }
        }
        l[k] = qint32(q - inizioTesto);
    }
    testi.truncate(da + (q - p));
    m_pronti = da;
    return true;
}

void RigheInventario::AnnullaTesti()
{
    if (m_pronti >= 0)
        testi.truncate(m_pronti);
    m_pronti = -1;
    letti.clear();
}

void RigheInventario::Aggiungi(const QString& descrizione_, const QString& barcode_, qint16 idCategoria_,
                               const QString& categoria_, const QString& um_, const QString& codInterno_,
                               qint16 modificato_, double prezzoPubblico_, double prezzoAcquisto_,
                               double giacenzaReale_, double giacenzaStatistica_, qint64 giorno_,
                               qint32 ora_, qint32 id_, qint32 idTarvino_, qint32 idEliminato_)
{
    letti.clear();
    for (const QString* t : {&descrizione_, &barcode_, &categoria_, &um_, &codInterno_})
        letti.append(*t);
    AggiungiDopoTesti({qint32(descrizione_.size()), qint32(barcode_.size()), qint32(categoria_.size()),
                       qint32(um_.size()), qint32(codInterno_.size())},
                      idCategoria_, modificato_, prezzoPubblico_, prezzoAcquisto_, giacenzaReale_,
                      giacenzaStatistica_, giorno_, ora_, id_, idTarvino_, idEliminato_);
}

void RigheInventario::AggiungiDopoTesti(const std::array<qint32, NumeroTesti>& l, qint16 idCategoria_,
                                        qint16 modificato_, double prezzoPubblico_, double prezzoAcquisto_,
                                        double giacenzaReale_, double giacenzaStatistica_, qint64 giorno_,
                                        qint32 ora_, qint32 id_, qint32 idTarvino_, qint32 idEliminato_)
{
    if (m_pronti >= 0) {
        inizio.append(m_pronti);
        m_pronti = -1;
    } else {
        inizio.append(Deposita(letti));
    }
    letti.clear();
    lunghezze.append(l);
    idCategoria.append(idCategoria_);
    modificato.append(modificato_);
    prezzoPubblico.append(prezzoPubblico_);
    prezzoAcquisto.append(prezzoAcquisto_);
    giacenzaReale.append(giacenzaReale_);
    giacenzaStatistica.append(giacenzaStatistica_);
    giorno.append(giorno_);
    ora.append(ora_);
    id.append(id_);
    idTarvino.append(idTarvino_);
    idEliminato.append(idEliminato_);
}

namespace {

qsizetype Caratteri(const std::array<qint32, RigheInventario::NumeroTesti>& l)
{
    qsizetype n = 0;
    for (qint32 x : l)
        n += x;
    return n;
}

}   // namespace

void RigheInventario::Copia(qsizetype r, const RigheInventario& da, qsizetype rd)
{
    const auto& l = da.lunghezze[rd];
    const qsizetype n = Caratteri(l);
    const qsizetype i = da.inizio[rd];
    if (i >= 0) {
        inizio[r] = testi.size();
        testi.append(da.testi.constData() + i, n);
    } else {
        inizio[r] = ~testiLarghi.size();
        testiLarghi.append(QStringView(da.testiLarghi).mid(~i, n));
    }
    lunghezze[r] = l;
    idCategoria[r] = da.idCategoria[rd];
    modificato[r] = da.modificato[rd];
    prezzoPubblico[r] = da.prezzoPubblico[rd];
    prezzoAcquisto[r] = da.prezzoAcquisto[rd];
    giacenzaReale[r] = da.giacenzaReale[rd];
    giacenzaStatistica[r] = da.giacenzaStatistica[rd];
    giorno[r] = da.giorno[rd];
    ora[r] = da.ora[rd];
    id[r] = da.id[rd];
    idTarvino[r] = da.idTarvino[rd];
    idEliminato[r] = da.idEliminato[rd];
}

void RigheInventario::Sostituisci(qsizetype da, qsizetype n, const RigheInventario& nuove)
{
    const qsizetype k = nuove.size();
    for (qsizetype i = da; i < da + n; ++i)
        (inizio[i] >= 0 ? m_scarto : m_scartoLarghi) += Caratteri(lunghezze[i]);
    const auto adatta = [&](auto& v) {
        if (k < n)
            v.remove(da + k, n - k);
        else if (k > n)
            v.insert(da + n, k - n, typename std::decay_t<decltype(v)>::value_type{});
    };
    adatta(inizio);
    adatta(lunghezze);
    adatta(idCategoria);
    adatta(modificato);
    adatta(prezzoPubblico);
    adatta(prezzoAcquisto);
    adatta(giacenzaReale);
    adatta(giacenzaStatistica);
    adatta(giorno);
    adatta(ora);
    adatta(id);
    adatta(idTarvino);
    adatta(idEliminato);
    // new texts go at the end of their buffer; once one is half dead both are packed again
    for (qsizetype i = 0; i < k; ++i)
        Copia(da + i, nuove, i);
    if ((m_scarto > 65536 && m_scarto > testi.size() / 2)
        || (m_scartoLarghi > 65536 && m_scartoLarghi > testiLarghi.size() / 2)) {
        QByteArray compatto;
        QString compattoLarghi;
        compatto.reserve(testi.size() - m_scarto);
        compattoLarghi.reserve(testiLarghi.size() - m_scartoLarghi);
        for (qsizetype r = 0; r < size(); ++r) {
            const qsizetype l = Caratteri(lunghezze[r]);
            const qsizetype i = inizio[r];
            if (i >= 0) {
                inizio[r] = compatto.size();
                compatto.append(testi.constData() + i, l);
            } else {
                inizio[r] = ~compattoLarghi.size();
                compattoLarghi.append(QStringView(testiLarghi).mid(~i, l));
            }
        }
        testi = std::move(compatto);
        testiLarghi = std::move(compattoLarghi);
        m_scarto = m_scartoLarghi = 0;
    }
}

void RigheInventario::Accoda(RigheInventario&& altre)
{
    if (size() == 0 && m_pronti < 0) {
        *this = std::move(altre);
        return;
    }
    const qsizetype primo = size(), stretti = testi.size(), larghi = testiLarghi.size();
    testi.append(altre.testi);
    testiLarghi.append(altre.testiLarghi);
    inizio.append(altre.inizio);
    for (qsizetype r = primo; r < inizio.size(); ++r)
        inizio[r] = inizio[r] >= 0 ? inizio[r] + stretti : ~(~inizio[r] + larghi);
    lunghezze.append(altre.lunghezze);
    idCategoria.append(altre.idCategoria);
    modificato.append(altre.modificato);
    prezzoPubblico.append(altre.prezzoPubblico);
    prezzoAcquisto.append(altre.prezzoAcquisto);
    giacenzaReale.append(altre.giacenzaReale);
    giacenzaStatistica.append(altre.giacenzaStatistica);
    giorno.append(altre.giorno);
    ora.append(altre.ora);
    id.append(altre.id);
    idTarvino.append(altre.idTarvino);
    idEliminato.append(altre.idEliminato);
    m_scarto += altre.m_scarto;
    m_scartoLarghi += altre.m_scartoLarghi;
    altre.clear();
}

RigheInventario RigheInventario::Parte(qsizetype da, qsizetype n) const
{
    RigheInventario r;
    r.inizio.resize(n);
    r.lunghezze.resize(n);
    r.idCategoria.resize(n);
    r.modificato.resize(n);
    for (auto* v : {&r.prezzoPubblico, &r.prezzoAcquisto, &r.giacenzaReale, &r.giacenzaStatistica})
        v->resize(n);
    r.giorno.resize(n);
    for (auto* v : {&r.ora, &r.id, &r.idTarvino, &r.idEliminato})
        v->resize(n);
    for (qsizetype i = 0; i < n; ++i)
        r.Copia(i, *this, da + i);
    return r;
}

void RigheInventario::OrdinaPerChiave()
{
    if (std::is_sorted(id.cbegin(), id.cend()))
        return;
    QVector<qsizetype> ordine(size());
    std::iota(ordine.begin(), ordine.end(), 0);
    std::stable_sort(ordine.begin(), ordine.end(), [this](qsizetype a, qsizetype b) { return id[a] < id[b]; });
    RigheInventario o;
    o.Sostituisci(0, 0, *this);   // sizes the columns
    o.testi.clear();
    o.testiLarghi.clear();
    for (qsizetype i = 0; i < ordine.size(); ++i)
        o.Copia(i, *this, ordine[i]);
    *this = std::move(o);
}

QAnyStringView RigheInventario::Testo(qsizetype riga, Campo campo) const
{
    const auto& l = lunghezze[riga];
    qsizetype da = 0;
    for (int i = 0; i < campo; ++i)
        da += l[size_t(i)];
    const qsizetype i = inizio[riga];
    if (i >= 0)
        return QLatin1String(testi.constData() + i + da, l[campo]);
    return QStringView(testiLarghi).mid(~i + da, l[campo]);
}

const uchar* BytesLatin1(QAnyStringView t)
{
    static const uchar vuoto = 0;
    return t.visit([](auto v) -> const uchar* {
        if constexpr (std::is_same_v<decltype(v), QLatin1String>)
            return v.isEmpty() ? &vuoto : reinterpret_cast<const uchar*>(v.data());
        else
            return nullptr;
    });
}

namespace {

// A text as UTF-16, in `spazio` when it is kept as Latin-1.
QStringView InUtf16(QAnyStringView t, QVarLengthArray<char16_t, 256>& spazio)
{
    const uchar* c = BytesLatin1(t);
    if (!c)
        return QStringView(static_cast<const char16_t*>(t.data()), t.size());
    spazio.resize(t.size());
    for (qsizetype i = 0; i < t.size(); ++i)
        spazio[i] = c[i];
    return QStringView(spazio.constData(), spazio.size());
}

}   // namespace

int ConfrontaTesti(QAnyStringView a, QAnyStringView b)
{
    const uchar* x = BytesLatin1(a);
    const uchar* y = BytesLatin1(b);
    if (x && y) {
        // Qt compares character by character their case foldings, then the lengths
        static const auto piegati = [] {
            std::array<char16_t, 256> t{};
            for (int c = 0; c < 256; ++c)
                t[size_t(c)] = char16_t(QChar::toCaseFolded(char32_t(c)));
            return t;
        }();
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i)
            if (const int d = int(piegati[x[i]]) - int(piegati[y[i]]))
                return d;
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1
                                                              : 1;
    }
    QVarLengthArray<char16_t, 256> sa, sb;
    return InUtf16(a, sa).compare(InUtf16(b, sb), Qt::CaseInsensitive);
}

bool ContieneTesto(QAnyStringView testo, QStringView parte)
{
    QVarLengthArray<char16_t, 256> s;
    return InUtf16(testo, s).contains(parte, Qt::CaseInsensitive);
}

QString TestoDataInventario(qint64 giorno, qint32 ora)
{
    QString t = QDate::fromJulianDay(giorno).toString(QStringLiteral("dd/MM/yyyy"));
    if (ora > 0)
        t += QLatin1Char(' ') + QTime::fromMSecsSinceStartOfDay(ora).toString(QStringLiteral("HH:mm:ss"));
    return t;
}

ModelloInventario::ModelloInventario(QObject* parent) : QAbstractTableModel(parent) {}

int ModelloInventario::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size() + m_attese.size());
}

int ModelloInventario::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_intestazioni.size());
}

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
    if (attese == m_attese)
        return;
    const int primo = int(m_righe.size());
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
    CambiateDa(0);
    // In key order, so that a range of keys is a run of lines. Both databases
    // hand the rows over in that order already.
    m_righe.OrdinaPerChiave();
    m_ordinata = true;
    m_spunte = QVector<quint8>(m_righe.size(), 0);
    m_evidenziata = -1;
    m_generazioneCaricata = ++m_generazione;
    m_applicate.clear();
    endResetModel();
}

int ModelloInventario::RigaDiChiave(qint64 id) const
{
    const auto& ids = m_righe.id;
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
    if (riga < 0 || riga >= m_spunte.size() || bool(m_spunte[riga]) == spuntata)
        return;
    m_spunte[riga] = spuntata ? 1 : 0;
    const QModelIndex i = index(riga, Descrizione);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

void ModelloInventario::Evidenzia(int riga)
{
    if (riga >= m_righe.size())
        riga = -1;
    const int prima = m_evidenziata;
    m_evidenziata = riga;
    if (columnCount() == 0)
        return;
    const int ultima = columnCount() - 1;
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
        if ((i + 1) % Passo == 0)
            parziali[(i + 1) / Passo] = s;
    }
    m_parzialiValidi = tappe;
    statistico = s[0];
    reale = s[1];
}

void ModelloInventario::CambiateDa(qsizetype riga)
{
    m_parzialiValidi = std::min(m_parzialiValidi, riga / Passo + 1);
}

void ModelloInventario::TogliSpunte()
{
    const auto i = std::find(m_spunte.cbegin(), m_spunte.cend(), quint8(1));
    if (i == m_spunte.cend())
        return;
    const int prima = int(i - m_spunte.cbegin());
    m_spunte.fill(0);
    Q_EMIT dataChanged(index(prima, Descrizione), index(rowCount() - 1, Descrizione), {Qt::CheckStateRole});
}

int ModelloInventario::Applica(const RigheInventario& riga)
{
    if (riga.size() != 1)
        return -1;
    const qint64 chiave = riga.id[0];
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
    r = m_ordinata ? int(std::lower_bound(ids.cbegin(), ids.cend(), chiave) - ids.cbegin()) : int(ids.size());
    beginInsertRows({}, r, r);
    m_righe.Sostituisci(r, 0, riga);
    CambiateDa(r);
    m_spunte.insert(r, 1, 0);
    if (m_evidenziata >= r)
        ++m_evidenziata;
    endInsertRows();
    return r;
}

bool ModelloInventario::IntattoDa(quint64 g, qint64 da, qint64 a) const
{
    if (g < m_generazioneCaricata)
        return false;
    for (const Applicata& x : m_applicate)
        if (x.generazione > g && x.chiave >= da && x.chiave < a)
            return false;
    return true;
}

void ModelloInventario::SostituisciIntervallo(qint64 da, qint64 a, const RigheInventario& righe)
{
    if (!m_ordinata) {
        // lines appended out of order: put them in order first
        RigheInventario r = m_righe;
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
    const int p = int(std::lower_bound(ids.cbegin(), ids.cend(), da) - ids.cbegin());
    const int q = int(std::lower_bound(ids.cbegin(), ids.cend(), a) - ids.cbegin());
    const qint64 chiaveEvidenziata = m_evidenziata >= 0 ? ids[m_evidenziata] : -1;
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
            if (m_evidenziata >= k)
                m_evidenziata -= k - i;
            else if (m_evidenziata >= i)
                m_evidenziata = -1;
            endRemoveRows();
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
            i += quante;
            fine += quante;
            j = l;
        } else {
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
    if (chiaveEvidenziata >= da && chiaveEvidenziata < a)
        Evidenzia(RigaDiChiave(chiaveEvidenziata));
}
