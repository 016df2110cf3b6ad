/*
 * Converts between a stored link and what the editor's three tabs hold. Ouvrir puts the path on
 * the tab of its kind; Valider reads the current tab alone, so a path left on another tab is
 * dropped.
 */
#include "cvxLienFilm.h"

namespace cvxLienFilm {

bool EstBandeAnnonce(const QString& mode)
{
    return mode.compare(QLatin1String("BA"), Qt::CaseInsensitive) == 0;
}

Onglet OngletPourType(const QString& type)
{
    if (type.compare(QLatin1String(kFichier), Qt::CaseInsensitive) == 0)
        return OngletFichier;
    if (type.compare(QLatin1String(kDossier), Qt::CaseInsensitive) == 0)
        return OngletDossier;
    // An empty or unknown kind ends here too: "abc" opens on the web tab, and OK there stores
    // "URL".
    return OngletURL;
}

Formulaire Ouvrir(const Lien& lien)
{
    Formulaire f;
    f.onglet = OngletPourType(lien.type);
    // An empty path counts as no choice, for which Valider returns nothing on the file and folder
    // tabs.
    const std::optional<QString> choix = lien.chemin.isEmpty() ? std::nullopt : std::optional<QString>(lien.chemin);
    switch (f.onglet) {
    case OngletFichier:
        f.fichier = choix;
        break;
    case OngletDossier:
        f.dossier = choix;
        break;
    case OngletURL:
        f.adresse = lien.chemin;
        break;
    }
    return f;
}

std::optional<Lien> Valider(const Formulaire& f)
{
    switch (f.onglet) {
    case OngletFichier:
        if (f.fichier)
            return Lien{QLatin1String(kFichier), *f.fichier};
        return std::nullopt;
    case OngletDossier:
        if (f.dossier)
            return Lien{QLatin1String(kDossier), *f.dossier};
        return std::nullopt;
    case OngletURL:
        break;
    }
    return Lien{QLatin1String(kURL), f.adresse};
}

} // namespace cvxLienFilm
