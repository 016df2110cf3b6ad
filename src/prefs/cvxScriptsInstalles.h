#pragma once

#include <QList>
#include <QString>

// The installed search scripts as the Internet-scripts page lists and moves them. A script is
// active while its file lies in "Actifs" of the script folder, inactive while it lies in "Inactifs".
namespace cvxScriptsInstalles {

// One row of the list: what the file says of itself, and where it lies.
struct Ligne
{
    bool actif = false;
    QString fichier; // the file's full path
    QString nomSite;
    QString version;
    QString date;    // in the display format; empty without a format or a valid date
    QString dateSQL; // the sort key: "YYYY-MM-DD 00:00:00", "0000-00-00", or empty when unreadable
    QString langue;  // the language's name in the interface language
    QString url;
};

struct Liste
{
    QList<Ligne> lignes;      // "Actifs" first, then "Inactifs", each in the folder's own order
    bool introuvable = false; // no script folder: "File not found"
};

// Reads every script file of both sub-folders. A missing sub-folder lists nothing.
[[nodiscard]] Liste Lister(const QString& dossierScripts, const QString& formatDates, const QString& langueInterface);

// The order of two rows in the columns the list does not sort by text, -1, 0 or 1: the tick
// (inactive first) and the date key (as text: the storage form sorts as the dates do).
[[nodiscard]] int ComparerActif(bool a, bool b);
[[nodiscard]] int ComparerDate(const QString& a, const QString& b);

enum class Placement
{
    Place,         // the file lies in the target sub-folder (moved, or already there)
    SansFichier,   // no file, or it is gone: nothing to do
    DossierAbsent, // the script folder or the target sub-folder is missing
    Echec,         // the target holds a file of that name, or the move failed; the file stays
};

// Moves a script file into "Actifs" (actif) or "Inactifs" under its own name. A file of the same
// name already in the target is never replaced. fichier receives the file's place afterwards.
[[nodiscard]] Placement Placer(QString& fichier, const QString& dossierScripts, bool actif);

// The state of the catalogue copy the comparison reads.
enum class Catalogue
{
    Lisible,
    Absent,   // "File not found"
    Illisible // not an XML document: the damaged-file message
};
[[nodiscard]] Catalogue EtatCatalogue(const QString& fichier);

} // namespace cvxScriptsInstalles
