#pragma once

#include "cvxCoverOptions.h"
#include "cvxError.h"

#include <QList>
#include <QString>
#include <QStringList>

// Cover templates: one XML file per named set of cover options, in the "Cinovaxel_jaquettes"
// folder of the preferences folder, named after the template with the extension ".XML".
namespace cvxCoverTemplate {

inline constexpr const char* kDossier = "Cinovaxel_jaquettes";
inline constexpr const char* kRacine = "cinovaxel_pref_jaquette";

// Tags of the size rows, stored whatever the interface language.
inline constexpr const char* kTagPlusPetite = "Plus petite";
inline constexpr const char* kTagNormale = "Normale";
inline constexpr const char* kTagPlusGrande = "Plus grande";
inline constexpr const char* kTagIdemJaquette = "(Idem jaquette)";

[[nodiscard]] QString DossierModeles(const QString& dossierPreferences);
[[nodiscard]] QString FichierModele(const QString& dossierPreferences, const QString& nom);

// A name the user may give a template: not empty, none of the menu's own entries ("Default",
// "Save this template", "Manage templates", "-") in any letter case, and a valid file name.
// Blanks are part of the name.
[[nodiscard]] bool NomModeleAutorise(const QString& nom);

struct Modele
{
    QString nom;     // the file name less its last four characters
    QString fichier; // the file itself, whatever the letter case of its extension
};

struct Liste
{
    QList<Modele> modeles;    // in the folder's own order, not sorted
    bool introuvable = false; // the preferences folder itself is missing: "File not found"
};

// The templates of the folder: its files whose names end in ".XML" in any letter case, with
// something before it. A missing templates folder lists nothing, and is no error.
[[nodiscard]] Liste ListeModeles(const QString& dossierPreferences);

// The file of the template of that name as the folder holds it: the name spelt exactly first,
// else in another letter case, so that Kids.xml answers for Kids. Empty when there is none.
[[nodiscard]] QString FichierExistant(const QString& dossierPreferences, const QString& nom);

// The built-in "Default" settings. Per-film fields keep the values of the options given.
[[nodiscard]] cvxCoverOptions InitDefaut(const cvxCoverOptions& actuelles = {});

// Writes the options as a template file, the folder made when missing. The file is replaced
// atomically: a failed write leaves the old one as it was. idemJaquette is the spine font row's
// text for "same as the cover", stored as shown. On failure erreur gets a QFileDevice::FileError
// value (or 0) and the file system's words.
[[nodiscard]] bool EnregistrerReglages(const cvxCoverOptions& options, const QString& fichier,
                                       const QString& idemJaquette, cvxError* erreur = nullptr);

struct Lecture
{
    enum class Etat
    {
        Lu,        // options read, every missing or unknown value at its fallback
        Illisible, // no file, unreadable, or not XML: nothing changes and nothing is shown
        Incorrect  // read but could not be applied: "The settings file is incorrect."
    };
    Etat etat = Etat::Illisible;
    cvxCoverOptions options;
    QString detail;
};

// Reads a template tolerantly over the current options (which keep the copy-colours choice and
// the per-film fields). polices are the installed families the font menus list, in their order.
// Custom sizes are held within the custom-size dialog's ranges, the poster size within 50-125.
[[nodiscard]] Lecture LireReglages(const QString& fichier, const cvxCoverOptions& actuelles, const QStringList& polices,
                                   const QString& idemJaquette);

} // namespace cvxCoverTemplate
