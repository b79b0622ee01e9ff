#include "lavori/parti_scansione.h"

#include "lavori/lavoratore.h"
#include "core/errore.h"

struct PartiScansione::Aiutante {
    Lavoratore lavoratore{QStringLiteral("PartiScansione")};
    quint64 richiesta = 0;
    std::optional<Errore> errore;   // written by its thread, read once the part is over
};

PartiScansione::PartiScansione(int parti, qint64 minimo) : ScansioneInParti(parti, minimo) {}

PartiScansione::~PartiScansione() = default;

void PartiScansione::AvviaParte(int i, const Connessione& conn,
                                std::function<void(Connessione&, Interruzione&)> lavoro, const Interruzione* padre)
{
    while (int(m_aiutanti.size()) < i)
        m_aiutanti.push_back(std::make_unique<Aiutante>());
    Aiutante& a = *m_aiutanti[size_t(i - 1)];
    a.errore.reset();
    // The error stays with the part: the helper keeps its connection for the
    // next read (a part stopped by a newer search is no reason to log in anew).
    a.richiesta = a.lavoratore.Accoda(
        Collegamento::Di(conn),
        [&a, lavoro = std::move(lavoro)](Lavoratore::Contesto& c) {
            try {
                lavoro(c.Conn(), c.Fermo());
            } catch (const Errore& e) {
                a.errore = e;
            }
        },
        padre);
}

void PartiScansione::FermaParte(int i)
{
    m_aiutanti[size_t(i - 1)]->lavoratore.Annulla();
}

std::optional<Errore> PartiScansione::AttendiParte(int i)
{
    Aiutante& a = *m_aiutanti[size_t(i - 1)];
    a.lavoratore.AttendiFine(a.richiesta);
    return a.errore;
}
