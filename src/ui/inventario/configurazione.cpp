#include "ui/inventario/frm_inventario.h"

#include "ui/configurazione/form_configurazione.h"
#include "core/errore.h"
#include "core/segnalatore.h"

// The connection configuration dialog, modal over the main window. What it
// stores is used by the next test of the connection; the indicator is left as it is.
void FrmInventario::ConfFTP_Click()
{
    try {
        FormConfigurazione dialogo(m_piattaforma, m_parametri, m_principale, m_segnalatore, this);
        dialogo.exec();
        setEnabled(true);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 0, QStringLiteral("(ConfFTP_Click)"));
    } catch (const std::exception& e) {
        m_segnalatore.Segnala(Errore(NumeroErrore::Generico, QString::fromLocal8Bit(e.what())), 0,
                              QStringLiteral("(ConfFTP_Click)"));
    }
}
