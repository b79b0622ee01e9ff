// The load of the selected result row into the session (the detail panel shows it).
#include "ui/inventario/frm_inventario.h"
#include "core/piattaforma.h"
#include "ui/inventario/pannello_ricerca.h"

#include "core/errore.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/segnalatore.h"
#include "core/numeri.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/pannello_dettaglio.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/vista_conteggi.h"

#include <QLineEdit>
#include <QListView>
#include <QTimer>

void FrmInventario::SegnaNonTrovato(bool nonTrovato) { m_dettaglio->SegnaNonTrovato(nonTrovato); }

void FrmInventario::ListProdotti_Click()
{
    short linea = 1;
    try {
        m_sessione->Svuota();
        m_dettaglio->ImpostaContato(QStringLiteral("0"));

        linea = 2;
        if (!ConnessioneAperta(m_principale, this)) {
            setEnabled(true);
            return;
        }

        // the product of the table the row was listed from, with its counted
        // total, in one round trip
        linea = 3;
        const int riga = m_pannelloRicerca->RigaSelezionata();
        const qint64 id = riga >= 0 ? m_risultati->Id(riga) : 0;
        const std::optional<Tabella> tabella =
            riga >= 0 ? std::optional<Tabella>(m_risultati->TabellaRiga(riga)) : std::nullopt;
        linea = 4;
        Tabella letta = Tabella::Prodotti;
        try {
            // the detail panel shows what it loads
            m_sessione->Carica(id, tabella, &letta);
        } catch (const Errore&) {
            linea = letta == Tabella::Prodotti ? 4 : 5;
            throw;
        }

        linea = 6;
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno) {
            m_segnalatore.Segnala(e, linea);
        } else {
            // half a detail must not take a count (the session has let go of it)
            m_sessione->Svuota();
            AvvisoGuasto(g, QStringLiteral("il prodotto non è stato caricato"), &e);
        }
    }
    linea = 7;
    setEnabled(true);
}

void FrmInventario::PreparaSalto()
{
    const ProdottoCaricato* p = m_sessione->Prodotto();
    if (!p)
        return;
    // the row the save adds to, as it looks it up: the product's id in its
    // table and none in the other one
    const RigheInventario& x = m_inventario->righe();
    const bool daProdotti = p->tabella == Tabella::Prodotti;
    const QVector<qint32>& proprio = daProdotti ? x.idTarvino : x.idEliminato;
    const QVector<qint32>& altro = daProdotti ? x.idEliminato : x.idTarvino;
    for (qsizetype r = 0; r < proprio.size(); ++r) {
        if (proprio[r] == p->id && altro[r] == 0) {
            m_lista->PreparaSalto(int(r));
            return;
        }
    }
}
