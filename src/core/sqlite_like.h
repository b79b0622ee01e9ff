#pragma once
#include <QString>

struct sqlite3;

/// Replaces LIKE on an SQLite connection with one that behaves as SQL Server's
/// under its usual case-insensitive collation: %, _, [abc], [a-c], [^a], and
/// letters folded over the whole of Windows-1252 (accents are kept apart, as
/// there). Returns false when SQLite refused the function.
bool RegistraLikeSqlite(sqlite3* db);

/// The same comparison outside SQLite (escape 0 means none).
bool SomigliaLike(const QString& testo, const QString& modello, char32_t escape = 0);

/// The lower case that the comparison folds a character to (itself when
/// Windows-1252 has it in one case only).
char32_t PiegaLike(char32_t c);
