#pragma once
// The ODBC API. Windows' headers need <windows.h> before them; Qt makes every
// call the wide one there (UNICODE), so the program calls the W functions by
// name on every platform and passes UTF-16 (SQLWCHAR is 16 bits on both).
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QString>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

/// A QString as the SQLWCHAR text the wide calls take (for reading only).
inline SQLWCHAR* TestoOdbc(const QString& s)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(s.utf16())));
}

/// n SQLWCHARs (or up to the first NUL when n < 0) as a QString.
inline QString DaTestoOdbc(const SQLWCHAR* t, qsizetype n = -1)
{
    const auto* p = reinterpret_cast<const char16_t*>(t);
    if (n < 0) {
        n = 0;
        while (p[n])
            ++n;
    }
    return QString::fromUtf16(p, n);
}
