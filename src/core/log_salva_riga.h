#pragma once
#include <QString>
#include <QVariant>

class Piattaforma;
class SegnalatoreErrori;

/// One line of LOGSalvaRiga.Dat: what was done to which row of the count.
/// The values as the operation had them (a missing one is an empty field).
struct VoceLog {
    QString operazione;   // "Salva", "Elimina", "Annulla", "Scarta"
    QVariant idInventario;
    QVariant descrizione;
    qint64 idTarvino = 0;     // the product's id in Prodotti, 0 when it is of ProdottiC
    qint64 idEliminato = 0;   // its id in ProdottiC, 0 when it is of Prodotti
    QVariant barcode;
    QVariant codProd;
    QVariant qtaReale;
    QVariant qtaSparata;
};

/// The saved-row log, LOGSalvaRiga.Dat in the program's folder: a line for
/// every count saved, deleted, undone or given up, after its header.
class LogSalvaRiga {
public:
    LogSalvaRiga(Piattaforma& piattaforma, SegnalatoreErrori& segnalatore)
        : m_piattaforma(piattaforma), m_segnalatore(segnalatore)
    {
    }
    /// False when the line could not be written, and the file is as it was:
    /// with `errore` given it gets the reason and nothing is reported (the
    /// caller tells the operator what was kept); without, the failure goes to
    /// the error reporter.
    bool Scrivi(const VoceLog& voce, QString* errore = nullptr);

private:
    Piattaforma& m_piattaforma;
    SegnalatoreErrori& m_segnalatore;
};
