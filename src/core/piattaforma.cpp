#include "core/piattaforma.h"

#include "core/sistema_operativo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdlib>


namespace {

// A file really made there: the permission bits do not tell about a read-only
// mount, nor about a folder that only root may write to.
bool SiPuoScrivere(const QString& cartella)
{
    QTemporaryFile prova(QDir(cartella).filePath(QStringLiteral(".contamerce-prova-XXXXXX")));
    return prova.open();
}

bool StessaCartella(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}   // namespace

bool SenzaCoreDump() { return SistemaOperativo::SenzaCoreDump(); }

SceltaCartella ScegliCartellaProgramma(const QString& richiesta, const QString& cartellaEseguibile,
                                       const QString& cartellaPacchetto, const QString& cartellaDati)
{
    SceltaCartella s;
    if (!richiesta.isEmpty()) {
        // a mistyped folder must not become a new, empty station
        if (!QFileInfo(richiesta).isDir())
            s.errore = QStringLiteral("La cartella %1 non esiste.").arg(QDir::toNativeSeparators(richiesta));
        else
            s.cartella = QDir(richiesta).absolutePath();
        return s;
    }
    if (!StessaCartella(cartellaEseguibile, cartellaPacchetto) && SiPuoScrivere(cartellaEseguibile)) {
        s.cartella = cartellaEseguibile;
        return s;
    }
    if (cartellaDati.isEmpty() || !QDir().mkpath(cartellaDati) || !QFileInfo(cartellaDati).isDir())
        s.errore = QStringLiteral("Impossibile creare la cartella %1.").arg(QDir::toNativeSeparators(cartellaDati));
    else
        s.cartella = QDir(cartellaDati).absolutePath();
    return s;
}

PiattaformaSistema::PiattaformaSistema(QString cartella) : m_cartella(std::move(cartella)) {}

SceltaCartella PiattaformaSistema::CartellaStazione(const QString& richiesta)
{
    return ScegliCartellaProgramma(richiesta, QCoreApplication::applicationDirPath(),
                                   SistemaOperativo::CartellaPacchetto(), SistemaOperativo::CartellaDatiUtente());
}

QString PiattaformaSistema::CartellaProgramma() const
{
    if (!m_cartella.isEmpty())
        return m_cartella;
    return QCoreApplication::applicationDirPath();
}

QDateTime PiattaformaSistema::Adesso() const { return QDateTime::currentDateTime(); }

void PiattaformaSistema::ApriDocumento(const QString& percorso)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(percorso));
}

void PiattaformaSistema::TerminaProcesso()
{
    QApplication::closeAllWindows();
    std::exit(0);
}

QStringList PiattaformaSistema::IndirizziRicercaPredefiniti() const
{
    QStringList indirizzi;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || !(i.flags() & QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            const QHostAddress b = e.broadcast();
            if (!b.isNull() && !indirizzi.contains(b.toString()))
                indirizzi << b.toString();
        }
    }
    return indirizzi;
}

QString PiattaformaSistema::CartellaChiaveUtente() const { return SistemaOperativo::CartellaChiaveUtente(); }
