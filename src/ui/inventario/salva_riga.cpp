#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/controllo_giornale.h"
#include "ui/inventario/controllo_ricerca.h"
#include "ui/inventario/controllo_lista.h"
#include "ui/inventario/pannello_ricerca.h"

#include "core/piattaforma.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/segnalatore.h"
#include "ui/comune/puntatore_occupato.h"
#include "core/numeri.h"
#include "ui/comune/campi.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/suoni.h"
#include "ui/inventario/vista_conteggi.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopedValueRollback>

// Saving a counted row.

namespace {

// Appended to the description as it is: the blank keeps the two apart.
const QString Etichetta = QStringLiteral(" (frmInventarioReale - SalvaRiga)");

// Why a text that looks like a quantity is not one; empty for a text that
// does not look like one (a code scanned into the field goes to the code
// field without a word).
QString PercheNonQuantita(const QString& testo)
{
    const QString t = testo.trimmed();
    bool cifre = false, altreCifre = false, esponente = false, spazio = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit()) {
            cifre = true;
            altreCifre |= c.unicode() > u'9';
        } else if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
            esponente = true;
        } else if (c.isSpace()) {
            spazio = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i > 0) {
            return {};   // "12-34": a code
        } else if (c != QLatin1Char(',') && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+')) {
            return {};
        }
    }
    if (!cifre)
        return {};
    if (altreCifre)
        return QStringLiteral("ha cifre che non sono quelle della tastiera (0-9)");
    if (esponente)
        return QStringLiteral("l'esponente (e) non si usa, scrivere il numero per intero");
    if (t.count(QLatin1Char(',')) > 1)
        return QStringLiteral("ha più di una virgola");
    if (spazio)
        return QStringLiteral("ha uno spazio in mezzo");
    return QStringLiteral("il punto va solo tra le migliaia (1.000), i decimali dopo la virgola (2,5)");
}

}   // namespace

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
    if (!q) {
        if (const QString perche = PercheNonQuantita(t); !perche.isEmpty()) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("La quantità \"%1\" non è valida: %2.").arg(t.trimmed(), perche),
                            QMessageBox::Ok, this);
            box.exec();
        }
    }
    if (!q || *q > 1000) {
        m_suoni->Suona(Suoni::Suono::Rifiutato);
        // whatever it was (a code scanned in the wrong field), it waits in
        // the code field for an Enter there
        m_pannelloRicerca->ImpostaTesto(PannelloRicerca::Campo::Codice, t);
        TxtCopieReali->setText(QStringLiteral("1"));
        m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice);
        return;
    }
    if (!SalvaRiga()) {
        // not stored: the product and the quantity stay for Enter to retry
        TxtCopieReali->setFocus();
        EvidenziaCampo(TxtCopieReali);
        return;
    }
    m_sessione->Svuota();
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
    m_pannelloRicerca->SvuotaRisultati();
    TxtCopieReali->setText(QStringLiteral("1"));
    m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Codice);
    m_pannelloRicerca->Fuoco(PannelloRicerca::Campo::Codice);
}

void FrmInventario::TxtCopieReali_KeyUp(int tasto)
{
    const bool invio = tasto == 13 || tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    if (invio && m_sessione->Prodotto())
        cmdSalva_Click();
}

void FrmInventario::AvvisoGuasto(GuastoTransitorio g, const QString& azione, const Errore* causa)
{
    // the keys typed while it waited are not for the window as it is now
    ScartaTastiInAttesa();
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"), MessaggioGuasto(g, azione),
                    QMessageBox::Ok, this);
    // what the database said of a refusal, a database file removed or replaced
    if (causa
        && (g == GuastoTransitorio::Rifiutato || g == GuastoTransitorio::Deadlock
            || causa->Descrizione().startsWith(QLatin1String("Il file del database"))))
        box.setInformativeText(causa->Descrizione());
    box.exec();
}

bool FrmInventario::SalvaRiga()
{
    short linea = 1;
    try {
        // A product is loaded when the detail holds one; its description
        // may well be empty.
        if (!m_sessione->Prodotto())
            return true;
        const ProdottoCaricato p = *m_sessione->Prodotto();   // emptied below
        linea = 2;
        // cmdSalva_Click has read the quantity strictly already
        Conteggio c = ConteggioDi(p, LeggiNumero(TxtCopieReali->text()).value_or(0),
                                  m_piattaforma.Adesso().date());
        Connessione& conn = m_principale.connessione();

        // Counts kept on the station go first, in their order: this one waits
        // behind them, and all go now when the database answers.
        if (giornale()) {
            const QString codice = m_controlloGiornale->CodiceDaVerificare();
            if (!codice.isEmpty()) {
                c.descrizione.clear();
                c.barcode = codice;
            }
            if (!codice.isEmpty() || m_controlloGiornale->ripresa().ContaInAttesa() > 0) {
                linea = 8;
                if (!m_controlloGiornale->Accoda(c, codice, nullptr))
                    return false;
                const bool applicate = !conn.Persa() && m_controlloGiornale->ripresa().ApplicaOra();
                m_suoni->Suona(applicate ? Suoni::Suono::Salvato : Suoni::Suono::InAttesa);
                return true;
            }
        }

        linea = 3;
        // a lost link is tried again by the save itself; what it cannot reach goes to the journal
        if (!(giornale() && conn.Persa()) && !m_principale.Collegata()) {
            setEnabled(true);
            AvvisoNonSalvato(true, TestoNonConnesso);
            return false;
        }

        linea = 4;
        EsitoSalvataggio esito;
        {
            const PuntatoreOccupato attesa;
            esito = m_sessione->Salva(c);
        }
        const EsitoConteggio& e = esito.conteggio;
        if (esito.tipo == EsitoSalvataggio::Tipo::Incerto) {
            const EsitoVerifica& verifica = *esito.verifica;
            const QString figure = QStringLiteral("Totale della riga ora: %1; con questo conteggio sarebbe: %2.")
                                       .arg(TestoNumero(verifica.totaleOra), TestoNumero(verifica.totaleAtteso));
            if (giornale()) {
                linea = 8;
                m_controlloGiornale->AccodaDaVerificare(
                    c, esito.prima,
                    QStringLiteral("Il collegamento si è interrotto dopo l'invio e un'altra postazione ha "
                                   "cambiato la riga: non si può dire se il conteggio è stato salvato. ")
                        + figure,
                    verifica.totaleOra);
            }
            ScartaTastiInAttesa();
            QApplication::beep();
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("Il collegamento con il database si è interrotto dopo l'invio del "
                                           "conteggio, e un'altra postazione ha cambiato la riga del prodotto: "
                                           "non si può dire se il conteggio è stato salvato.\n")
                                + figure
                                + (giornale() ? QStringLiteral("\nIl conteggio è tra quelli da verificare "
                                                               "(menu Strumenti).")
                                              : QStringLiteral("\nControllare la riga prima di contarlo di nuovo.")),
                            QMessageBox::Ok, this);
            box.exec();
            return true;
        }
        if (esito.tipo == EsitoSalvataggio::Tipo::Guasto) {
            const Errore& errore = *esito.errore;
            if (giornale() && DatabaseNonRaggiungibile(errore)) {
                // kept on the station; a commit that may have gone is told by the row first
                linea = 8;
                if (!m_controlloGiornale->Accoda(c, {}, esito.verifica ? nullptr : &esito.prima))
                    return false;
                m_suoni->Suona(Suoni::Suono::InAttesa);
                return true;
            }
            if (!esito.verifica && esito.prima.commitInviato) {
                ScartaTastiInAttesa();
                QApplication::beep();
                QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                                QStringLiteral("Il collegamento con il database si è interrotto dopo l'invio del "
                                               "conteggio: non si può ancora dire se è stato salvato.\n"
                                               "Controllare la riga nell'elenco quando il database risponde, "
                                               "prima di contarlo di nuovo."),
                                QMessageBox::Ok, this);
                box.exec();
                return true;
            }
            // nothing was written: the transaction rolled back
            AvvisoNonSalvato(false, MessaggioGuasto(esito.guasto, QStringLiteral("il conteggio non è stato salvato.\n"
                                                                                 "Il prodotto e la quantità restano: "
                                                                                 "premere Invio per riprovare")),
                             &errore);
            return false;
        }
        if (e.totaleIlleggibile) {
            AvvisoNonSalvato(false, QStringLiteral("Il prodotto ha già una riga contata (ID %1) con la quantità "
                                                   "vuota o che non è un numero: il conteggio non vi si può "
                                                   "sommare e non è stato salvato.\n"
                                                   "Far correggere la riga nel database, oppure eliminarla "
                                                   "dall'elenco (Elimina Riga) e contare di nuovo il prodotto.")
                                        .arg(e.chiave));
            return false;
        }
        DopoConteggio(c, e);

        // The count is stored: its log line goes first, whatever the reload does.
        linea = 9;
        QString erroreLog;
        const bool logScritto = ScriviLogConteggio(m_log, c, e, &erroreLog);

        linea = e.nuovaRiga ? 6 : 7;
        int riga;
        if (m_controlloLista->RicaricaCompleta() || e.riga.size() != 1) {
            {
                const PuntatoreOccupato attesa;
                CaricaDati();
            }
            m_ricerca->AzzeraRicerca();
            // by its key: the server need not list a new row last
            riga = inventario()->RigaDiChiave(e.chiave);
        } else {
            // The saved row, as stored, goes into the list at once; the rest of
            // the table (other stations' counts) follows off this thread.
            m_sessione->Svuota();
            m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
            riga = m_controlloLista->ApplicaSalvata(e.riga);
            m_ricerca->AzzeraRicerca();
            m_controlloLista->RichiediAggiornamento();
        }
        if (riga >= 0)
            m_controlloLista->MostraSalvata(riga);
        QCoreApplication::processEvents();
        if (e.nuovaRiga) {
            m_sessione->Svuota();
            m_pannelloRicerca->Svuota(PannelloRicerca::Campo::Nome);
        }
        if (!logScritto) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("Il conteggio è stato salvato, ma la riga del registro "
                                           "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                .arg(erroreLog),
                            QMessageBox::Ok, this);
            box.exec();
        }
    } catch (const Errore& e) {
        m_controlloLista->DimenticaVersione();   // what was stored may not be in the list
        m_segnalatore.Segnala(e, linea, Etichetta);
    }
    return true;
}
