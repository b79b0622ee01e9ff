// The loaded product's quantity prepared for: the counted line its save will show.
#include "ui/inventario/frm_inventario.h"
#include "core/piattaforma.h"
#include "ui/inventario/pannello_ricerca.h"

#include "core/errore.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/segnalatore.h"
#include "core/numeri.h"
#include "core/tabelle.h"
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
