// The product edit dialog's flow: open it for the selected product, then
// bring the main window back to an empty search with the connection re-tested.
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/controllo_ricerca.h"
#include "ui/inventario/indicatore_collegamento.h"
#include "ui/inventario/pannello_ricerca.h"

#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/pannello_dettaglio.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/modifica/frm_modifica_dati.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>

void FrmInventario::cmdModifica_Click()
{
    // 1. a product must be picked in the result list
    const int scelta = m_pannelloRicerca->RigaSelezionata();
    if (scelta < 0) {
        QMessageBox::critical(this, QStringLiteral("Attenzione!!"),
                              QStringLiteral("Devi Selezionare un Prodotto!!"));
        return;
    }
    // The detail holds a product only when the load found the row's product;
    // without it the product state is still the previous product's, and a
    // save would overwrite that product (or its namesake in the other table)
    // with empty fields.
    if (!m_sessione->Prodotto()) {
        QMessageBox::critical(this, QStringLiteral("Attenzione!!"),
                              QStringLiteral("Prodotto non Trovato !!!"));
        return;
    }

    // 2. the dialog, modal over this window; made after the window is
    // disabled, so it does not take the disabled state of its owner
    setEnabled(false);
    {
        DatiModificaProdotto dati;
        dati.codice = m_dettaglio->TestoCodice();
        dati.descrizione = m_dettaglio->TestoDescrizione();
        dati.barcode = m_dettaglio->TestoBarcode();
        dati.prezzoVendita = m_dettaglio->TestoPrezzoPubblico();
        dati.prezzoAcquisto = m_dettaglio->TestoPrezzoAcquisto();
        dati.idScelto = m_pannelloRicerca->risultati()->Id(scelta);
        dati.tabella = m_sessione->Prodotto()->tabella;
        FrmModificaDati dialogo(
            m_principale, m_segnalatore, dati, [this] {
                m_pannelloRicerca->SvuotaRisultati();
                m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
                m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
            },
            this);
        dialogo.exec();
    }
    setEnabled(true);

    // 3. empty search; the key release that closed the dialog (Enter on one
    // of its buttons) may still reach the code field and must not search
    m_pannelloRicerca->AttivaCampi(false);
    m_pannelloRicerca->SvuotaRisultati();
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
    m_ricerca->ImpostaIgnoraKeyUpCodice(true);

    // 4. connection re-tested, indicator repainted
    m_indicatore->Imposta(false);
    ProvaCollegamento();

    // 5.
    ConnessioneAperta(m_principale, this);

    // 6. empty search and detail
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
    m_pannelloRicerca->SvuotaRisultati();
    m_sessione->Svuota();

    // 7. ready for the next product
    m_pannelloRicerca->AttivaCampi(true);
    QCoreApplication::processEvents();
    activateWindow();   // back from the dialog
    m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}
