#pragma once

#include "cvxError.h"

#include <QString>

// Bringing the SQLite database files that lie outside the data folder into its databases folder.
namespace cvxMigration {

// What the migration window can do for a profile, tested in this order.
enum class Kind
{
    Server,     // a MySQL database
    Internal,   // already in the databases folder
    Missing,    // external, but its file is gone
    Migratable, // external, with its file
};

[[nodiscard]] Kind KindOf(const QString& profil);

// Whether the profile is an SQLite ("RealSQL") one marked external whose file exists: what
// makes start-up offer the migration.
[[nodiscard]] bool IsExternalSQLiteProfile(const QString& profil);

// The profile's database file as stored, with '/' separators.
[[nodiscard]] QString ProfileFile(const QString& profil);

// Copies the chosen file into a new file of the databases folder and, once the copy is in place,
// points the profile at it, marked internal, and writes the settings. The chosen file stays where
// it is; the record of the moves cut short names the copy where it named the chosen file once the
// settings do. What a killed bring-in left (a working copy, a copy no profile names) goes first.
// The copy's path, with '/' separators; empty, with the copy's or the record's error, when nothing
// was copied: the profile then keeps its settings.
[[nodiscard]] QString MigrateProfile(const QString& profil, const QString& chosenFile, cvxError& error);

// Records that a migration run was completed and writes the settings file.
[[nodiscard]] bool Finish(cvxError* error);

} // namespace cvxMigration
