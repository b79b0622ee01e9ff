/*
 * Starts a station for the tests: platform, database and services come first, then term.ini is
 * written, then the window is built. The three constructors differ in where the database comes
 * from, and all end in Prepara, which either runs the full start or only shows the window. Error
 * reports and tones are collected in lists of the fixture instead of reaching the operator.
 */
#include "support/finestra_prova.h"

#include "core/connessione.h"
#include "core/file_testo.h"
#include "support/piattaforma_prova.h"

FinestraProva::FinestraProva(const QList<ProdottoProva>& prodotti, const QList<ProdottoProva>& eliminati,
                             const QList<ContatoProva>& contati, Avvio avvio)
    : m_piattaforma(std::make_unique<PiattaformaProva>()), piattaforma(*m_piattaforma),
      dati(std::make_shared<DatabaseProva>(MotoreDellaRiga(), piattaforma.CartellaProgramma())),
      servizi(piattaforma, Raccogli())
{
    dati->Riempi(prodotti, eliminati, contati);
    db = dati->File();
    stringa = dati->Stringa();
    if (avvio == Avvio::Programma) {
        Prepara(stringa, {}, true);
        return;
    }
    // The empty string keeps StrConnPrincipale out of term.ini; Connessa then opens the connection
    // by hand, and Nessuno stops with the window shown.
    Prepara(QString(), {}, false);
    if (avvio == Avvio::Connessa) {
        principale.connessione().Apri(stringa, piattaforma.CartellaProgramma());
        finestra->ricerca().AzzeraRicerca();
    }
}

FinestraProva::FinestraProva(FinestraProva& altra, bool odbc)
    : m_piattaforma(std::make_unique<PiattaformaProva>()), piattaforma(*m_piattaforma), dati(altra.dati),
      servizi(piattaforma, Raccogli()), db(altra.db)
{
    // On SQL Server `odbc` changes nothing: both stations use Stringa().
    stringa = odbc && !dati->SqlServer() ? dati->StringaOdbc() : dati->Stringa();
    Prepara(stringa, {}, true);
}

FinestraProva::FinestraProva(const QString& stringaConnessione, const QList<QPair<QString, QString>>& chiavi,
                             bool avvia)
    : m_piattaforma(std::make_unique<PiattaformaProva>()), piattaforma(*m_piattaforma),
      servizi(piattaforma, Raccogli()), stringa(stringaConnessione)
{
    Prepara(stringa, chiavi, avvia);
}

FinestraProva::~FinestraProva() = default;

std::function<void(const RapportoErrore&)> FinestraProva::Raccogli()
{
    return [this](const RapportoErrore& r) { errori << r; };
}

QStringList FinestraProva::RigheLog()
{
    const QByteArray b = piattaforma.Leggi(QStringLiteral("LOGSalvaRiga.Dat"));
    if (b.isEmpty())
        return {};
    if (!b.endsWith("\r\n"))
        qWarning("log without CR LF at its end");
    // The last CR LF is cut before the split, otherwise the list would end with an empty line.
    return DaCp1252(b.left(b.size() - 2)).split(QStringLiteral("\r\n"));
}

void FinestraProva::Prepara(const QString& connessione, const QList<QPair<QString, QString>>& chiavi, bool avvia)
{
    // QVERIFY returns from the function it stands in: inside the lambda a failed write is
    // recorded, yet the window is still built for the code that uses it.
    [&] {
        if (!connessione.isEmpty())
            QVERIFY(parametri.Scrivi(QStringLiteral("StrConnPrincipale"), connessione));
        for (const auto& [chiave, valore] : chiavi)
            QVERIFY(parametri.Scrivi(chiave, valore));
    }();
    if (avvia)
        Avvia();
    else
        Costruisci();
}

void FinestraProva::Costruisci()
{
    // The old window is destroyed before its connection is closed and before the new window
    // exists, so two windows never share these services.
    finestra.reset();
    principale.connessione().Chiudi();
    finestra = std::make_unique<FrmInventario>(servizi.servizi());
    finestra->suoni()->SuSuono = [this](Suoni::Suono s) { suoni << s; };
    finestra->show();
    finestra->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(finestra.get()));
}
