#pragma once
// The helpers of a scan read in parts at once: a worker each.
#include "dati/descrizioni.h"

#include <memory>
#include <vector>

/// ScansioneInParti whose helpers are workers (Lavoratore), each with its own
/// connection to the database of the read, made at the first read in parts.
/// A read is made on one thread at a time.
class PartiScansione : public ScansioneInParti {
public:
    explicit PartiScansione(int parti = Predefinite(), qint64 minimo = 50000);
    ~PartiScansione() override;

protected:
    void AvviaParte(int i, const Connessione& conn, std::function<void(Connessione&, Interruzione&)> lavoro,
                    const Interruzione* padre) override;
    void FermaParte(int i) override;
    std::optional<Errore> AttendiParte(int i) override;

private:
    struct Aiutante;
    std::vector<std::unique_ptr<Aiutante>> m_aiutanti;
};
