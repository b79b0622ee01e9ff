#pragma once
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class Connessione;
class ConnessionePrincipale;
class DigitazioneAnticipata;
class Lavoratore;
class PannelloLista;
class Piattaforma;
class SegnalatoreErrori;
class QWidget;

/// The two exports of the counted rows: the fixed-width listing
/// (Inventario_<date>_<time>.Dat) and the spreadsheet file (.csv). Each is
/// read, made and written on the exports' own thread and connection while
/// the window paints behind a window modal progress; its keys wait
/// (DigitazioneAnticipata) and its clicks are dropped (InCorso) meanwhile.
class Esportazioni : public QObject {
    Q_OBJECT
public:
    Esportazioni(Piattaforma& piattaforma, ConnessionePrincipale& principale, SegnalatoreErrori& segnalatore,
                 DigitazioneAnticipata& digitazione, const PannelloLista& lista, QWidget* finestra);
    ~Esportazioni() override;

    /// "Crea File testo Tabulato": the listing file, a block of its own
    /// appended to the one of the same second.
    void Listato();
    /// "Esporta per foglio di calcolo" (Ctrl+E).
    void FoglioDiCalcolo();
    /// An export is at work: the window takes no click.
    bool InCorso() const { return m_inCorso; }
    /// Runs `lavoro` on the exports' thread ahead of the next export: a test holds
    /// that thread with it to see the window while an export waits.
    void PrimaDellaProssima(std::function<void()> lavoro);

private:
    Lavoratore& Filo();
    /// `lavoro` on the exports' own thread and connection while the window
    /// paints behind a window modal progress (`fatte` of `stima`; 0: no
    /// count); what it throws is thrown here.
    void FuoriDallaFinestra(const QString& testo, int stima,
                            const std::function<void(Connessione&, std::atomic<int>&)>& lavoro);

    Piattaforma& m_piattaforma;
    ConnessionePrincipale& m_principale;
    SegnalatoreErrori& m_segnalatore;
    DigitazioneAnticipata& m_digitazione;
    const PannelloLista& m_lista;
    QWidget* m_finestra;
    std::unique_ptr<Lavoratore> m_lavoratore;   // made at the first export
    bool m_inCorso = false;
};
