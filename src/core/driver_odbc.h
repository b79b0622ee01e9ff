#pragma once
#include <QList>
#include <QString>
#include <QStringList>

/// An ODBC driver the driver manager has registered, as SQLDrivers names it:
/// its name and its attributes ("Driver=...", "UsageCount=1", ...).
struct DriverOdbc {
    QString nome;
    QStringList attributi;
};

/// Every ODBC driver registered on this machine, in the driver manager's
/// order; empty when the driver manager cannot be asked.
QList<DriverOdbc> DriverOdbcInstallati();
