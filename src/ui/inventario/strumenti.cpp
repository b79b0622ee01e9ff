// What the "Strumenti" menu (MenuStrumenti) is wired to, the blind count and
// the tones that answer a scan.
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/esportazioni.h"
#include "ui/inventario/menu_strumenti.h"
#include "ui/inventario/pannello_ricerca.h"

#include "core/parametri.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/pannello_dettaglio.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/riga_avanzamento.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/suoni.h"
#include "ui/inventario/vista_conteggi.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QHeaderView>
#include <QStatusBar>
#include <QToolBar>

namespace {

bool Acceso(const QString& valore) { return valore.trimmed() == QLatin1String("1"); }

}   // namespace

void FrmInventario::CostruisciStrumenti()
{
    // The settings, read once: they are set before a count starts.
    m_cieco = Acceso(m_parametri.Leggi(QStringLiteral("ConteggioCieco")));
    const QString suoni = m_parametri.Leggi(QStringLiteral("Suoni")).trimmed();

    // Below the client area, so that nothing of it moves.
    m_rigaAvanzamento = new RigaAvanzamento(m_principale, m_cieco, this);
    statusBar()->addWidget(m_rigaAvanzamento, 1);
    m_strumenti = new MenuStrumenti(
        *this, {m_principale, m_segnalatore, *m_sessione, m_log, *m_rigaAvanzamento, *m_esportazioni}, m_cieco);
    connect(m_strumenti, &MenuStrumenti::Annullato, this, [this] {
        CaricaDati();
        m_ricerca->AzzeraRicerca();
    });
    connect(m_strumenti, &MenuStrumenti::AnnulloConcluso, this, &FrmInventario::CursoreAlCodice);
    m_lista->MettiStato(statusBar());
    statusBar()->setSizeGripEnabled(false);

    // The filter of the counted list, above the client area, which keeps its layout.
    QToolBar* barra = addToolBar(QStringLiteral("Filtro elenco"));
    barra->setObjectName(QStringLiteral("barraFiltro"));
    barra->setMovable(false);
    barra->setFloatable(false);
    barra->toggleViewAction()->setVisible(false);
    m_lista->MettiFiltro(barra);

    m_suoni->attivi = suoni != QLatin1String("0");
    if (m_cieco)
        m_lista->Cieco();
    m_dettaglio->NascondiGiacenza(m_cieco);   // txtQta keeps its text: the save still stores the book stock
}

void FrmInventario::DopoAvvio()
{
    m_rigaAvanzamento->InLettura();   // read once the window is up
}

void FrmInventario::DopoConteggio(const Conteggio& c, const EsitoConteggio& e)
{
    m_suoni->Suona(Suoni::Suono::Salvato);
    m_rigaAvanzamento->DopoConteggio(c, e);
}
