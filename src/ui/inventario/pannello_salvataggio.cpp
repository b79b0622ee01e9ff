#include "ui/inventario/pannello_salvataggio.h"

#include "core/connessione.h"
#include "core/errore.h"
#include "core/log_salva_riga.h"
#include "core/numeri.h"
#include "core/piattaforma.h"
#include "core/segnalatore.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "dati/prodotto.h"
#include "dati/sessione_conteggio.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/campi.h"
#include "ui/comune/geometria_twips.h"
#include "ui/comune/puntatore_occupato.h"
#include "ui/comune/segnalatore_finestra.h"
#include "ui/comune/sfondo.h"
#include "ui/inventario/digitazione_anticipata.h"
#include "ui/inventario/pannello_ricerca.h"
#include "ui/inventario/pulsante_immagine.h"
#include "ui/inventario/suoni.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegion>
#include <QScopedValueRollback>
#include <QStyle>

// The counted quantity and its save.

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

PannelloSalvataggio::PannelloSalvataggio(QWidget* area, const Servizi& servizi)
    : QWidget(area), m_sessione(servizi.sessione), m_principale(servizi.principale),
      m_piattaforma(servizi.piattaforma), m_log(servizi.log), m_segnalatore(servizi.segnalatore),
      m_digitazione(servizi.digitazione), m_ricerca(servizi.ricerca), m_suoni(servizi.suoni), m_coda(servizi.coda)
{
    setObjectName(QStringLiteral("pannelloSalvataggio"));
    setGeometry(area->rect());
    const QFont base = font();
    QFont grassetto = base;
    grassetto.setBold(true);

    TxtCopieReali = new QLineEdit(this);
    TxtCopieReali->setObjectName(QStringLiteral("TxtCopieReali"));
    Twips::Imposta(TxtCopieReali, QRect(12480, 600, 1335, 1455));
    TxtCopieReali->setText(QStringLiteral("1"));
    QFont grande = base;
    grande.setPointSizeF(Twips::Punti(48));
    TxtCopieReali->setFont(grande);
    TxtCopieReali->setAlignment(Qt::AlignCenter);
    Sfondo(TxtCopieReali, QColor(255, 128, 0));
    // "2,5" or "-12" in 48 points is wider than the field: the figure gets
    // smaller until it fits, never cut
    connect(TxtCopieReali, &QLineEdit::textChanged, this, [this, grande](const QString& t) {
        QFont f = grande;
        const int spazio = TxtCopieReali->contentsRect().width() - 8;
        const int serve = QFontMetrics(f).horizontalAdvance(t);
        if (serve > spazio && spazio > 0)
            f.setPointSizeF(qMax(Twips::Punti(12), grande.pointSizeF() * spazio / serve));
        TxtCopieReali->setFont(f);
    });
    cmdSalva = new PulsanteImmagine(QStringLiteral("Salva Riga"),
                                    style()->standardIcon(QStyle::SP_DialogSaveButton), this);
    cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    Twips::Imposta(cmdSalva, QRect(13920, 600, 1215, 1455));
    cmdSalva->setFont(grassetto);
    connect(cmdSalva, &QPushButton::clicked, this, &PannelloSalvataggio::cmdSalva_Click);
    TxtCopieReali->installEventFilter(this);

    // the controls under the rest of the area take their clicks
    setMask(QRegion(TxtCopieReali->geometry()) + cmdSalva->geometry());
}

void PannelloSalvataggio::QuantitaIniziale() { TxtCopieReali->setText(QStringLiteral("1")); }

void PannelloSalvataggio::Fuoco(bool seleziona, Qt::FocusReason motivo)
{
    TxtCopieReali->setFocus(motivo);
    if (seleziona)
        TxtCopieReali->selectAll();
}

bool PannelloSalvataggio::Attivo() const { return TxtCopieReali->isEnabled(); }

bool PannelloSalvataggio::CampoQuantita(const QObject* oggetto) const { return oggetto == TxtCopieReali; }

void PannelloSalvataggio::FiltraCampo(QObject* filtro) { TxtCopieReali->installEventFilter(filtro); }

QList<QWidget*> PannelloSalvataggio::GiroTab() const { return {TxtCopieReali, cmdSalva}; }

bool PannelloSalvataggio::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto != TxtCopieReali)
        return QWidget::eventFilter(oggetto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress:
        if (TastoDecimaleTastierino(*static_cast<QKeyEvent*>(evento))) {
            TxtCopieReali->insert(QStringLiteral(","));
            return true;
        }
        break;
    case QEvent::FocusIn:
        EvidenziaCampo(TxtCopieReali);
        break;
    case QEvent::MouseButtonRelease:
        // A click, into the field or within it, would leave the caret where
        // the mouse is and the quantity unselected: the next key or scan
        // must replace it, as after entering it with the keyboard.
        QMetaObject::invokeMethod(
            TxtCopieReali, [this] {
                if (TxtCopieReali->hasFocus())
                    EvidenziaCampo(TxtCopieReali);
            },
            Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void PannelloSalvataggio::Riparti()
{
    m_sessione.Svuota();
    m_ricerca.Svuota(PannelloRicerca::Campo::Nome);
}

void PannelloSalvataggio::cmdSalva_Click()
{
    // A scanner sends its Enter quickly: a second confirmation while this
    // one is still at work (its message box, the reload) is ignored; keys
    // wait for the window (Lavoro).
    if (m_salvataggioInCorso)
        return;
    const QScopedValueRollback inCorso(m_salvataggioInCorso, true);
    DigitazioneAnticipata::Lavoro lavoro(m_digitazione);

    const QString t = TxtCopieReali->text();
    const std::optional<double> q = t.isEmpty() ? std::nullopt : LeggiNumero(t);
    if (q && *q > 1000) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Contamerce"),
                        QStringLiteral("La quantità è superiore a 1000!!"), QMessageBox::Ok, window());
        box.exec();
    }
    if (!q) {
        if (const QString perche = PercheNonQuantita(t); !perche.isEmpty()) {
            Attenzione(window(), QStringLiteral("La quantità \"%1\" non è valida: %2.").arg(t.trimmed(), perche));
        }
    }
    if (!q || *q > 1000) {
        m_suoni.Suona(Suoni::Suono::Rifiutato);
        // whatever it was (a code scanned in the wrong field), it waits in
        // the code field for an Enter there
        m_ricerca.ImpostaTesto(PannelloRicerca::Campo::Codice, t);
        TxtCopieReali->setText(QStringLiteral("1"));
        m_ricerca.Fuoco(PannelloRicerca::Campo::Codice);
        return;
    }
    if (!SalvaRiga()) {
        // not stored: the product and the quantity stay for Enter to retry
        TxtCopieReali->setFocus();
        EvidenziaCampo(TxtCopieReali);
        return;
    }
    Riparti();
    m_ricerca.SvuotaRisultati();
    TxtCopieReali->setText(QStringLiteral("1"));
    m_ricerca.Svuota(PannelloRicerca::Campo::Codice);
    m_ricerca.Fuoco(PannelloRicerca::Campo::Codice);
}

void PannelloSalvataggio::TxtCopieReali_KeyUp(int tasto)
{
    const bool invio = tasto == 13 || tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    if (invio && m_sessione.Prodotto())
        cmdSalva_Click();
}

void PannelloSalvataggio::AvvisoGuasto(GuastoTransitorio g, const QString& azione, const Errore* causa)
{
    // the keys typed while it waited are not for the window as it is now
    m_digitazione.Scarta();
    QApplication::beep();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"), MessaggioGuasto(g, azione),
                    QMessageBox::Ok, window());
    // what the database said of a refusal, a database file removed or replaced
    if (causa
        && (g == GuastoTransitorio::Rifiutato || g == GuastoTransitorio::Deadlock
            || causa->Descrizione().startsWith(QLatin1String("Il file del database"))))
        box.setInformativeText(causa->Descrizione());
    box.exec();
}

bool PannelloSalvataggio::SalvaRiga()
{
    short linea = 1;
    try {
        // A product is loaded when the detail holds one; its description
        // may well be empty.
        if (!m_sessione.Prodotto())
            return true;
        const ProdottoCaricato p = *m_sessione.Prodotto();   // emptied below
        linea = 2;
        // cmdSalva_Click has read the quantity strictly already
        Conteggio c = ConteggioDi(p, LeggiNumero(TxtCopieReali->text()).value_or(0),
                                  m_piattaforma.Adesso().date());
        Connessione& conn = m_principale.connessione();

        // Counts kept on the station go first, in their order: this one waits
        // behind them, and all go now when the database answers.
        if (m_coda.CodaAttiva()) {
            const QString codice = m_coda.CodiceDaVerificare();
            if (!codice.isEmpty()) {
                c.descrizione.clear();
                c.barcode = codice;
            }
            const int attesa = m_coda.ConteggiInAttesa();
            if (!codice.isEmpty() || attesa > 0) {
                linea = 8;
                if (!m_coda.AccodaConteggio(c, codice, nullptr))
                    return false;
                const bool applicate = !conn.Persa() && m_coda.ApplicaConteggiInAttesa();
                m_suoni.Suona(applicate ? Suoni::Suono::Salvato : Suoni::Suono::InAttesa);
                return true;
            }
        }

        linea = 3;
        // a lost link is tried again by the save itself; what it cannot reach goes to the journal
        if (!(m_coda.CodaAttiva() && conn.Persa()) && !m_principale.Collegata()) {
            window()->setEnabled(true);
            AvvisoNonSalvato(true, TestoNonConnesso);
            return false;
        }

        linea = 4;
        EsitoSalvataggio esito;
        {
            const PuntatoreOccupato attesa;
            esito = m_sessione.Salva(c);
        }
        const EsitoConteggio& e = esito.conteggio;
        if (esito.tipo == EsitoSalvataggio::Tipo::Incerto) {
            const EsitoVerifica& verifica = *esito.verifica;
            const QString figure = QStringLiteral("Totale della riga ora: %1; con questo conteggio sarebbe: %2.")
                                       .arg(TestoNumero(verifica.totaleOra), TestoNumero(verifica.totaleAtteso));
            if (m_coda.CodaAttiva()) {
                linea = 8;
                m_coda.AccodaDaVerificare(
                    c, esito.prima,
                    QStringLiteral("Il collegamento si è interrotto dopo l'invio e un'altra postazione ha "
                                   "cambiato la riga: non si può dire se il conteggio è stato salvato. ")
                        + figure,
                    verifica.totaleOra);
            }
            m_digitazione.Scarta();
            QApplication::beep();
            Attenzione(window(), QStringLiteral("Il collegamento con il database si è interrotto dopo l'invio del "
                                                "conteggio, e un'altra postazione ha cambiato la riga del prodotto: "
                                                "non si può dire se il conteggio è stato salvato.\n")
                           + figure + (m_coda.CodaAttiva() ? QStringLiteral("\nIl conteggio è tra quelli da verificare "
                                                                            "(menu Strumenti).")
                                                           : QStringLiteral("\nControllare la riga prima di contarlo di nuovo.")));
            return true;
        }
        if (esito.tipo == EsitoSalvataggio::Tipo::Guasto) {
            const Errore& errore = *esito.errore;
            if (m_coda.CodaAttiva() && DatabaseNonRaggiungibile(errore)) {
                // kept on the station; a commit that may have gone is told by the row first
                linea = 8;
                if (!m_coda.AccodaConteggio(c, {}, esito.verifica ? nullptr : &esito.prima))
                    return false;
                m_suoni.Suona(Suoni::Suono::InAttesa);
                return true;
            }
            if (!esito.verifica && esito.prima.commitInviato) {
                m_digitazione.Scarta();
                QApplication::beep();
                Attenzione(window(), QStringLiteral("Il collegamento con il database si è interrotto dopo l'invio del "
                                                    "conteggio: non si può ancora dire se è stato salvato.\n"
                                                    "Controllare la riga nell'elenco quando il database risponde, "
                                                    "prima di contarlo di nuovo."));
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
        Q_EMIT Salvato(c, e);

        // The count is stored: its log line goes first, whatever the reload does.
        linea = 9;
        QString erroreLog;
        const bool logScritto = ScriviLogConteggio(m_log, c, e, &erroreLog);

        // the saved row in the list, and the list at once or off the thread
        linea = e.nuovaRiga ? 6 : 7;
        Q_EMIT Registrato(c, e);
        QCoreApplication::processEvents();
        if (e.nuovaRiga)
            Riparti();
        if (!logScritto) {
            Attenzione(window(), QStringLiteral("Il conteggio è stato salvato, ma la riga del registro "
                                                "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                     .arg(erroreLog));
        }
    } catch (const Errore& e) {
        Q_EMIT Fallito();
        m_segnalatore.Segnala(e, linea, Etichetta);
    }
    return true;
}
