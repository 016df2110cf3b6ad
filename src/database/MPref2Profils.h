#pragma once

#include "cvxError.h"

#include <QString>

// Profile creation, duplication, deletion and comparison of the settings store. They change the
// store's memory only; callers write the settings file afterwards.
namespace MPref2 {

// Adds a profile holding every profile key; a file profile ("RealSQL") gets its own new SQLite
// database: a file in the databases folder, or in the given folder (never over a file that is there). False when a
// profile has that name (silently) or when the database could not be made: error then says why,
// and no profile is added.
[[nodiscard]] bool PreferencesCreateProfil(const QString& name, const QString& type, const QString& folder = {},
                                           cvxError* error = nullptr);

// Adds a copy of the profile under the first free name "source.n" and returns that name. The
// copy has its own identifier and, for a file database, a new empty internal file. Empty when
// the source does not exist or the copy's database could not be made (error says which).
[[nodiscard]] QString PreferencesDuplicateProfil(const QString& source, cvxError* error = nullptr);

// Removes the profile; its database file and "profil_defaut" are left as they are.
void PreferencesDeleteProfil(const QString& name);

// Whether the two profiles use the same database: same type, host, database name and prefix,
// and for a file database the same file, for a server the same port and user.
[[nodiscard]] bool PreferencesCompareDBProfil(const QString& first, const QString& second);

} // namespace MPref2
