#pragma once

#include <QString>

class ScriptRecherche;

// What the search group shows for the chosen data source.
struct cvxSourceChoisie
{
    // The identifier, empty when no active source could be chosen.
    QString siteDeRechercheCourant;
    // The source's home page, empty with no source.
    QString sSiteDeRecherche;
    // The site button's caption.
    QString legende;
    // The options page: 0 none, 1 DVDfr, 2 TMDb, 3 script check boxes and radios, 4 script radios.
    int page = 0;
    // The script's options (pages 3 and 4); the empty description for every other source.
    bool inclureLesRoles = false;
    bool inclureLesNotes = false;
    QString radioBouton1;
    QString radioBouton2;
};

// How a script's options sit on the two check boxes and four radio buttons.
struct cvxOptionsScript
{
    qint64 inclureRoleIndex = -1;
    qint64 inclureNoteIndex = -1;
    bool inclure1Visible = false;
    QString inclure1Legende;
    bool inclure2Visible = false;
    QString inclure2Legende;
    // All four radio buttons follow the first radio caption alone.
    bool radiosVisibles = false;
    QString radio1Legende;
    QString radio2Legende;
};

namespace cvxLookupSources {

inline constexpr const char* kAucunScriptActif = "(aucun script actif)";
inline constexpr const char* kGererLesScriptsTag = "Gérer les scripts";

[[nodiscard]] QString PageAccueilDVDfr();
[[nodiscard]] QString PageAccueilMovieCovers();
[[nodiscard]] QString PageAccueilTMDb();

// The source of that identifier, or of the profile's stored one when it is empty, as far as it
// is active; a script's description is read from the active scripts folder.
[[nodiscard]] cvxSourceChoisie SelectionSiteRecherche(const QString& site);

[[nodiscard]] cvxOptionsScript SetupOptions(const cvxSourceChoisie& script);

// The identifier a site-menu entry ("label&&&name&&&id&&&code") stands for.
[[nodiscard]] QString IdentifiantEntree(const QString& entree);

// Only http and https addresses go to the browser.
[[nodiscard]] bool AdresseNavigable(const QString& adresse);

} // namespace cvxLookupSources
