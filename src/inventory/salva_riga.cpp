#include "inventory/frm_inventario.h"

#include "core/connessione.h"
#include "core/modulo.h"
#include "core/puntatore_occupato.h"
#include "core/numeri.h"
#include "inventory/conteggio.h"
#include "inventory/lista_modello.h"
#include "inventory/prodotto.h"
#include "inventory/suoni.h"
#include "inventory/vista_conteggi.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>

// Saving a counted row.

namespace {

// Appended to the description as it is: the blank keeps the two apart.
const QString Etichetta = QStringLiteral(" (frmInventarioReale - SalvaRiga)");

} // namespace

void FrmInventario::cmdSalva_Click()
{
    // A scanner sends its Enter quickly: a second confirmation while this
    // one is still at work (its message box, the reload) is ignored; keys
    // wait for the window (Lavoro).
    if (m_salvataggioInCorso)
        return;
    const QScopedValueRollback inCorso(m_salvataggioInCorso, true);
    Lavoro lavoro(*this);

    const QString t = TxtCopieReali->text();
    const std::optional<double> q = t.isEmpty() ? std::nullopt : LeggiNumero(t);
    if (q && *q > 1000) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Contamerce"),
                        QStringLiteral("La quantità è superiore a 1000!!"), QMessageBox::Ok, this);
        box.exec();
    }
    if (!q || *q > 1000) {
        m_suoni->Suona(Suoni::Suono::Rifiutato);
        // whatever it was (a code scanned in the wrong field), it waits in
        // the code field for an Enter there
        txtCodice->setText(t);
        TxtCopieReali->setText(QStringLiteral("1"));
        txtCodice->setFocus();
        return;
    }
    if (!SalvaRiga()) {
        // not stored: the product and the quantity stay for Enter to retry
        TxtCopieReali->setFocus();
        EvidenziaCampo(TxtCopieReali);
        return;
    }
    ClearForm(QString());
    SvuotaRisultati();
    TxtCopieReali->setText(QStringLiteral("1"));
    txtCodice->clear();
    txtCodice->setFocus();
}

void FrmInventario::TxtCopieReali_KeyUp(int tasto)
{
    const bool invio = tasto == 13 || tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    if (invio && m_prodotto)
        cmdSalva_Click();
}

void FrmInventario::AvvisoGuasto(GuastoTransitorio g, const QString& azione, const Errore* causa)
{
    // the keys typed while it waited are not for the window as it is now
    ScartaTastiInAttesa();
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"), MessaggioGuasto(g, azione),
                    QMessageBox::Ok, this);
    // a database file removed or replaced is said as such
    if (causa && causa->Descrizione().startsWith(QLatin1String("Il file del database")))
        box.setInformativeText(causa->Descrizione());
    box.exec();
}

bool FrmInventario::SalvaRiga()
{
    short linea = 1;
    try {
        // A product is loaded when the detail holds one; its description
        // may well be empty.
        if (!m_prodotto)
            return true;
        const ProdottoCaricato p = *m_prodotto;   // ClearForm below empties the detail
        Conteggio c;
        c.descrizione = p.descrizione;
        linea = 2;
        c.barcode = p.barcode;
        c.prezzoPubblico = p.prezzoPubblico;
        c.prezzoAcquisto = p.prezzoAcquisto;
        c.codInterno = p.codInterno;
        c.giacenzaStatistica = p.giacenza;
        c.data = m_modulo.piattaforma().Adesso().date();
        // the table the product was loaded from, whatever a search since has listed
        c.idTarvino = p.daProdotti ? p.id : 0;
        c.idEliminato = p.daProdotti ? 0 : p.id;
        m_modulo.IdTarvinoScelto = double(c.idTarvino);
        m_modulo.IdEliminatoScelto = double(c.idEliminato);
        // cmdSalva_Click has read it strictly already
        c.quantita = LeggiNumero(TxtCopieReali->text()).value_or(0);

        linea = 3;
        if (!m_modulo.ConnessioneAperta(this))
            return false;

        linea = 4;
        EsitoConteggio e;
        try {
            const PuntatoreOccupato attesa;
            e = RegistraConteggio(m_modulo.ConnPrincipale, c);
        } catch (const Errore& errore) {
            const GuastoTransitorio g = TipoGuasto(errore);
            if (g == GuastoTransitorio::Nessuno)
                throw;
            // nothing was written: the transaction rolled back
            AvvisoGuasto(g, QStringLiteral("il conteggio non è stato salvato.\n"
                                           "Il prodotto e la quantità restano: premere Invio per riprovare"),
                         &errore);
            return false;
        }
        TxtIdInvReale->clear();
        DopoConteggio(c, e);

        // The count is stored: its log line goes first, whatever the reload does.
        linea = 9;
        QString descrizioneLog = c.descrizione;
        descrizioneLog.replace(QLatin1Char('\''), QStringLiteral("''"));
        QString erroreLog;
        const bool logScritto = m_modulo.LogSalvaRiga(
            QStringLiteral("Salva"), e.nuovaRiga ? QVariant() : QVariant(e.chiave), descrizioneLog,
            c.barcode, c.codInterno, e.totale, e.nuovaRiga ? QVariant() : QVariant(c.quantita),
            &erroreLog);

        linea = e.nuovaRiga ? 6 : 7;
        int riga;
        if (m_ricaricaCompleta || e.riga.size() != 1) {
            {
                const PuntatoreOccupato attesa;
                CaricaDati();
            }
            AzzeraRicerca();
            // by its key: the server need not list a new row last
            riga = m_inventario->RigaDiChiave(e.chiave);
        } else {
            // The saved row, as stored, goes into the list at once; the rest of
            // the table (other stations' counts) follows off this thread.
            ClearForm(QString());
            m_inventario->TogliSpunte();
            riga = m_inventario->Applica(e.riga);
            double statistico, reale;
            m_inventario->Somme(statistico, reale);
            MostraTotali(statistico, reale);
            AzzeraRicerca();
            RichiediAggiornamento();
        }
        if (riga >= 0) {
            // a line the filter hides keeps its highlight for when it shows
            if (const QModelIndex i = IndiceLista(riga); i.isValid()) {
                lvwProdotti->selectionModel()->setCurrentIndex(
                    i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                lvwProdotti->scrollTo(i);
            }
            m_inventario->Evidenzia(riga);
        }
        QCoreApplication::processEvents();
        if (e.nuovaRiga)
            ClearForm(QString());
        if (!logScritto) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("Il conteggio è stato salvato, ma la riga del registro "
                                           "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                .arg(erroreLog),
                            QMessageBox::Ok, this);
            box.exec();
        }
    } catch (const Errore& e) {
        m_modulo.Segnala(e, linea, Etichetta);
    }
    return true;
}
