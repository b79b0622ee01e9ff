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
        pezzo.blocco.Stringi();   // a piece ended by the clock holds room it will not use
        consegna(std::move(pezzo));
        pezzo = PezzoElenco();
        // The next piece made at once, twice this one: a piece ends when its
        // room is used, so it never grows by a copy that leaves the old one's
        // memory behind.
        pezzo.blocco.Riserva(2 * righe, 2 * byte);
        prima = 0;
        orologio.restart();
    };
    pezzo.blocco.Riserva(OgniQuanteRighe, 64 * OgniQuanteRighe);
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
        const QByteArray codice = riga.Utf8(1), descrizione = riga.Utf8(2);
        if (prima == 0 && pezzo.blocco.Righe() > 0 && !pezzo.blocco.Entra(codice.size() + descrizione.size()))
            consegnaPezzo();
        pezzo.blocco.Accoda(codice, descrizione, id, Tabella::Prodotti);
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
    pezzo.blocco.Stringi();
    consegna(std::move(pezzo));
}
