#pragma once
#include <QHash>
#include <QLabel>

class ConnessionePrincipale;
class LetturaAvanzamento;
struct Conteggio;
struct EsitoAvanzamento;
struct EsitoConteggio;
struct RigheInventario;

/// lblAvanzamento, the progress line of the status bar: "Contati N di M
/// prodotti (V € di W €)", the values left out in a blind count. The whole
/// line is read off this thread (LetturaAvanzamento: it scans every
/// product); a save or another station's rows move it by the products they
/// concern, with one lookup each on the main connection.
class RigaAvanzamento : public QLabel {
    Q_OBJECT
public:
    RigaAvanzamento(ConnessionePrincipale& principale, bool cieco, QWidget* parent);
    ~RigaAvanzamento() override;

    /// "Contati ..." while the counted list is being loaded: read once the window is up.
    void InLettura();

public Q_SLOTS:
    /// Reads the line again from the database; empty without a connection.
    void Aggiorna();
    /// A count was stored.
    void DopoConteggio(const Conteggio& c, const EsitoConteggio& e);
    /// The list's comparison brought other stations' rows: `prodotti` holds,
    /// per Prodotti id, rows now minus rows before; `righe` is the list now.
    void DaAltrePostazioni(const QHash<qint32, int>& prodotti, const RigheInventario& righe);

private:
    void Applica(const EsitoAvanzamento& e);
    void Scrivi();

    ConnessionePrincipale& m_principale;
    const bool m_cieco;
    struct Avanzamento {
        bool letto = false;
        qint64 contati = 0, prodotti = 0;
        double valoreContati = 0, valoreProdotti = 0;
    } m_avanzamento;
    LetturaAvanzamento* m_lettura = nullptr;
};
