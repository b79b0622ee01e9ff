// The product search panel: code search on Enter, description search on every
// change, list sizing, arrow keys.
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/pannello_ricerca.h"

#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/segnalatore.h"
#include "ui/comune/puntatore_occupato.h"
#include "core/errore.h"
#include "core/dialetto.h"
#include "core/recordset.h"
#include "dati/ricerca_codice.h"
#include "dati/sessione_conteggio.h"
#include "lavori/lavoratore.h"
#include "ui/inventario/risultati_modello.h"
#include "ui/inventario/suoni.h"
#include "dati/conteggio.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

namespace {

bool Invio(int tasto) { return tasto == Qt::Key_Return || tasto == Qt::Key_Enter; }

/// Hands the rows of one pass to the list's queue.
RigaCodice InLista(ModelloRisultati& risultati, Tabella tabella)
{
    return [&risultati, tabella](const RigaLetta& r) {
        risultati.Accoda(r.Testo(1).trimmed(), r.Testo(2).trimmed(), r.Intero(0), tabella, false);
    };
}

}   // namespace

void FrmInventario::SvuotaRisultati() { m_pannelloRicerca->SvuotaRisultati(); }

void FrmInventario::ChiusuraRicerca() { m_pannelloRicerca->ChiudiRicerca(); }

int FrmInventario::RigaSelezionata() const { return m_pannelloRicerca->RigaSelezionata(); }

void FrmInventario::SelezionaRiga(int riga) { m_pannelloRicerca->SelezionaRiga(riga); }

void FrmInventario::AzzeraRicerca()
{
    short linea = 1;
    try {
        m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
        SvuotaRisultati();
        m_pannelloRicerca->MostraRisultati(false);
        m_pannelloRicerca->AzzeraConteggio();
        linea = 2;
        if (ConnessioneAperta(m_principale, this)) {
            linea = 3;
            m_pannelloRicerca->AggiungiConteggio(LeggiProdottoZero(m_principale.connessione(), InLista(*m_risultati, Tabella::Prodotti)));
            m_risultati->Pubblica();
            linea = 4;
            m_pannelloRicerca->DimensionaLista(m_pannelloRicerca->Conteggio(), false);
        }
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, linea);
    }
    ChiusuraRicerca();
}

void FrmInventario::txtCodice_KeyUp(int tasto)
{
    if (m_ignoraKeyUpCodice) {
        m_ignoraKeyUpCodice = false;
        return;
    }
    if (!m_pannelloRicerca->Attivo(PannelloRicerca::Campo::Codice))
        return;
    if (!Invio(tasto)) {
        ChiusuraRicerca();
        return;
    }
    RicercaCodice();
}

void FrmInventario::RicercaCodice()
{
    Lavoro lavoro(*this);
    short linea = 4;
    try {
        SegnaNonTrovato(false);
        m_pannelloRicerca->AzzeraConteggio();
        SvuotaRisultati();
        m_pannelloRicerca->MostraRisultati(false);
        linea = 5;
        // a link that broke is tried again by the first statement; the
        // journal's copy answers when it does not come back
        const bool senzaDatabase = m_giornale && m_principale.connessione().Persa()
            && !m_pannelloRicerca->Testo(PannelloRicerca::Campo::Codice).trimmed().isEmpty();
        if (!senzaDatabase && !ConnessioneAperta(m_principale, this)) {
            ChiusuraRicerca();
            return;
        }
        linea = 6;
        const PuntatoreOccupato attesa;
        const QString t = m_pannelloRicerca->Testo(PannelloRicerca::Campo::Codice).trimmed();
        Connessione& conn = m_principale.connessione();
        auto passaggio = [&](PassaggioCodice quale, Tabella origine) {
            const int n = LeggiPassaggioCodice(conn, quale, t, InLista(*m_risultati, origine));
            m_risultati->Pubblica();
            return n;
        };

        // Pass 1: internal codes that begin with the text. A long list shows its
        // first rows at once and gets the rest on the worker's connection while
        // the window stays usable.
        linea = 7;
        int righe = 0;
        if (t.isEmpty()) {
            // Every product: one statement, on the worker's connection; the
            // window waits for its first screen only.
            QVariantList parametri;
            const QString sql = SqlCodiciCheIniziano(conn.dialetto(), t, parametri);
            m_pannelloRicerca->ElencoCompleto(Collegamento::Di(conn), sql, parametri);
            righe = m_pannelloRicerca->Conteggio();
        } else {
            std::vector<qint64> primi;
            PrimiCodici primo = LeggiCodiciCheIniziano(conn, t, PannelloRicerca::PrimaSchermata, [&](const RigaLetta& r) {
                m_risultati->AccodaUtf8(r.Utf8(1), r.Utf8(2), r.Intero(0), Tabella::Prodotti);
                primi.push_back(r.Intero(0));
            });
            m_risultati->Pubblica();
            righe = primo.righe;
            m_pannelloRicerca->AggiungiConteggio(righe);
            if (primo.altre) {
                m_pannelloRicerca->ContinuaElenco(Collegamento::Di(conn), primo.sqlElenco, primo.parametri,
                                                  std::move(primi));
            }
        }
        if (righe > 0)
            m_sessione->ScegliTabella(Tabella::Prodotti);

        linea = 8;
        if (m_risultati->rowCount() == 0) {
            if (!ConnessioneAperta(m_principale, this)) {
                ChiusuraRicerca();
                return;
            }
            // Pass 2: barcode; pass 3: eliminated barcode; pass 4: eliminated exact code.
            righe = passaggio(PassaggioCodice::BarcodeProdotti, Tabella::Prodotti);
            m_pannelloRicerca->AggiungiConteggio(righe);
            if (righe > 0) {
                m_sessione->ScegliTabella(Tabella::Prodotti);
            } else {
                righe = passaggio(PassaggioCodice::BarcodeEliminati, Tabella::ProdottiC);
                m_pannelloRicerca->AggiungiConteggio(righe);
                if (righe == 0) {
                    righe = passaggio(PassaggioCodice::CodiceEliminati, Tabella::ProdottiC);
                    m_pannelloRicerca->AggiungiConteggio(righe);
                }
                if (righe > 0)
                    m_sessione->ScegliTabella(Tabella::ProdottiC);
            }
        }

        linea = 9;
        m_suoni->Suona(m_risultati->rowCount() == 0 ? Suoni::Suono::NonTrovato : Suoni::Suono::Trovato);
        if (m_risultati->rowCount() == 0) {
            ProdottoNonTrovato();
        } else if (m_risultati->rowCount() == 1) {
            m_pannelloRicerca->SelezionaRiga(0);
            // a product the detail could not load takes no quantity
            if (m_sessione->Prodotto()) {
                TxtCopieReali->setFocus();
            } else {
                m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason, true);
            }
            QCoreApplication::processEvents();
        }
        linea = 10;
        m_pannelloRicerca->DimensionaLista(m_pannelloRicerca->Conteggio(), false);
    } catch (const Errore& e) {
        const GuastoTransitorio g = TipoGuasto(e);
        if (g == GuastoTransitorio::Nessuno) {
            m_segnalatore.Segnala(e, linea);
        } else if (m_giornale && DatabaseNonRaggiungibile(e)
                   && !m_pannelloRicerca->Testo(PannelloRicerca::Campo::Codice).trimmed().isEmpty()) {
            // the operator goes on counting: no box in the way
            CercaSenzaDatabase(m_pannelloRicerca->Testo(PannelloRicerca::Campo::Codice).trimmed());
        } else {
            // the code stays, selected, for Enter to search again
            SvuotaRisultati();
            AvvisoGuasto(g, QStringLiteral("la ricerca non è stata fatta.\n"
                                           "Premere Invio per riprovare"),
                         &e);
            m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason, true);
        }
    }
    ChiusuraRicerca();
}

void FrmInventario::ProdottoNonTrovato()
{
    // Nothing is loaded any more, so no quantity can go to the product before.
    m_sessione->Svuota();
    m_sessione->AzzeraScelta();
    SegnaNonTrovato(true);
    m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice, Qt::OtherFocusReason, true);
    if (!m_suoni->attivi)
        QApplication::beep();   // else the search has sounded its own tone
}

void FrmInventario::txtNome_Change()
{
    Lavoro lavoro(*this);
    short linea = 1;
    try {
        m_pannelloRicerca->AzzeraConteggio();
        m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
        SvuotaRisultati();
        m_pannelloRicerca->MostraRisultati(false);
        linea = 2;
        const QString d = m_pannelloRicerca->Testo(PannelloRicerca::Campo::Nome).trimmed();
        if (!d.isEmpty()) {
            linea = 3;
            if (!ConnessioneAperta(m_principale, this)) {
                ChiusuraRicerca();
                return;
            }
            linea = 4;
            m_pannelloRicerca->CercaDescrizione(Collegamento::Di(m_principale.connessione()));
            setEnabled(true);
            return;
        }
        linea = 7;
        m_pannelloRicerca->DimensionaLista(m_pannelloRicerca->Conteggio(), true);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, linea);
    }
    ChiusuraRicerca();
}

void FrmInventario::AttendiRicerca() { m_pannelloRicerca->AttendiRicerca(); }

bool FrmInventario::RicercaInCorso() const { return m_pannelloRicerca->RicercaInCorso(); }

void FrmInventario::txtNome_KeyUp(int tasto)
{
    if (!Invio(tasto))
        return;
    if (!m_pannelloRicerca->ElencoInCorso())
        AttendiRicerca();
    // Enter on a chosen result (or on the only one) takes it to the count, as
    // a scan does.
    if (m_pannelloRicerca->RigaSelezionata() < 0 && m_risultati->rowCount() == 1 && !m_pannelloRicerca->ElencoInCorso()
        && !m_pannelloRicerca->Testo(PannelloRicerca::Campo::Nome).trimmed().isEmpty())
        m_pannelloRicerca->SelezionaRiga(0);
    const int riga = m_pannelloRicerca->RigaSelezionata();
    if (riga >= 0) {
        QCoreApplication::processEvents();
        if (m_sessione->Prodotto() && riga == m_pannelloRicerca->RigaCaricata() && TxtCopieReali->isEnabled())
            TxtCopieReali->setFocus(Qt::OtherFocusReason);
    }
}

void FrmInventario::CheckTipoRicerca_Click()
{
    SvuotaRisultati();
    m_sessione->Svuota();
    txtNome_Change();
}

void FrmInventario::DimensionaLista(int righe, bool ricercaDescrizione)
{
    m_pannelloRicerca->DimensionaLista(righe, ricercaDescrizione);
}

void FrmInventario::FrecceRicerca(PannelloRicerca::Campo campo, int tasto)
{
    if (!m_pannelloRicerca->ElencoInCorso())
        AttendiRicerca();   // an arrow typed ahead moves through the rows of the text before it
    const int righe = m_risultati->rowCount();
    const int scelta = m_pannelloRicerca->RigaSelezionata();
    if (tasto == Qt::Key_Down && scelta < righe - 1)
        m_pannelloRicerca->SelezionaRiga(scelta + 1);
    else if (tasto == Qt::Key_Up && scelta >= 1)
        m_pannelloRicerca->SelezionaRiga(scelta - 1);
    // The caret goes after the last character, and a posted Right press makes
    // sure the field's own handling of the arrow cannot leave it elsewhere.
    m_pannelloRicerca->CursoreInFondo(campo);
    if (QWidget* fuoco = QApplication::focusWidget())
        QCoreApplication::postEvent(fuoco,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
}
