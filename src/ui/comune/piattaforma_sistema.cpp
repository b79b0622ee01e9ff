#include "ui/comune/piattaforma_sistema.h"

#include "core/sistema_operativo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkInterface>
#include <QUrl>

#include <cstdlib>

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
