#pragma once
#include <QString>

/// The operator's words for the common messages of the databases and their
/// drivers (SQLite, FreeTDS, unixODBC, SQL Server): what happened and what to
/// do, in Italian, with the original text after it in square brackets, so that
/// whoever reads the log still finds the driver's own words. A text that holds
/// none of them, or is translated already, comes back as it is.
QString MessaggioItaliano(const QString& originale);
