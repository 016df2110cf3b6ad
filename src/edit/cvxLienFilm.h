#pragma once

#include <QString>

#include <optional>

// A film's trailer or film link as the link editor reads and writes it: a path and its kind,
// "URL", "Fichier" or "Dossier", and the tab that shows each kind.
namespace cvxLienFilm {

inline constexpr char kURL[] = "URL";
inline constexpr char kFichier[] = "Fichier";
inline constexpr char kDossier[] = "Dossier";

enum Onglet : int
{
    OngletURL = 0,
    OngletFichier = 1,
    OngletDossier = 2,
};

struct Lien
{
    QString type;
    QString chemin;
};

// "BA" (any letter case) edits the trailer; any other mode the film link.
[[nodiscard]] bool EstBandeAnnonce(const QString& mode);

// The tab for a stored kind: file and folder in any letter case, the web page for anything else.
[[nodiscard]] Onglet OngletPourType(const QString& type);

// What the editor's three tabs hold when OK is pressed. A file or folder tab with nothing chosen
// holds no path.
struct Formulaire
{
    Onglet onglet = OngletURL;
    QString adresse;
    std::optional<QString> fichier;
    std::optional<QString> dossier;
};

// The form the editor opens with for a stored link: its tab selected and its path on that tab.
[[nodiscard]] Formulaire Ouvrir(const Lien& lien);

// The link that OK writes back: only the current tab counts; nothing when that tab is the file or
// folder tab without a choice, and the link is then left as it was.
[[nodiscard]] std::optional<Lien> Valider(const Formulaire& formulaire);

} // namespace cvxLienFilm
