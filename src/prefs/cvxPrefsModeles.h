#pragma once

#include <QList>
#include <QString>

// The file work of the cover-template and site-theme pages: which names may be given, and the
// renames and removals, each checked on the disk. A cover template is a file "<name>.XML" (any
// letter case of the extension) of the template folder; a site theme is a sub-folder "<name>" of
// the theme folder holding "<name>.xml" and its pictures.
namespace cvxPrefsModeles {

enum class Resultat
{
    Fait,
    Inchange,    // the same name, letter case aside: nothing to do on the disk
    Interdit,    // a reserved or forbidden name
    Existe,      // the name is taken
    Introuvable, // the item to rename is gone
    Echec,       // the file system refused; the disk is as it was
};

// Cover templates and site themes refuse the same names: empty, the menus' own entries
// ("Default", "Save this template", "Manage templates", "-") in any letter case, and names with
// a character a file name may not hold. Theme names become folder names: "." and ".." too.
[[nodiscard]] bool NomJaquetteAutorise(const QString& nom);
[[nodiscard]] bool NomThemeAutorise(const QString& nom);

// Renames the template file to "<nouveau>.XML" in its folder. fichier is the file the row lists;
// it receives the new path.
[[nodiscard]] Resultat RenommerJaquette(QString& fichier, const QString& ancien, const QString& nouveau);

// Sends a file or folder to the trash, or deletes it for good when the trash cannot take it.
// Fait when it is gone; Echec when it is still there.
[[nodiscard]] Resultat Supprimer(const QString& chemin);

// The themes: the sub-folders of the theme folder, in its own order.
[[nodiscard]] QList<QString> ListeThemes(const QString& dossierThemes);

// Renames the theme's file, then its folder. When the folder cannot take the new name the file
// takes its old name back: a theme is never left half renamed.
[[nodiscard]] Resultat RenommerTheme(const QString& dossierThemes, const QString& ancien, const QString& nouveau);

} // namespace cvxPrefsModeles
