/*
 * Asks the ODBC driver manager for its registered drivers through a short-lived environment
 * handle, splitting each driver's packed attribute block into separate strings.
 */
#include "core/driver_odbc.h"

#include "core/odbc.h"

QList<DriverOdbc> DriverOdbcInstallati()
{
    QList<DriverOdbc> r;
    SQLHENV ambiente = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &ambiente)))
        return r;
    // The ODBC version has to be declared before the environment is used: without it SQLDriversW
    // is refused.
    SQLSetEnvAttr(ambiente, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLWCHAR nome[256];
    SQLWCHAR attributi[4096];
    SQLSMALLINT lunghezzaNome = 0;
    SQLSMALLINT lunghezzaAttributi = 0;
    SQLUSMALLINT direzione = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(ambiente, direzione, nome, 256, &lunghezzaNome, attributi, 4096,
                                     &lunghezzaAttributi))) {
        DriverOdbc d;
        d.nome = DaTestoOdbc(nome).trimmed();
        // the attributes: "key=value" texts one after the other, each ended by a NUL, an empty one last
        const SQLWCHAR* p = attributi;
        // The reported length can exceed what was stored when the list is truncated, so it is
        // capped at 4095, inside the array.
        const SQLWCHAR* fine = attributi + qBound(qsizetype(0), qsizetype(lunghezzaAttributi), qsizetype(4095));
        while (p < fine && *p) {
            const QString a = DaTestoOdbc(p);
            d.attributi << a;
            p += a.size() + 1;
        }
        r << d;
        direzione = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, ambiente);
    return r;
}
