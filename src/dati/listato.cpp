#include "dati/listato.h"

#include "core/file_testo.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "dati/colonne_inventario.h"
#include "dati/lista_inventario.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using InventarioReale::Colonne;
using InventarioReale::Tipo;

// A number's default text; a driver that hands a decimal over as text
// ("12.50") gets it read first.
QString TestoCampoNumero(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? TestoNumero(d) : v.toString();
    }
    return TestoValore(v);
}

QString TestoCampo(const RigaLetta& r, int colonna, Tipo tipo)
{
    if (r.IsNull(colonna))
        return {};
    switch (tipo) {
    case Tipo::Testo:
        return r.Testo(colonna);
    case Tipo::Numero:
        return TestoCampoNumero(r.Valore(colonna));
    case Tipo::Data: {
        qint64 giorno;
        qint32 ora;
        ListaInventario::LeggiData(r, colonna, giorno, ora);
        return TestoDataInventario(giorno, ora);
    }
    }
    return {};
}

// A number field straight into the line, without the strings in between, when
// its default text is plain ASCII digits that std::to_chars gives the same way
// (%.15g: 15 significant digits, no trailing zeros, no exponent below 1e15);
// false leaves it to the general path.
bool AccodaNumeroRapido(QByteArray& riga, const QVariant& v, int larghezza)
{
    char testo[40];
    std::to_chars_result fine{};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        fine = std::to_chars(testo, testo + sizeof testo, v.toLongLong());
        break;
    case QMetaType::Double: {
        double d = v.toDouble();
        if (!std::isfinite(d))
            return false;
        if (d == 0)
            d = 0;   // -0 is written "0"
        fine = std::to_chars(testo, testo + sizeof testo, d, std::chars_format::general, 15);
        break;
    }
    default:
        return false;
    }
    if (fine.ec != std::errc())
        return false;
    const qsizetype n = fine.ptr - testo;
    for (qsizetype k = 0; k < n; ++k) {
        if (testo[k] == 'e')
            return false;
        if (testo[k] == '.')
            testo[k] = ',';
    }
    const qsizetype scritti = std::min<qsizetype>(n, larghezza);
    riga.append(testo, scritti);
    riga.append(larghezza - scritti, ' ');
    riga.append('|');
    return true;
}

}   // namespace

QString IntestazioneListato()
{
    QString intestazione;
    for (const InventarioReale::Colonna& c : Colonne)
        intestazione += CampoFisso(QString::fromUtf8(c.intestazione), c.larghezza);
    return intestazione;
}

void LeggiRigheListato(Connessione& conn, const std::function<void(const QByteArray&)>& perRiga)
{
    // Every column, in the table's order: field i of a line is column i of the result.
    const QString sql = QStringLiteral("SELECT ") + InventarioReale::ElencoColonne()
        + QStringLiteral(" FROM InventarioReale ORDER BY IDInventarioReale");
    // one buffer for every line: the listing streams in constant memory
    QByteArray riga;
    riga.reserve(800);
    LeggiRighe(conn, sql, {}, [&](const RigaLetta& r) {
        riga.clear();
        for (int c = 0; c < int(Colonne.size()); ++c) {
            const InventarioReale::Colonna& k = Colonne[size_t(c)];
            if (k.tipo == Tipo::Numero && !r.IsNull(c) && AccodaNumeroRapido(riga, r.Valore(c), k.larghezza))
                continue;
            AccodaCampoFisso(riga, TestoCampo(r, c, k.tipo), k.larghezza);
        }
        riga += "\r\n";
        perRiga(riga);
    });
}
