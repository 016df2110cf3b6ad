#pragma once

#include <QSqlDatabase>

#include <string>

// Letter case folded for every alphabet, as MySQL's collations do, so that a SQLite profile finds
// "Île" when "île" is typed. The in-memory quick filter and SQLite's LIKE use the same folding.
namespace cvxTextFold {

// Appends the UTF-8 text with each character's letter case folded (one character for one, so that
// '_' still stands for one character). Bytes that are no UTF-8 are kept as they are.
void AppendFolded(std::string& out, const char* text, size_t size);

// Makes LIKE of a SQLite connection fold letter case for every alphabet, not ASCII alone; the
// connection must be open. Only the connection changes: nothing in the file depends on it, so the
// sqlite3 shell and other programs still read the file. True as well for a MySQL connection.
[[nodiscard]] bool InstallLike(const QSqlDatabase& db);

} // namespace cvxTextFold
