#pragma once

#include "cvxError.h"
#include "cvxTexts.h"

#include <QList>
#include <QString>

struct cvxProfileDatabase;

// Texts of the application object ("App.<name>").
namespace lsApp {
CVX_TEXT(App, kBaseIntrouvable,
         "Database '%1' can't be found.\n\nYou probably moved/renamed the database file or moved/renamed the directory "
         "containing the database file.\n\nOpen preferences, select the database (Tab \"Database\", click on \"Open a "
         "database\")")
CVX_TEXT(App, kBaseIntrouvableMySQL,
         "MySQL '%1' not found.\n\nOpen preferences and make sure you access the database and the MySQL tables were "
         "created. ")
CVX_TEXT(App, kFichierDeDonneesIntrouvable, "Database file not found")
CVX_TEXT(App, kFichierEndommage, "File data corrupted.")
CVX_TEXT(App, kFichierEndommageOuIncorrect, "The file '%1' seems corrupted or invalid.\n\nCheck preferences.")
CVX_TEXT(App, kPasDeProfil, "You have not created a profile, you must change the preferences to use Cinovaxel.")
CVX_TEXT(App, kPasDeProfilTitre, "")
} // namespace lsApp

// Decisions of the start-up that need no window.
namespace cvxStartupRules {

// Shown without the translation lookup, before anything of the program is read.
inline constexpr char kFonctionneDeja[] = "Cinovaxel is already running";

// The poster widths offered for published sites: 75 to 250 by 25, then 300 to 800 by 50.
[[nodiscard]] QList<qint64> PosterSizes();

// "Cinovaxel " and the short version.
[[nodiscard]] QString TitleBase();
// Two blanks and "== DEVELOPMENT VERSION ==" in a development build, else nothing.
[[nodiscard]] QString DevelopmentSuffix();

// The base, " - ", the profile, and where its database lies: "(file.data )" for an external
// file, "(base@host )" for MySQL, nothing for a file in the data folder.
[[nodiscard]] QString WindowTitle(const QString& base, const QString& profile, const cvxProfileDatabase& db);

// What the error window says when the default profile's database can't be opened: a damaged or
// foreign SQLite file, a missing one, or a MySQL database that can't be reached.
[[nodiscard]] cvxError ConnectionFailure(const cvxProfileDatabase& db, qint64 errorCode);

} // namespace cvxStartupRules
