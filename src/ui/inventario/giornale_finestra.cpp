/*
 * Moves counts between the window, the station's journal and the main connection. AccodaConteggio
 * stores a count and starts the m_ripresa timer, whose ticks go through ApplicaGiornale to
 * ApplicaGiornaleOra and from there, count by count, to ApplicaVoce, which looks up the product,
 * writes the count and settles the journal entry. Entries that need a person are marked to verify
 * and later leave that state through ApplicaVoceAProdotto or ScartaVoce. MostraInAttesa redraws
 * list lines, label and menu item from the journal after a change. CostruisciGiornale has to run
 * before the rest, because it creates the label and timer they use.
 */
#include "ui/inventario/frm_inventario.h"
#include "ui/inventario/riga_avanzamento.h"
#include "ui/comune/geometria_twips.h"

#include "core/piattaforma.h"
#include "core/errore.h"
#include "core/connessione.h"
#include "lavori/connessione_principale.h"
#include "core/parametri.h"
#include "core/segnalatore.h"
#include "core/numeri.h"
#include "core/stringa_connessione.h"
#include "dati/conteggio.h"
#include "ui/inventario/frm_da_verificare.h"
#include "dati/giornale.h"
#include "dati/sessione_conteggio.h"
#include "ui/inventario/lista_modello.h"
#include "dati/prodotto.h"
#include "ui/inventario/pannello_dettaglio.h"
#include "ui/inventario/pannello_lista.h"
#include "ui/inventario/suoni.h"
#include "ui/inventario/vista_conteggi.h"
#include "core/log_salva_riga.h"
#include "core/tabelle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QTimer>

// Counting through an outage: a count the database cannot take waits in the
// station's journal, shown as a line of its own, and is applied, oldest first
// and exactly once, when the database answers again.

namespace {

constexpr int PrimaRipresaMs = 2000;
// Upper limit of the delay that PianificaRipresa doubles after each failed round.
constexpr int UltimaRipresaMs = 30000;
// Goes with every error reported here, next to a number that tells which method reported it.
const QString Etichetta = QStringLiteral(" (frmInventarioReale - GiornaleConteggi)");

/// The description as the save's log line writes it: its apostrophes doubled.
QString DescrizioneLog(QString d)
{
    // The parameter is a copy, so the replacement leaves the count's own description as it was:
    // ALL'OLIO is logged as ALL''OLIO.
    return d.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Turns a journal entry into a line for the counted list. The entry's id goes along in voce, which
// ties the line back to the journal.
RigaInAttesa RigaDellaVoce(const VoceGiornale& v)
{
    RigaInAttesa r;
    const Conteggio& c = v.conteggio;
    r.voce = v.id;
    r.descrizione = c.descrizione;
    // The code as it was scanned wins over the product's barcode, so a count taken for an unknown
    // product still shows what the operator read.
    r.barcode = v.codiceLetto.isEmpty() ? c.barcode : v.codiceLetto;
    r.codInterno = c.codInterno;
    r.quantita = c.quantita;
    r.prezzoPubblico = c.prezzoPubblico;
    r.prezzoAcquisto = c.prezzoAcquisto;
    r.giacenzaStatistica = c.giacenzaStatistica;
    r.idTarvino = c.idTarvino;
    r.idEliminato = c.idEliminato;
    // The day is kept as a Julian day number, 2451545 for 1 January 2000, and 0 stands for a
    // missing or invalid date.
    r.giorno = c.data.isValid() ? c.data.toJulianDay() : 0;
    r.daVerificare = v.stato == VoceGiornale::Stato::DaVerificare;
    return r;
}

}   // namespace

// Builds the label, the menu item and the retry timer. It must follow the building of the menus,
// since it looks for the "Strumenti" menu in the menu bar, and precede ApriGiornale, which ends by
// writing to the label.
void FrmInventario::CostruisciGiornale()
{
    lblInAttesa = new QLabel(centralWidget());
    lblInAttesa->setObjectName(QStringLiteral("lblInAttesa"));
    Twips::Imposta(lblInAttesa, QRect(5040, 0, 3300, 255));
    lblInAttesa->setAutoFillBackground(true);
    lblInAttesa->setAlignment(Qt::AlignCenter);
    QFont f = lblInAttesa->font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    lblInAttesa->setFont(f);
    QPalette p = lblInAttesa->palette();
    p.setColor(QPalette::Window, QColor(255, 200, 0));
    p.setColor(QPalette::WindowText, Qt::black);
    lblInAttesa->setPalette(p);
    lblInAttesa->setToolTip(QStringLiteral("Conteggi tenuti sulla postazione: vanno nel database appena risponde"));
    lblInAttesa->hide();

    // The menu is found by its visible text, so renaming "Strumenti" would leave mnuDaVerificare
    // unset; MostraInAttesa tests the pointer for that case.
    for (QAction* a : menuBar()->actions()) {
        if (a->menu() && a->text() == QLatin1String("Strumenti")) {
            mnuDaVerificare = a->menu()->addAction(QStringLiteral("Conteggi da verificare..."));
            mnuDaVerificare->setObjectName(QStringLiteral("mnuDaVerificare"));
            mnuDaVerificare->setEnabled(false);
            connect(mnuDaVerificare, &QAction::triggered, this, &FrmInventario::DaVerificare_Click);
        }
    }
    m_ripresa = new QTimer(this);
    // Single shot, so that each round decides whether and when the next one comes.
    m_ripresa->setSingleShot(true);
    connect(m_ripresa, &QTimer::timeout, this, [this] { ApplicaGiornale(); });
    m_attesaRipresaMs = PrimaRipresaMs;
}

QString FrmInventario::DatabaseDeiConteggi() const
{
    // the database the main connection is on, or is to be opened on
    const Connessione& c = m_principale.connessione();
    // An open string takes precedence over the configured one, as the two can differ.
    // ApplicaGiornaleOra selects the counts to write by this identity, so a wrong answer here
    // would send them to another database.
    if (!c.StringaAperta().trimmed().isEmpty())
        return IdentitaDatabase(c.StringaAperta(), c.CartellaAperta());
    return IdentitaDatabase(m_principale.StringaConnessione, m_piattaforma.CartellaProgramma());
}

// Closes the current journal and opens it again under the configured database. m_giornale stays
// null when the setting is 0 or the opening fails, and the other methods take null as "no
// journal".
void FrmInventario::ApriGiornale()
{
    m_giornale.reset();
    QString valore, configurato;
    try {
        valore = m_parametri.Leggi(QStringLiteral("GiornaleConteggi")).trimmed();
    } catch (const Errore&) {
        // A setting that cannot be read does not turn the journal off: only the exact value 0
        // does.
        valore.clear();
    }
    try {
        configurato = IdentitaDatabase(m_parametri.Leggi(QStringLiteral("StrConnPrincipale")),
                                       m_piattaforma.CartellaProgramma());
    } catch (const Errore&) {
        configurato.clear();
    }
    if (valore != QLatin1String("0")) {
        // Kept in a local until both calls have succeeded, so m_giornale never points to a journal
        // that is only half set up.
        auto g = std::make_unique<GiornaleConteggi>();
        try {
            g->Apri(m_piattaforma.CartellaProgramma(), configurato);
            g->ImpostaDatabase(configurato);
            m_giornale = std::move(g);
        } catch (const Errore& e) {
            // without it the station counts as before: a count the database
            // cannot take is refused and kept in the fields
            m_segnalatore.Segnala(e, 1, Etichetta);
        }
    }
    // Also needed without a journal: it then clears the lines and hides the label left by the
    // previous one.
    MostraInAttesa();
}

// Rebuilds everything from the journal instead of adjusting counters, so it can be called after
// any change. Counts of another database are only numbered in the label and get no line in the
// list.
void FrmInventario::MostraInAttesa()
{
    QVector<RigaInAttesa> righe;
    int attesa = 0, verificare = 0, altri = 0;
    if (m_giornale) {
        try {
            altri = m_giornale->ContaAltroDatabase();
            for (const VoceGiornale& v : m_giornale->InAttesa())
                righe << RigaDellaVoce(v);
            attesa = int(righe.size());
            for (const VoceGiornale& v : m_giornale->DaVerificare())
                righe << RigaDellaVoce(v);
            // The waiting lines come first and the ones to verify follow, so the second number is
            // a difference: 3 waiting and 2 to verify make 5 lines, 5 - 3 = 2, and the label reads
            // "IN ATTESA 3 - DA VERIFICARE 2".
            verificare = int(righe.size()) - attesa;
        } catch (const Errore& e) {
            // What was read before the error is still shown; for example, the waiting lines stay
            // if only the ones to verify cannot be read.
            m_segnalatore.Segnala(e, 2, Etichetta);
        }
    }
    m_inventario->ImpostaInAttesa(righe);
    QStringList testo;
    if (attesa > 0)
        testo << QStringLiteral("IN ATTESA %1").arg(attesa);
    if (verificare > 0)
        testo << QStringLiteral("DA VERIFICARE %1").arg(verificare);
    if (altri > 0)
        testo << QStringLiteral("IN ATTESA %1 (altro database)").arg(altri);
    lblInAttesa->setText(testo.join(QStringLiteral(" - ")));
    lblInAttesa->setVisible(!testo.isEmpty());
    if (mnuDaVerificare)
        mnuDaVerificare->setEnabled(verificare > 0);
}

// Stores a count the database could not take. It needs an open journal, which CodaAttiva tells the
// caller; false means that nothing was stored and the count is still the caller's.
bool FrmInventario::AccodaConteggio(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima)
{
    try {
        m_giornale->Accoda(c, m_piattaforma.Adesso(), codiceLetto, prima);
    } catch (const Errore& e) {
        // not kept: the product and the quantity stay in the fields
        m_segnalatore.Segnala(e, 8, Etichetta);
        return false;
    }
    MostraInAttesa();
    // Comes after MostraInAttesa, so that the row count is taken once the model has received the
    // new line.
    m_lista->ScorriA(m_inventario->rowCount() - 1);
    PianificaRipresa(false);
    return true;
}

// Starts, leaves running or stops the retry timer according to what still waits. `riuscita` false
// lengthens the delay after the one being started; true leaves it as it is, and only an empty
// queue brings it back to the first value.
void FrmInventario::PianificaRipresa(bool riuscita)
{
    if (!m_giornale)
        return;
    int attesa = 0;
    try {
        attesa = m_giornale->ContaInAttesa();
    } catch (const Errore&) {
        // A journal that cannot be read counts as empty here, so the timer stops until the next
        // call.
        attesa = 0;
    }
    if (attesa == 0) {
        m_attesaRipresaMs = PrimaRipresaMs;
        m_ripresa->stop();
        return;
    }
    // a database that stays away is asked less and less often
    if (!m_ripresa->isActive()) {
        m_ripresa->start(m_attesaRipresaMs);
        // The timer has already started with the old value, so failed rounds wait 2000, 4000,
        // 8000, 16000 and then 30000 ms, the next doubling, 32000, being cut to the limit.
        if (!riuscita)
            m_attesaRipresaMs = std::min(2 * m_attesaRipresaMs, UltimaRipresaMs);
    }
}

// The timer's way into the queue. It returns true without a journal, as there is nothing to apply,
// and false when the round was put off or stopped.
bool FrmInventario::ApplicaGiornale()
{
    if (!m_giornale)
        return true;
    // never in the middle of a handler's statements on the same connection
    if (Occupata() || m_applicazioneInCorso || m_pannelloRicerca->RicercaInCorso()) {
        // A short fixed wait that leaves m_attesaRipresaMs alone: a busy window says nothing about
        // the database.
        m_ripresa->start(500);
        return false;
    }
    // Holds the keys typed during the round until it ends.
    Lavoro lavoro(*this);
    return ApplicaGiornaleOra();
}

// Applies the waiting counts now, without the busy test of ApplicaGiornale, so the caller must
// know that no other work is using the connection. True means the round reached its end, even if
// some counts were set aside to verify; false means it could not start or had to stop.
bool FrmInventario::ApplicaGiornaleOra()
{
    if (!m_giornale || m_applicazioneInCorso || !m_avviato)
        return false;
    // ApplicaVoce can open a message box, whose event loop lets the timer fire; this flag keeps a
    // second round from applying the same entries. It is restored on every return.
    const QScopedValueRollback inCorso(m_applicazioneInCorso, true);
    QList<VoceGiornale> voci;
    // only the counts of the database the connection is on
    m_giornale->ImpostaDatabase(DatabaseDeiConteggi());
    try {
        voci = m_giornale->InAttesa();
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 3, Etichetta);
        return false;
    }
    if (voci.isEmpty()) {
        PianificaRipresa(true);
        return true;
    }
    Connessione& conn = m_principale.connessione();
    if (!conn.Aperta()) {
        try {
            conn.Riapri();
        } catch (const Errore&) {
            PianificaRipresa(false);
            return false;
        }
    }
    bool ferma = false, applicate = false;
    for (const VoceGiornale& v : voci) {
        const EsitoVoce e = ApplicaVoce(v);
        // The round ends at the first count that has to wait, so later counts do not overtake it.
        // One set aside to verify does not hold back the others.
        if (e == EsitoVoce::Ferma) {
            ferma = true;
            break;
        }
        applicate = applicate || e == EsitoVoce::Applicata;
    }
    MostraInAttesa();
    if (applicate) {
        double statistico, reale;
        // The sums come from the model, whose rows ApplicaVoce has already updated, so the totals
        // are right before the refresh requested below arrives.
        m_inventario->Somme(statistico, reale);
        MostraTotali(statistico, reale);
        m_versioneDati = -1;   // a count whose row did not come back is not in the list: the whole table next
        RichiediAggiornamento();
        m_rigaAvanzamento->Aggiorna();
    }
    PianificaRipresa(!ferma);
    return !ferma;
}

// Takes one entry through lookup, check of an earlier attempt, write and log. Applicata and
// DaVerificare both take it out of the queue, while Ferma leaves it waiting and ends the round.
// The entry's sent mark is what prevents a double count: it is set before the write and removed
// only when the commit is known not to have taken effect.
FrmInventario::EsitoVoce FrmInventario::ApplicaVoce(const VoceGiornale& v)
{
    Connessione& conn = m_principale.connessione();
    Conteggio c = v.conteggio;
    // Writes to the journal, so it can throw as well; the outer handler then deals with that
    // error.
    const auto daVerificare = [&](const QString& motivo, std::optional<double> totaleOra = {}) {
        m_giornale->SegnaDaVerificare(v.id, motivo, totaleOra);
        return EsitoVoce::DaVerificare;
    };
    // Tells a failure to record the sent mark from a database error, since both arrive as Errore
    // through RegistraConteggio.
    bool giornaleFallito = false;
    try {
        if (!v.codiceLetto.isEmpty()) {
            // a code no product was known for at the scan: looked up now
            const QList<ProdottoDelCodice> trovati = ProdottiDelCodice(conn, v.codiceLetto);
            if (trovati.size() > 1)
                return daVerificare(QStringLiteral("Più prodotti hanno il codice %1.").arg(v.codiceLetto));
            const std::optional<ProdottoLetto> p =
                trovati.isEmpty() ? std::nullopt : LeggiProdotto(conn, trovati[0].id, trovati[0].tabella);
            if (!p)
                return daVerificare(QStringLiteral("Nessun prodotto ha il codice %1.").arg(v.codiceLetto));
            // The product's data are read now, but quantity and date remain those of the original
            // count. The journal gets the completed count before anything is written to the
            // database.
            c = ConteggioDi(ProdottoDelDettaglio(*p, trovati[0].id, trovati[0].tabella), c.quantita, c.data);
            m_giornale->Sostituisci(v.id, c);
        } else if (!LeggiProdotto(conn, c.idTarvino != 0 ? c.idTarvino : c.idEliminato,
                                  c.idTarvino != 0 ? Tabella::Prodotti : Tabella::ProdottiC)) {
            return daVerificare(QStringLiteral("Il prodotto non c'è più nel database."));
        }

        EsitoConteggio e;
        bool applicato = false;
        if (v.inviata) {
            // its commit may have been applied: told by the row, never sent twice
            const EsitoVerifica ver = VerificaConteggio(conn, c, v.prima);
            if (ver.esito == Applicazione::Incerto)
                return daVerificare(QStringLiteral("Un'altra postazione ha cambiato la riga: non si può dire se il "
                                                   "conteggio è stato salvato. Totale ora %1; con il conteggio "
                                                   "sarebbe %2.")
                                        .arg(TestoNumero(ver.totaleOra), TestoNumero(ver.totaleAtteso)),
                                    ver.totaleOra);
            applicato = ver.esito == Applicazione::Applicato;
            if (applicato)
                e = ver.conteggio;
            else
                m_giornale->SegnaNonInviata(v.id);
        }
        if (!applicato) {
            LetturaPrima prima;
            try {
                e = RegistraConteggio(conn, c, &prima, [&](const LetturaPrima& letta) {
                    // on the disk before the write: a station killed from here
                    // on compares the row with it at the next start
                    LetturaPrima inviata = letta;
                    // Only this copy says the commit was sent. `prima` keeps what really happened,
                    // and the handler below relies on that difference.
                    inviata.commitInviato = true;
                    try {
                        m_giornale->SegnaInviata(v.id, inviata);
                    } catch (const Errore&) {
                        giornaleFallito = true;
                        throw;
                    }
                });
            } catch (const Errore& errore) {
                // Without the mark on disk the write must not go on; the outer handler reports the
                // error and stops the round.
                if (giornaleFallito)
                    throw;
                // The old row was read but no commit left the station, so the mark written in
                // advance is withdrawn and the next round can write without checking.
                if (!prima.commitInviato && prima.letta)
                    m_giornale->SegnaNonInviata(v.id);   // rolled back
                // away, busy or a deadlock: the next round tries again; a refusal is the operator's
                const GuastoTransitorio g = TipoGuasto(errore);
                // If the commit had been sent when the connection failed, the mark stays: the
                // outcome is unknown, and the next round asks VerificaConteggio before writing
                // again.
                if (DatabaseNonRaggiungibile(errore)
                    || (g != GuastoTransitorio::Nessuno && g != GuastoTransitorio::Rifiutato))
                    return EsitoVoce::Ferma;
                if (prima.commitInviato)
                    m_giornale->SegnaNonInviata(v.id);   // the commit refused: rolled back
                return daVerificare(QStringLiteral("Il database ha rifiutato il conteggio: ") + errore.Descrizione());
            }
            // nothing written: a Null total, written by another program, takes no count
            if (e.totaleIlleggibile)
                return daVerificare(QStringLiteral("La riga contata del prodotto (ID %1) ha la quantità vuota o che "
                                                   "non è un numero: il conteggio non vi si può sommare.")
                                        .arg(e.chiave));
        }
        // Follows the database write. A station stopped between the two finds the entry still
        // marked as sent at the next start and checks the row instead of adding the quantity
        // twice.
        m_giornale->SegnaApplicata(v.id);
        QString erroreLog;
        // The entry is already closed, so a log that cannot be written only brings a warning and
        // does not cause the count to be applied again.
        if (!ScriviLogConteggio(c, e, &erroreLog)) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                            QStringLiteral("Il conteggio in attesa è stato salvato, ma la riga del registro "
                                           "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                .arg(erroreLog),
                            QMessageBox::Ok, this);
            box.exec();
        }
        // Without exactly one row to show, the list waits for the full reading requested by
        // ApplicaGiornaleOra.
        if (e.riga.size() == 1)
            m_inventario->Applica(e.riga);
        return EsitoVoce::Applicata;
    } catch (const Errore& errore) {
        // Receives errors of the lookups and of the check, plus those passed on from the write.
        // Passing faults stop the round and leave the count in the queue.
        const GuastoTransitorio g = TipoGuasto(errore);
        if (!giornaleFallito
            && (DatabaseNonRaggiungibile(errore) || (g != GuastoTransitorio::Nessuno && g != GuastoTransitorio::Rifiutato)))
            return EsitoVoce::Ferma;
        if (!giornaleFallito) {
            // this count's own fault (data of its product that cannot be read,
            // a refusal): the operator's to look at, and the others go on; never
            // the error dialog, whose button ends the program at every start
            try {
                return daVerificare(QStringLiteral("Il conteggio non si può applicare: ") + errore.Descrizione());
            } catch (const Errore& scrittura) {
                m_segnalatore.Segnala(scrittura, 4, Etichetta);
                return EsitoVoce::Ferma;
            }
        }
        m_segnalatore.Segnala(errore, 4, Etichetta);
        return EsitoVoce::Ferma;
    }
}

// Writes the "Salva" line of the log. A count that created its row is logged with null key and
// quantity; one added to an existing row carries both. The total is given in either case.
bool FrmInventario::ScriviLogConteggio(const Conteggio& c, const EsitoConteggio& e, QString* errore)
{
    return m_log.Scrivi(VoceLog{QStringLiteral("Salva"), e.nuovaRiga ? QVariant() : QVariant(e.chiave), DescrizioneLog(c.descrizione), c.idTarvino, c.idEliminato, c.barcode, c.codInterno, e.totale, e.nuovaRiga ? QVariant() : QVariant(c.quantita)}, errore);
}

// Loads the detail for a scanned code while the database is away, from the journal's own product
// data. It needs an open journal. A code not found there is still accepted, with a placeholder
// description, and resolved by ApplicaVoce later.
void FrmInventario::CercaSenzaDatabase(const QString& codice)
{
    m_pannelloRicerca->SvuotaRisultati();
    std::optional<ProdottoCaricato> p;
    try {
        p = m_giornale->CercaProdotto(codice);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 5, Etichetta);
        // The detail keeps what it showed, and no tone is played.
        return;
    }
    m_suoni->Suona(Suoni::Suono::Trovato);
    if (p) {
        // The flag is up only while Imposta runs, marking the product as coming from the journal
        // for whatever reacts to the change.
        const QScopedValueRollback dalGiornale(m_dalGiornale, true);
        m_sessione->Imposta(*p);
    } else {
        // taken with its quantity, looked up when the database is back
        ProdottoCaricato ignoto;
        ignoto.barcode = codice;
        ignoto.descrizione = QStringLiteral("in attesa di verifica");
        const QScopedValueRollback dalGiornale(m_dalGiornale, true);
        m_sessione->Imposta(ignoto);
        // Remembered only for an unknown product, whose count has no product id and can be
        // resolved by this code alone.
        m_codiceDaVerificare = codice;
    }
    // The quantity already counted cannot be read without the database.
    m_dettaglio->ImpostaContato(QStringLiteral("?"));
    TxtCopieReali->setFocus();
    TxtCopieReali->selectAll();
}

void FrmInventario::closeEvent(QCloseEvent* evento)
{
    int attesa = 0, altri = 0;
    if (m_giornale) {
        try {
            attesa = m_giornale->ContaInAttesa();
            altri = m_giornale->ContaAltroDatabase();
        } catch (const Errore&) {
            // If either number cannot be read, the window closes without asking.
            attesa = 0;
        }
    }
    if (attesa > 0 || altri > 0) {
        QString testo;
        if (attesa > 0)
            testo = (attesa == 1 ? QStringLiteral("Un conteggio è in attesa del database.")
                                 : QStringLiteral("%1 conteggi sono in attesa del database.").arg(attesa))
                + QLatin1Char('\n');
        if (altri > 0)
            testo += (altri == 1 ? QStringLiteral("Un conteggio è in attesa di un altro database.")
                                 : QStringLiteral("%1 conteggi sono in attesa di un altro database.").arg(altri))
                + QLatin1Char('\n');
        // With counts for another database the text cannot promise the next start, since they wait
        // until the station is connected there. With 1 waiting here and 2 elsewhere, both
        // sentences appear, followed by this second ending.
        testo += altri == 0 ? QStringLiteral("Sono conservati su questa postazione e saranno applicati al "
                                             "prossimo avvio.")
                            : QStringLiteral("Sono conservati su questa postazione e saranno applicati quando "
                                             "la postazione sarà collegata al loro database.");
        QMessageBox box(QMessageBox::Question, QStringLiteral("Contamerce"),
                        testo + QStringLiteral("\n\nChiudere il programma?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        // Anything but an explicit Yes, such as dismissing the box, keeps the window open.
        if (box.exec() != QMessageBox::Yes) {
            evento->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(evento);
}

void FrmInventario::DaVerificare_Click()
{
    if (!m_giornale)
        return;
    FrmDaVerificare finestra(*this, this);
    finestra.exec();
    MostraInAttesa();
}

// Gives an entry to verify the product chosen for it, keeping its quantity and date, then runs the
// whole queue. False means either that the entry was no longer to verify or that the round did not
// finish; in the second case the entry already has its new product.
bool FrmInventario::ApplicaVoceAProdotto(qint64 voce, const ProdottoCaricato& p)
{
    std::optional<VoceGiornale> v = m_giornale->Voce(voce);
    if (!v || v->stato != VoceGiornale::Stato::DaVerificare)
        return false;
    m_giornale->Sostituisci(voce, ConteggioDi(p, v->conteggio.quantita, v->conteggio.data));
    // waits again, as the oldest of its kind: applied now when the database answers
    const bool tutte = ApplicaGiornaleOra();
    // ApplicaGiornaleOra can return before redrawing, for example when the connection does not
    // reopen, so the changed entry is shown from here.
    MostraInAttesa();
    return tutte;
}

// Gives up an entry that is to verify; other states are refused with false. The log line comes
// first, so if it cannot be written the entry stays where it was and no count disappears without a
// trace.
bool FrmInventario::ScartaVoce(qint64 voce)
{
    std::optional<VoceGiornale> v = m_giornale->Voce(voce);
    if (!v || v->stato != VoceGiornale::Stato::DaVerificare)
        return false;
    const Conteggio& c = v->conteggio;
    QString errore;
    // the log says what was given up, the journal keeps it as discarded
    if (!m_log.Scrivi(VoceLog{QStringLiteral("Scarta"), QVariant(), DescrizioneLog(c.descrizione), c.idTarvino, c.idEliminato, v->codiceLetto.isEmpty() ? c.barcode : v->codiceLetto, c.codInterno, v->totaleOra ? QVariant(*v->totaleOra) : QVariant(), c.quantita}, &errore)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione!!"),
                        QStringLiteral("Il conteggio non è stato scartato: la riga del registro LOGSalvaRiga.Dat "
                                       "non si può scrivere:\n%1")
                            .arg(errore),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    m_giornale->Scarta(voce, QStringLiteral("Scartato dall'operatore: ") + v->motivo);
    MostraInAttesa();
    return true;
}
