#pragma once

#include "cvxError.h"
#include "cvxSettingsTable.h"

#include <QImage>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QVariant>

#include <optional>

// The settings store: the global settings and one table of settings per profile, the data
// folders, and the settings file. Keys are "name" or "group/name"; keys and profile names match
// without regard to letter case. The empty profile name means the profile named by the global
// "profil_defaut". An absent value is an invalid QVariant, read as "", false or 0.
// Every operation is safe to call from worker threads.
namespace MPref2 {

// Values -------------------------------------------------------------------------------------

[[nodiscard]] QVariant PreferencesGetGlobalValue(const QString& key);
[[nodiscard]] QVariant PreferencesGetProfilValue(const QString& key, const QString& profil = {});
void PreferencesSetGlobalValue(const QString& key, const QVariant& value);
// Does nothing when the profile does not exist.
void PreferencesSetProfilValue(const QString& key, const QVariant& value, const QString& profil = {});

// Profile names in ascending order, letter case ignored.
[[nodiscard]] QStringList PreferencesGetProfilList();
[[nodiscard]] bool PreferencesProfilExists(const QString& name);
// False, changing nothing, when no profile has the old name or one already has the new name.
[[nodiscard]] bool PreferencesRenameProfil(const QString& oldName, const QString& newName);

// The default profile's table prefix followed by the name ("films", "emprunteurs").
[[nodiscard]] QString PreferencesGetTable(const QString& name);
// UTF-8 for a "RealSQL" profile, Latin-1 otherwise. New MySQL tables are utf8mb4 and the
// connection talks utf8mb4 whatever this says.
[[nodiscard]] QStringConverter::Encoding PreferencesGetDBEncoding(const QString& profil = {});

// How the users of a value read it: absent reads as "", false or 0; a number held as text or as
// a double reads as that number; a text reads as true when it is "True", "OUI" or a non-zero
// number.
[[nodiscard]] QString AsText(const QVariant& value);
[[nodiscard]] bool AsBoolean(const QVariant& value);
[[nodiscard]] qint64 AsInteger(const QVariant& value);
[[nodiscard]] double AsDouble(const QVariant& value);

// Whole profile tables, for the profile operations ---------------------------------------------

[[nodiscard]] std::optional<cvxSettingsTable> PreferencesGetProfilTable(const QString& name);
// Adds the table under the name; false, changing nothing, when a profile has that name.
[[nodiscard]] bool PreferencesAddProfilTable(const QString& name, const cvxSettingsTable& table);
// False when no profile has that name.
bool PreferencesRemoveProfilTable(const QString& name);

// Flags --------------------------------------------------------------------------------------

// False once any reading of the settings file has failed since start-up.
[[nodiscard]] bool PreferencesIsPrefsFileOK();
[[nodiscard]] bool PreferencesIsLocalMode();

// Data folders ---------------------------------------------------------------------------------

inline constexpr const char* kMarqueurModeLocal = "CINOVAXEL_LOCAL.TXT";
inline constexpr const char* kNomFichierPreferences = "Cinovaxel_Preferences.xml";

// Builds the two tables with the global defaults and the data folder tree "Cinovaxel_prefs":
// beside the program when the portable-mode marker is there, else in the per-user config
// folder. The program folder defaults to QCoreApplication::applicationDirPath(); the logo is
// saved into the mobile folder. An error means a folder could not be had: the caller shows its
// message and ends the program.
[[nodiscard]] cvxError PreferencesInit(const QImage& logo, const QString& programFolder = {});
// The data folder PreferencesInit uses for that program folder, made or not: what the instance
// lock holds before the start-up reads anything of it.
[[nodiscard]] QString PreferencesFolderOf(const QString& programFolder = {});

// Each gives its folder's path, empty before the start-up built it or when it could not.
[[nodiscard]] QString PreferencesGetPreferencesFolder();
[[nodiscard]] QString PreferencesGetTemporaryFolder();
[[nodiscard]] QString PreferencesGetCacheFolder();
[[nodiscard]] QString PreferencesGetMobileFolder();
[[nodiscard]] QString PreferencesGetScriptFolder();
[[nodiscard]] QString PreferencesGetThemeFolder();
[[nodiscard]] QString PreferencesGetSearchFolder();
[[nodiscard]] QString PreferencesGetDatabaseFolder();
// A database file kept in the data folder, by the name stored for it: in the current databases
// folder, whatever folder the stored name gives.
[[nodiscard]] QString PreferencesInternalDatabaseFile(const QString& stored);

// The settings file ------------------------------------------------------------------------------

// Loads "Cinovaxel_Preferences.xml" into the tables; false when the folder or file is missing,
// the file is not XML, or the reading failed. A failure sets the bad-file flag for the rest of
// the run; when it is worth showing (the file is not one of ours), it comes back in error, and
// the file has been moved aside (KeepAside) so that nothing writes over it.
[[nodiscard]] bool PreferencesRead(cvxError* error = nullptr);
// Moves a file that is there but can't be used to "<file>.bak", or "<file>.bak-1", "<file>.bak-2"...
// when that name is taken (an earlier copy stays), so that nothing writes over it. Answers the line that tells the user
// where it went, or cantMove when it stays where it is.
[[nodiscard]] QString KeepAside(const QString& path, const QString& cantMove);

// Writes both tables to the settings file, replacing it only once the new file is complete.
// On failure the old file stays, the line goes to the system log, and error tells the user.
[[nodiscard]] bool PreferencesWrite(cvxError* error = nullptr);

} // namespace MPref2
