#pragma once
// The benchmarks' relay in front of the SQL Server of a test database: the
// tests cut the link through it at a commit, or take the server away.
#include "../../bench/staffetta.h"

#include <QRegularExpression>
#include <QString>

/// The port of an ODBC string (1433 when it names none).
inline int PortaServer(const QString& odbc)
{
    static const QRegularExpression porta(QStringLiteral("Port=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = porta.match(odbc);
    return m.hasMatch() ? m.captured(1).toInt() : 1433;
}

/// The ODBC string of the server through `relay` instead of straight.
inline QString AttraversoStaffetta(const QString& odbc, const Staffetta& relay)
{
    static const QRegularExpression porta(QStringLiteral("Port=(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    QString s = odbc;
    const auto m = porta.match(s);
    if (m.hasMatch())
        return s.replace(m.capturedStart(1), m.capturedLength(1), QString::number(relay.Porta()));
    return s + QStringLiteral(";Port=%1").arg(relay.Porta());
}
