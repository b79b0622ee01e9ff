#include "ui/inventario/esportazioni.h"
#include "ui/inventario/digitazione_anticipata.h"
#include "ui/inventario/pannello_lista.h"

#include "core/piattaforma.h"
#include "core/connessione.h"
#include "core/errore.h"
#include "core/file_completo.h"
#include "core/file_testo.h"
#include "lavori/connessione_principale.h"
#include "ui/comune/segnalatore_finestra.h"
#include "core/segnalatore.h"
#include "core/numeri.h"
#include "ui/comune/puntatore_occupato.h"
#include "lavori/lavoratore.h"
#include "dati/esporta_csv.h"
#include "dati/lista_inventario.h"
#include "dati/listato.h"
#include "dati/righe_inventario.h"
#include "ui/inventario/lista_modello.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QTimer>

#include <optional>

// The exports: the listing file, every counted row as a fixed-width line,
// and the spreadsheet file.

namespace {

void AggiungiRiga(FileCompleto& file, const QString& riga)
{
    file.Scrivi(InCp1252(riga));
    file.Scrivi("\r\n", 2);
}

// The counted total as its field shows it, in the display form. From 1e21 on
// TestoNumero writes it with an exponent ("2,5E+21"), a text FormattaNumero
// does not read: its value is taken instead, the same 15 digits.
QString TotaleListato(const QString& campo)
{
    if (!campo.contains(QLatin1Char('E')))
        return FormattaNumero(campo, 2);
    bool ok = false;
    const double v = QString(campo).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return FormattaNumero(ok ? QVariant(v) : QVariant(campo), 2);
}

}   // namespace

Esportazioni::Esportazioni(Piattaforma& piattaforma, ConnessionePrincipale& principale,
                           SegnalatoreErrori& segnalatore, DigitazioneAnticipata& digitazione,
                           const PannelloLista& lista, QWidget* finestra)
    : QObject(finestra), m_piattaforma(piattaforma), m_principale(principale), m_segnalatore(segnalatore),
      m_digitazione(digitazione), m_lista(lista), m_finestra(finestra)
{
}

Esportazioni::~Esportazioni() = default;

Lavoratore& Esportazioni::Filo()
{
    // A connection of its own, opened once: on SQLite a file open, on SQL
    // Server a login the first export pays.
    if (!m_lavoratore)
        m_lavoratore = std::make_unique<Lavoratore>(QStringLiteral("Esportazioni"));
    return *m_lavoratore;
}

void Esportazioni::PrimaDellaProssima(std::function<void()> lavoro)
{
    Filo().Accoda({}, [lavoro = std::move(lavoro)](Lavoratore::Contesto&) { lavoro(); });
}

void Esportazioni::FuoriDallaFinestra(const QString& testo, int stima,
                                      const std::function<void(Connessione&, std::atomic<int>&)>& lavoro)
{
    Lavoratore& filo = Filo();
    std::atomic<int> fatte{0};
    std::optional<Errore> errore;
    bool finito = false;
    QEventLoop attesa;
    // the loop below runs until the end comes: the locals outlive the work
    const quint64 numero = filo.Accoda(Collegamento::Di(m_principale.connessione()),
                                       [&](Lavoratore::Contesto& c) { lavoro(c.Conn(), fatte); });
    connect(&filo, &Lavoratore::Conclusa, &attesa,
            [&](quint64 n, const std::optional<Errore>& e) {
                if (n != numero)
                    return;
                errore = e;   // the connection is closed then: opened again by the next export
                finito = true;
                attesa.quit();
            });
    // The window paints meanwhile; keys wait for the end (Lavoro), clicks on
    // it are dropped (InCorso) until the window modal progress shows.
    const DigitazioneAnticipata::Lavoro inCorso(m_digitazione);
    const QScopedValueRollback esportazione(m_inCorso, true);
    const PuntatoreOccupato occupato;
    QProgressDialog progresso(testo, QString(), 0, stima, m_finestra);
    progresso.setWindowTitle(QStringLiteral("Contamerce"));
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(400);
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    QTimer passo;
    passo.setInterval(100);
    QObject::connect(&passo, &QTimer::timeout, &progresso, [&] {
        if (stima > 0)
            progresso.setValue(std::min(fatte.load(std::memory_order_relaxed), progresso.maximum()));
        else
            progresso.setValue(0);
    });
    passo.start();
    if (!finito)
        attesa.exec();
    passo.stop();
    progresso.close();
    if (errore)
        throw *errore;
}

void Esportazioni::Listato()
{
    if (m_inCorso)
        return;
    const QScopedValueRollback inCorso(m_inCorso, true);
    short linea = 1;
    try {
        Piattaforma& p = m_piattaforma;
        const QDateTime adesso = p.Adesso();
        const QString nome = QStringLiteral("Inventario_") + TestoData(adesso).remove(QLatin1Char('/'))
            + QLatin1Char('_') + TestoOra(adesso).remove(QLatin1Char(':')) + QStringLiteral(".Dat");
        const QString percorso = m_piattaforma.PercorsoFile(nome);

        // The block streams into a file of its own that takes the listing's name
        // only when complete: a failure halfway (a full disk, a failed query)
        // leaves the listing as it was, missing or with the earlier blocks of
        // the same second.
        linea = 2;
        FileCompleto file(percorso, true);
        linea = 3;
        if (file.Esisteva())
            file.Scrivi("\r\n", 2);
        const QDateTime titolo = p.Adesso();
        AggiungiRiga(file, QStringLiteral("Inventario del Data: ") + TestoData(titolo) + QStringLiteral(" - Ora") + TestoOra(titolo) + QLatin1Char('|'));
        AggiungiRiga(file, IntestazioneListato());

        linea = 4;
        if (!m_principale.connessione().Aperta()) {
            file.Conferma();
            ConnessioneAperta(m_principale, m_finestra);
            return;
        }

        linea = 5;
        // read, formatted and written off this thread
        FuoriDallaFinestra(QStringLiteral("Creazione del file inventario..."), qMax(1, m_lista.modello()->rowCount()),
                           [&file](Connessione& conn, std::atomic<int>& fatte) {
                               LeggiRigheListato(conn, [&](const QByteArray& riga) {
                                   file.Scrivi(riga);
                                   fatte.fetch_add(1, std::memory_order_relaxed);
                               });
                           });

        linea = 7;
        AggiungiRiga(file, QString());
        AggiungiRiga(file, QString());
        AggiungiRiga(file, QStringLiteral("       Totale Inventario: ") + TotaleListato(m_lista.TestoTotaleReale()));
        for (int i = 0; i < 3; ++i)
            AggiungiRiga(file, QString());

        linea = 8;
        file.Conferma();

        linea = 9;
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"),
                        QStringLiteral("OK File Inventario Completato"), QMessageBox::Ok, m_finestra);
        // Where it is, for a desktop that has no program to open it with.
        box.setInformativeText(QStringLiteral("Il file è in:\n") + QDir::toNativeSeparators(percorso));
        box.exec();
        linea = 10;
        p.ApriDocumento(percorso);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, linea, QStringLiteral(" (Inventario) "));
    }
}

void Esportazioni::FoglioDiCalcolo()
{
    if (!ConnessioneAperta(m_principale, m_finestra))
        return;
    short linea = 1;
    try {
        Piattaforma& p = m_piattaforma;
        const QDateTime adesso = p.Adesso();
        const QString percorso = m_piattaforma.PercorsoFile(
            QStringLiteral("Inventario_") + TestoData(adesso).remove(QLatin1Char('/'))
            + QLatin1Char('_') + TestoOra(adesso).remove(QLatin1Char(':')) + QStringLiteral(".csv"));
        linea = 2;
        // read, made and written off this thread
        FuoriDallaFinestra(QStringLiteral("Creazione del file per foglio di calcolo..."), 0,
                           [&](Connessione& conn, std::atomic<int>&) {
                               RigheInventario righe;
                               ListaInventario::Leggi(conn, righe);
                               const QByteArray dati = EsportaCsv::Testo(righe);
                               linea = 3;
                               EsportaCsv::ScriviFile(percorso, dati);
                           });
        linea = 4;
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Contamerce"),
                        QStringLiteral("OK File per foglio di calcolo Completato"), QMessageBox::Ok, m_finestra);
        box.setInformativeText(QStringLiteral("Il file è in:\n") + QDir::toNativeSeparators(percorso));
        box.exec();
        p.ApriDocumento(percorso);
    } catch (const Errore& e) {
        m_segnalatore.Segnala(e, linea, QStringLiteral(" (Foglio di calcolo) "));
    }
}
