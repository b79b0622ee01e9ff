#include "inventory/elenco.h"

#include "core/connessione.h"
#include "core/recordset.h"

#include <QElapsedTimer>

namespace {

using Tabella = ModelloRisultati::Tabella;

// A piece ends when a tenth of a second has gone by since the last one (the
// clock is read once every so many rows): the window takes a few big pieces,
// and has painted its first screen before the second comes.
constexpr qint64 IntervalloMs = 100;
constexpr qsizetype OgniQuanteRighe = 1024;

} // namespace

void LeggiElenco(Connessione& conn, const QString& sql, const QVariantList& parametri,
                 const std::vector<qint64>& mostrati, int primaConsegna,
                 const std::function<void(PezzoElenco&&)>& consegna, Interruzione* interruzione)
{
    size_t letti = 0;
    bool uguali = true;
    ModelloRisultati::Blocco primi;   // kept until they prove to be the ones shown
    PezzoElenco pezzo;
    qsizetype prima = primaConsegna;
    QElapsedTimer orologio;
    orologio.start();
    auto consegnaPezzo = [&] {
        const qsizetype righe = pezzo.blocco.Righe(), byte = pezzo.blocco.Byte();
        consegna(std::move(pezzo));
        pezzo = PezzoElenco();
        // the next piece made at once in the size of this one, a little more
        if (prima == 0)
            pezzo.blocco.Riserva(righe + righe / 8, byte + byte / 8);
        prima = 0;
        orologio.restart();
    };
    LeggiRigheTesti(conn, sql, parametri, [&](const RigaLetta& riga) {
        const qint64 id = riga.Intero(0);
        if (letti < mostrati.size()) {
            uguali = uguali && id == mostrati[letti];
            primi.Accoda(riga.Utf8(1), riga.Utf8(2), id, Tabella::Prodotti);
            if (++letti == mostrati.size() && !uguali) {
                pezzo.daCapo = true;
                pezzo.blocco = std::move(primi);
            }
            return;
        }
        ++letti;
        pezzo.blocco.Accoda(riga.Utf8(1), riga.Utf8(2), id, Tabella::Prodotti);
        const qsizetype righe = pezzo.blocco.Righe();
        if (prima > 0 ? righe >= prima
                      : pezzo.blocco.Pieno() || (righe % OgniQuanteRighe == 0 && orologio.elapsed() >= IntervalloMs))
            consegnaPezzo();
    }, interruzione);
    if (letti < mostrati.size()) {   // fewer rows than were shown: the list anew
        pezzo.daCapo = true;
        pezzo.blocco = std::move(primi);
    }
    pezzo.fine = true;
    consegna(std::move(pezzo));
}
