#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The three tables of every film database (profile databases, backups, the phone export), in the
// form each engine is given.
namespace cvxDBSchema {

inline constexpr const char* kFilms = "films";
inline constexpr const char* kEmprunteurs = "emprunteurs";
inline constexpr const char* kAffiches = "affiches";

// A MySQL identifier between backquotes, inner backquotes doubled.
[[nodiscard]] QString mysqlIdentifier(const QString& name);

// One statement per entry: each table's CREATE TABLE, then its index.
[[nodiscard]] QStringList sqliteCreateStatements();

// One CREATE TABLE IF NOT EXISTS per table, names prefixed and quoted.
[[nodiscard]] QStringList mysqlCreateStatements(const QString& prefix);

// The columns that databases of the old format lack, in the order they are appended.
[[nodiscard]] QStringList newerColumns();

// The clause that appends one of those columns, after "ALTER TABLE <films> ".
[[nodiscard]] QString sqliteAddColumn(const QString& column);
[[nodiscard]] QString mysqlAddColumn(const QString& column);

// The condition that a loan is still running: its return date, first ten characters, is the
// empty date or empty. `column` names DateRetour as the statement does (qualified, quoted).
// Of a film's running loans, the one with the highest ID is its current loan.
[[nodiscard]] QString runningLoan(const QString& column, bool mysql);

// Many films are asked for by ID in runs of this many, well under either engine's limit on
// bound values.
inline constexpr qsizetype kIdRun = 500;
// What follows "IN (" for ids[first, first + count), whose values replace those in `bound`: "?,?,…"
// or, for SQLite, one JSON array bound to a table of its values (Qt gives SQLite each "?" as a
// named mark, and SQLite then looks the names up one by one, a cost growing with the square of
// their number).
[[nodiscard]] QString idMarks(const QList<qint64>& ids, qsizetype first, qsizetype count, QVariantList& bound,
                              bool sqlite);

// The names of the films table's columns, in table order.
[[nodiscard]] QStringList filmsColumnNames();
// The names of the loans table's columns, in table order.
[[nodiscard]] QStringList loansColumnNames();

} // namespace cvxDBSchema
