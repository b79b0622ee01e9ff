#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/riga_avanzamento.h"
#include "ui/inventario/controllo_ricerca.h"
#include "ui/inventario/indicatore_collegamento.h"

#include "core/errore.h"
#include "core/connessione.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/segnalatore.h"
#include "ui/comune/puntatore_occupato.h"
#include "core/numeri.h"
#include "core/recordset.h"
#include "dati/conteggio.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/pannello_dettaglio.h"
#include "core/log_salva_riga.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>

#include <cmath>

// Picking and deleting counted rows, check marks.

namespace {

/// Disables the window while a handler runs; enabled again on every way out.
[[nodiscard]] auto FinestraOccupata(QWidget* w)
{
    w->setEnabled(false);
    return qScopeGuard([w] { w->setEnabled(true); });
}

}   // namespace


void FrmInventario::lvwProdotti_ItemClick(int riga)
{
    // a waiting count has no row to pick yet
    if (riga < 0 || riga >= m_inventario->RigheSalvate())
        return;
    try {
        m_sessione->Svuota();
        m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
        // the detail shows the line as the list does; a count takes its values, not these texts back
        m_sessione->ScegliRiga(m_inventario->righe(), riga);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e);
        setEnabled(true);
    }
}

void FrmInventario::CmdElimina_Click()
{
    // On every way out, after the window is enabled again: the next scan goes
    // to the code, whether the row went, stayed or a message came between.
    const auto alCodice = qScopeGuard([this] { CursoreAlCodice(); });
    const auto occupata = FinestraOccupata(this);
    Lavoro lavoro(*this);
    short linea = 2;
    try {
        if (!ConnessioneAperta(m_principale, this))
            return;

        linea = 3;
        if (!m_sessione->RigaScelta()) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"),
                            QStringLiteral("Selezionionare la riga da eliminare"), QMessageBox::Ok, this);
            box.exec();
            return;
        }

        linea = 4;
        QMessageBox domanda(QMessageBox::Warning, QStringLiteral("Elimina Riga selezionata"),
                            QStringLiteral("La riga selezionata verrà eliminata dall' inventario,Sicuro di "
                                           "Continuare?"),
                            QMessageBox::Yes | QMessageBox::No, this);
        domanda.setDefaultButton(QMessageBox::Yes);
        if (domanda.exec() != QMessageBox::Yes)
            return;

        linea = 5;
        const double giacenza = m_sessione->RigaScelta()->giacenza;
        bool eliminata = false;
        {
            const PuntatoreOccupato attesa;
            eliminata = m_sessione->EliminaRigaScelta();
        }
        if (!eliminata) {
            // another station counted it again (or deleted it) since the list
            // was read: what the operator confirmed is not what is there
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("La riga è stata cambiata da un'altra postazione dopo che "
                                           "l'elenco è stato letto: non è stata eliminata.\n"
                                           "L'elenco viene aggiornato."),
                            QMessageBox::Ok, this);
            box.exec();
            CaricaDati();
            m_ricerca->AzzeraRicerca();
            return;
        }

        linea = 6;
        QString erroreLog;
        const SceltaProdotto& scelta = m_sessione->Scelta();
        if (!m_log.Scrivi(VoceLog{QStringLiteral("Elimina"), m_dettaglio->TestoChiaveRiga(), m_dettaglio->TestoDescrizione(), scelta.idTarvino, scelta.idEliminato, m_dettaglio->TestoBarcode(), m_dettaglio->TestoCodice(), TestoNumero(giacenza), 0}, &erroreLog)) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("La riga è stata eliminata, ma la riga del registro "
                                           "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                .arg(erroreLog),
                            QMessageBox::Ok, this);
            box.exec();
        }

        linea = 7;
        ProvaCollegamento();

        linea = 8;
        if (m_indicatore->Ok()) {
            CaricaDati();
            m_ricerca->AzzeraRicerca();
            m_rigaAvanzamento->Aggiorna();
        }
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno || linea != 5)
            m_segnalatore.Segnala(e, linea);
        else
            AvvisoGuasto(g, QStringLiteral("la riga non è stata eliminata"), &e);
    }
}

namespace {

// Sets every check mark, one line after the other, the number of lines read
// again at each step; pending events run now and then so that the window
// keeps painting through a long list.
void SpuntaTutte(ModelloInventario* m, bool spunta)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < m->rowCount(); ++i) {
        m->ImpostaSpunta(i, spunta);
        if (t.elapsed() >= 30) {
            QCoreApplication::processEvents();
            t.restart();
        }
    }
    QCoreApplication::processEvents();
}

}   // namespace

void FrmInventario::cmdSelezionaTutto_Click()
{
    const auto occupata = FinestraOccupata(this);
    SpuntaTutte(m_inventario, true);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"), QStringLiteral("Operazione Completata"),
                    QMessageBox::Ok, this);
    box.exec();
}

void FrmInventario::cmdDeselezionaTutto_Click()
{
    const auto occupata = FinestraOccupata(this);
    SpuntaTutte(m_inventario, false);
}
