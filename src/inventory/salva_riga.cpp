#include "inventory/frm_inventario.h"

#include "core/connessione.h"
#include "core/modulo.h"
#include "core/numeri.h"
#include "inventory/conteggio.h"
#include "inventory/lista_modello.h"
#include "inventory/suoni.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTreeView>

#include <cmath>

// Saving a counted row.

namespace {

// Appended to the description as it is: the blank keeps the two apart.
const QString Etichetta = QStringLiteral(" (frmInventarioReale - SalvaRiga)");

Errore NonNumero(const QString& testo)
{
    return Errore(NumeroErrore::Conversione,
                  QStringLiteral("Tipo non corrispondente: \"%1\" non è un numero").arg(testo));
}

// Ids travel as whole numbers: the fields hold plain digits.
qint64 Id(double v) { return qint64(std::llround(v)); }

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
    if (invio && !TxtIdProdotto->text().isEmpty())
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
        // A product is loaded when the detail holds its id; its description
        // may well be empty.
        if (TxtIdProdotto->text().isEmpty())
            return true;
        Conteggio c;
        c.descrizione = txtDescrizione1->text();
        linea = 2;
        c.barcode = TxtBarcode->text();
        c.prezzoPubblico = LeggiPrezzo(txtPrVe1->text());
        c.prezzoAcquisto = LeggiPrezzo(txtPrezAcquisto->text());
        c.codInterno = TxtDetCodiceLoro->text();
        if (!txtQta->text().isEmpty()) {
            const std::optional<double> g = LeggiNumero(txtQta->text());
            if (!g)
                throw NonNumero(txtQta->text());
            c.giacenzaStatistica = *g;
        }
        c.data = m_modulo.piattaforma().Adesso().date();
        if (m_modulo.ProdottoDaProdotti) {
            m_modulo.IdTarvinoScelto = NumeroIniziale(TxtIdProdotto->text());
            m_modulo.IdEliminatoScelto = 0;
        } else {
            m_modulo.IdTarvinoScelto = 0;
            m_modulo.IdEliminatoScelto = NumeroIniziale(txtProdeliminto->text());
        }
        c.idTarvino = Id(m_modulo.IdTarvinoScelto);
        c.idEliminato = Id(m_modulo.IdEliminatoScelto);
        // cmdSalva_Click has read it strictly already
        c.quantita = LeggiNumero(TxtCopieReali->text()).value_or(0);

        linea = 3;
        if (!m_modulo.ConnessioneAperta(this))
            return false;

        linea = 4;
        EsitoConteggio e;
        try {
            const auto attesa = PuntatoreOccupato();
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
                const auto attesa = PuntatoreOccupato();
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
