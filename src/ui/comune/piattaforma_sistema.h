#pragma once
#include "core/piattaforma.h"

/// The real desktop.
class PiattaformaSistema : public Piattaforma {
public:
    /// cartella: the program's folder; empty means the folder of the executable.
    explicit PiattaformaSistema(QString cartella = {});
    /// The folder rule applied to this executable, the package's folder and this
    /// user's data folder ($XDG_DATA_HOME/contamerce, ~/.local/share/contamerce by
    /// default; %LOCALAPPDATA%\Contamerce on Windows).
    static SceltaCartella CartellaStazione(const QString& richiesta);
    QString CartellaProgramma() const override;
    QDateTime Adesso() const override;
    void ApriDocumento(const QString& percorso) override;
    void TerminaProcesso() override;
    QStringList IndirizziRicercaPredefiniti() const override;
    QString CartellaChiaveUtente() const override;

private:
    QString m_cartella;
};
