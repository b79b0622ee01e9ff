#pragma once
#include <QByteArray>
#include <QString>

struct sqlite3;

/// Replaces LIKE on an SQLite connection with one that behaves as SQL Server's
/// under its usual case-insensitive collation: %, _, [abc], [a-c], [^a], and
/// letters folded over the whole of Windows-1252 (accents are kept apart, as
/// there). Returns false when SQLite refused the function.
bool RegistraLikeSqlite(sqlite3* db);

/// The same comparison outside SQLite (escape 0 means none).
bool SomigliaLike(const QString& testo, const QString& modello, char32_t escape = 0);

/// The comparison on bytes as SQLite hands them over (any bytes, not only
/// well-formed UTF-8), as the registered function makes it; without
/// `scorciatoie` character by character only, what every shortcut must agree with.
bool SomigliaLikeUtf8(const QByteArray& testo, const QByteArray& modello, char32_t escape = 0,
                      bool scorciatoie = true);

/// The lower case that the comparison folds a character to (itself when
/// Windows-1252 has it in one case only).
char32_t PiegaLike(char32_t c);
