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
// What keeps the default profile's database from opening when it is neither missing nor damaged.
CVX_TEXT(App, kFichierVerrouille, "Database file in use")
CVX_TEXT(App, kFichierVerrouilleParUnAutre,
         "The database file '%1' is locked by another program.\n\nClose the program that uses it, then open the "
         "profile again.")
CVX_TEXT(App, kFichierInaccessible, "Database file can't be opened")
CVX_TEXT(App, kFichierNePeutEtreOuvert,
         "The database file '%1' can't be opened.\n\nCheck that you may read and write it and the folder that holds "
         "it.")
CVX_TEXT(App, kServeurInjoignable, "MySQL server unreachable")
CVX_TEXT(App, kServeurNeRepondPas,
         "The MySQL server %1 can't be reached.\n\nMake sure it is running, and check its host and port in the "
         "preferences.")
CVX_TEXT(App, kServeurMuet,
         "The MySQL server %1 did not answer.\n\nMake sure it is running and not overloaded, then open the profile "
         "again.")
// The user's Stop ended the wait for a server that had not answered yet.
CVX_TEXT(App, kAttenteServeurArretee,
         "The wait for the MySQL server %1 was stopped before it answered: the profile was not opened.")
CVX_TEXT(App, kAccesRefuse, "MySQL access denied")
CVX_TEXT(App, kAccesRefuseMySQL,
         "The MySQL server refused the user '%1' access to the database '%2'.\n\nOpen preferences and check the user "
         "name and the password.")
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

// What the error window says when the default profile's database can't be opened, after the
// connection's failure: a missing, damaged, locked or unreadable SQLite file; a MySQL server that
// can't be reached, does not answer or refuses the user, or a database it does not have; or the
// user's Stop of the wait for that server, told as stopped. The
// connection's own message goes along as the detail where the text does not say it all.
[[nodiscard]] cvxError ConnectionFailure(const cvxProfileDatabase& db, const cvxError& failure,
                                         bool stoppedByUser = false);

} // namespace cvxStartupRules
