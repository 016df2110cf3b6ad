#pragma once

#include "cvxSettingsError.h"

#include <QString>
#include <QStringList>

#include <optional>

// Moving SQLite database files that lie outside the data folder into its databases folder.
namespace cvxMigration {

// Whether the profile's database is a SQLite file marked external whose file exists.
[[nodiscard]] bool IsExternalSQLiteProfile(const QString& profil);

// Copies the file of each external SQLite profile into the databases folder and points the
// profile at its copy, marked internal; then notes that the migration was made and writes the
// settings file. The original files stay where they are. An error tells what failed; profiles
// copied before it keep their copies.
[[nodiscard]] std::optional<cvxSettingsError> MigrateExternalDatabases();

} // namespace cvxMigration
