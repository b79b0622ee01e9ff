#include "ui/comune/segnalatore_finestra.h"
#include "ui/inventario/controllo_giornale.h"

#include "core/errore.h"
#include "core/piattaforma.h"
#include "core/segnalatore.h"
#include "dati/conteggio.h"
#include "dati/giornale.h"
#include "dati/sessione_conteggio.h"
#include "ui/comune/geometria_twips.h"
#include "ui/inventario/frm_da_verificare.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScopedValueRollback>

// Counting through an outage: a count the database cannot take waits in the
// station's journal, shown as a line of its own, and is applied, oldest first
// and exactly once, when the database answers again.

namespace {

const QString Etichetta = QStringLiteral(" (frmInventarioReale - GiornaleConteggi)");

RigaInAttesa RigaDellaVoce(const VoceGiornale& v)
{
    RigaInAttesa r;
    const Conteggio& c = v.conteggio;
    r.voce = v.id;
    r.descrizione = c.descrizione;
    r.barcode = v.codiceLetto.isEmpty() ? c.barcode : v.codiceLetto;
    r.codInterno = c.codInterno;
    r.quantita = c.quantita;
    r.prezzoPubblico = c.prezzoPubblico;
    r.prezzoAcquisto = c.prezzoAcquisto;
    r.giacenzaStatistica = c.giacenzaStatistica;
    r.idTarvino = c.idTarvino;
    r.idEliminato = c.idEliminato;
    r.giorno = c.data.isValid() ? c.data.toJulianDay() : 0;
    r.daVerificare = v.stato == VoceGiornale::Stato::DaVerificare;
    return r;
}

}   // namespace

ControlloGiornale::ControlloGiornale(Piattaforma& piattaforma, Parametri& parametri, ConnessionePrincipale& principale,
                                     LogSalvaRiga& log, SegnalatoreErrori& segnalatore, SessioneConteggio& sessione,
                                     LavoriDellaFinestra lavori, QWidget* finestra, QWidget* area, QMenu* strumenti)
    : QObject(finestra), m_finestra(finestra), m_piattaforma(piattaforma), m_segnalatore(segnalatore),
      m_ripresa(piattaforma, parametri, principale, log, segnalatore, std::move(lavori)), m_sessione(sessione)
{
    lblInAttesa = new QLabel(area);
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

    if (strumenti) {
        mnuDaVerificare = strumenti->addAction(QStringLiteral("Conteggi da verificare..."));
        mnuDaVerificare->setObjectName(QStringLiteral("mnuDaVerificare"));
        mnuDaVerificare->setEnabled(false);
        connect(mnuDaVerificare, &QAction::triggered, this, &ControlloGiornale::DaVerificare_Click);
    }

    connect(&m_sessione, &SessioneConteggio::ProdottoCambiato, this, &ControlloGiornale::ProdottoCambiato);
    connect(&m_ripresa, &RipresaGiornale::Cambiato, this, &ControlloGiornale::MostraInAttesa);
    connect(&m_ripresa, &RipresaGiornale::LogNonScritto, this, [this](const QString& errore) {
        Attenzione(m_finestra, QStringLiteral("Il conteggio in attesa è stato salvato, ma la riga del registro "
                                              "LOGSalvaRiga.Dat non è stata scritta:\n%1")
                                   .arg(errore));
    });
    connect(&m_ripresa, &RipresaGiornale::ScartoNonRegistrato, this, [this](const QString& errore) {
        Attenzione(m_finestra, QStringLiteral("Il conteggio non è stato scartato: la riga del registro LOGSalvaRiga.Dat "
                                              "non si può scrivere:\n%1")
                                   .arg(errore));
    });
}

void ControlloGiornale::Apri()
{
    m_ripresa.Apri();
    MostraInAttesa();
}

void ControlloGiornale::ConnessioneProvata()
{
    if (!giornale())
        return;
    m_ripresa.SeguiDatabase();
    MostraInAttesa();
    m_ripresa.Pianifica(false);
}

void ControlloGiornale::MostraInAttesa()
{
    QVector<RigaInAttesa> righe;
    int attesa = 0, verificare = 0, altri = 0;
    if (GiornaleConteggi* g = giornale()) {
        try {
            altri = g->ContaAltroDatabase();
            for (const VoceGiornale& v : g->InAttesa())
                righe << RigaDellaVoce(v);
            attesa = int(righe.size());
            for (const VoceGiornale& v : g->DaVerificare())
                righe << RigaDellaVoce(v);
            verificare = int(righe.size()) - attesa;
        } catch (const Errore& e) {
            m_segnalatore.Segnala(e, 2, Etichetta);
        }
    }
    Q_EMIT RigheInAttesa(righe);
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

bool ControlloGiornale::Accoda(const Conteggio& c, const QString& codiceLetto, const LetturaPrima* prima)
{
    if (!m_ripresa.Accoda(c, codiceLetto, prima))
        return false;
    MostraInAttesa();
    Q_EMIT ConteggioAccodato();
    m_ripresa.Pianifica(false);
    return true;
}

void ControlloGiornale::AccodaDaVerificare(const Conteggio& c, const LetturaPrima& prima, const QString& motivo,
                                           double totaleOra)
{
    m_ripresa.AccodaDaVerificare(c, prima, motivo, totaleOra);
    MostraInAttesa();
}

bool ControlloGiornale::CercaSenzaDatabase(const QString& codice)
{
    std::optional<ProdottoCaricato> p;
    try {
        p = giornale()->CercaProdotto(codice);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, 5, Etichetta);
        return false;
    }
    if (p) {
        const QScopedValueRollback dalGiornale(m_dalGiornale, true);
        Q_EMIT ProdottoSenzaDatabase(*p);
    } else {
        // taken with its quantity, looked up when the database is back
        ProdottoCaricato ignoto;
        ignoto.barcode = codice;
        ignoto.descrizione = QStringLiteral("in attesa di verifica");
        const QScopedValueRollback dalGiornale(m_dalGiornale, true);
        Q_EMIT ProdottoSenzaDatabase(ignoto);
        m_codiceDaVerificare = codice;
    }
    return true;
}

void ControlloGiornale::ProdottoCambiato()
{
    m_codiceDaVerificare.clear();
    // a product loaded for a count, not a line of the list picked
    const ProdottoCaricato* p = m_sessione.Prodotto();
    if (!p || m_sessione.RigaScelta())
        return;
    // kept for the scans made while the database is away
    if (giornale() && !m_dalGiornale) {
        try {
            giornale()->Ricorda(*p, m_piattaforma.Adesso());
        } catch (const Errore&) {
            // a copy for later only: the count goes on without it
        }
    }
}

bool ControlloGiornale::ChiusuraConsentita()
{
    int attesa = 0, altri = 0;
    if (GiornaleConteggi* g = giornale()) {
        try {
            attesa = g->ContaInAttesa();
            altri = g->ContaAltroDatabase();
        } catch (const Errore&) {
            attesa = 0;
        }
    }
    if (attesa == 0 && altri == 0)
        return true;
    QString testo;
    if (attesa > 0)
        testo = (attesa == 1 ? QStringLiteral("Un conteggio è in attesa del database.")
                             : QStringLiteral("%1 conteggi sono in attesa del database.").arg(attesa))
            + QLatin1Char('\n');
    if (altri > 0)
        testo += (altri == 1 ? QStringLiteral("Un conteggio è in attesa di un altro database.")
                             : QStringLiteral("%1 conteggi sono in attesa di un altro database.").arg(altri))
            + QLatin1Char('\n');
    testo += altri == 0 ? QStringLiteral("Sono conservati su questa postazione e saranno applicati al "
                                         "prossimo avvio.")
                        : QStringLiteral("Sono conservati su questa postazione e saranno applicati quando "
                                         "la postazione sarà collegata al loro database.");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Contamerce"),
                    testo + QStringLiteral("\n\nChiudere il programma?"), QMessageBox::Yes | QMessageBox::No,
                    m_finestra);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ControlloGiornale::DaVerificare_Click()
{
    if (!giornale())
        return;
    FrmDaVerificare finestra(m_ripresa, m_finestra);
    finestra.exec();
    MostraInAttesa();
}
