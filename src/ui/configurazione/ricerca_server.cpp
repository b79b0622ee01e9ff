#include "ui/configurazione/ricerca_server.h"
#include "core/codici_errore.h"
#include "core/driver_odbc.h"
#include "core/errore.h"
#include "core/stringa_connessione.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

namespace {

constexpr char RichiestaBroadcast = 0x02;        // CLNT_BCAST_EX
constexpr unsigned char RispostaServer = 0x05;   // SVR_RESP

}   // namespace

QStringList RicercaServer::NomiDaRisposta(const QByteArray& risposta)
{
    if (risposta.size() < 3 || static_cast<unsigned char>(risposta[0]) != RispostaServer)
        return {};
    const int lunghezza = static_cast<unsigned char>(risposta[1])
        | (static_cast<unsigned char>(risposta[2]) << 8);
    if (risposta.size() - 3 < lunghezza)
        return {};   // truncated
    const QStringList parti = QString::fromLatin1(risposta.mid(3, lunghezza)).split(QLatin1Char(';'));

    // Records are key;value pairs ended by an empty field (";;"); a value may be
    // empty too, so a pair is always read whole before looking for the end.
    struct Istanza {
        QString server, istanza;
    };
    QList<Istanza> istanze;
    for (qsizetype i = 0; i < parti.size();) {
        const QString chiave = parti[i].trimmed();
        if (chiave.isEmpty()) {
            ++i;
            continue;
        }
        const QString valore = i + 1 < parti.size() ? parti[i + 1].trimmed() : QString();
        if (chiave.compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0)
            istanze.append({valore, {}});
        else if (chiave.compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0
                 && !istanze.isEmpty())
            istanze.last().istanza = valore;
        i += 2;
    }

    QStringList nomi;
    for (const Istanza& s : istanze) {
        if (s.server.isEmpty())
            continue;
        const bool predefinita = s.istanza.isEmpty()
            || s.istanza.compare(QLatin1String("MSSQLSERVER"), Qt::CaseInsensitive) == 0;
        const QString nome = predefinita ? s.server : s.server + QLatin1Char('\\') + s.istanza;
        if (!nomi.contains(nome, Qt::CaseInsensitive))
            nomi << nome;
    }
    return nomi;
}

QStringList RicercaServer::Cerca(const QStringList& indirizzi,
                                 const std::function<void(const QString&)>& suNome)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        throw Errore(NumeroErrore::Generico,
                     QStringLiteral("Ricerca dei server non disponibile: ") + socket.errorString());

    QStringList trovati;
    auto leggi = [&] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            for (const QString& nome : NomiDaRisposta(d.data())) {
                if (trovati.contains(nome, Qt::CaseInsensitive))
                    continue;   // the same instance seen through another address
                trovati << nome;
                if (suNome)
                    suNome(nome);
            }
        }
    };
    QObject::connect(&socket, &QUdpSocket::readyRead, &socket, leggi);

    const QByteArray richiesta(1, RichiestaBroadcast);
    auto invia = [&](const QHostAddress& a) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            socket.writeDatagram(richiesta, a, porta);   // an unreachable address is skipped
    };

    // Host names are resolved while the answers are collected; lookups still
    // running at the end are dropped with their context object.
    auto contesto = std::make_unique<QObject>();
    for (const QString& voce : indirizzi) {
        const QString indirizzo = voce.trimmed();
        if (indirizzo.isEmpty())
            continue;
        QHostAddress a;
        if (a.setAddress(indirizzo)) {
            invia(a);
            continue;
        }
        QHostInfo::lookupHost(indirizzo, contesto.get(), [&invia](const QHostInfo& info) {
            for (const QHostAddress& h : info.addresses())
                invia(h);
        });
    }

    QEventLoop attesa;
    QTimer::singleShot(durataMs, &attesa, &QEventLoop::quit);
    attesa.exec();
    contesto.reset();
    leggi();
    return trovati;
}

bool ClientSqlServerPresente()
{
    const QString nome = NomeDriver(ClientSqlServerDelSistema());
    for (const DriverOdbc& d : DriverOdbcInstallati())
        if (d.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
