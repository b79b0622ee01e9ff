#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

/// Finds the SQL Server instances that answer on the network with the SQL Server
/// Browser protocol (UDP 1434): one CLNT_BCAST_EX request to each address, then
/// the answers are collected for a while, each new name handed on as it arrives.
class RicercaServer {
public:
    static constexpr quint16 PortaBrowser = 1434;

    quint16 porta = PortaBrowser;
    int durataMs = 1000;

    /// Sends the request to every address (IPv4 address, broadcast address or host
    /// name) and collects answers for `durataMs`, letting the user interface run.
    /// `suNome` is called once for each new name, in the order they arrive.
    /// Returns every name found. Throws Errore when no socket can be opened.
    QStringList Cerca(const QStringList& indirizzi,
                      const std::function<void(const QString&)>& suNome = {});

    /// The instance names of one SVR_RESP answer (0x05, 16-bit little-endian
    /// length, then "ServerName;A;InstanceName;B;...;;" records). The default
    /// instance MSSQLSERVER is named by its server alone, any other one as
    /// "SERVER\INSTANCE". A malformed answer gives no names.
    static QStringList NomiDaRisposta(const QByteArray& risposta);
};

/// True when the SQL Server ODBC driver of this machine (ClientSqlServerDelSistema:
/// FreeTDS on Linux) is registered: without it the program cannot reach an SQL
/// Server, and discovery reports the client missing.
bool ClientSqlServerPresente();
