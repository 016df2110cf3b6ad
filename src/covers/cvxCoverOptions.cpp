/*
 * Compares two option sets on their template options alone, and copies a film's titles and DiVX
 * logo into a set.
 */
#include "cvxCoverOptions.h"

#include "cvxDBRecord.h"

#include <tuple>

namespace {

// Gives a tuple of references that memesReglages compares member by member. Nothing is copied, so
// the tuple must not outlive o. A new template option has to be added here, or two sets that
// differ in it count as equal.
auto reglages(const cvxCoverOptions& o)
{
    return std::tie(o.format_jaquette, o.perso, o.general_police, o.general_taille_police, o.logo, o.copie_couleurs,
                    o.verso_couleur_texte, o.verso_couleur_fond, o.verso_logo, o.verso_titrevo, o.verso_bonus,
                    o.verso_commentaires, o.verso_reference, o.tranche_couleur_texte, o.tranche_couleur_fond,
                    o.tranche_inverser_titre, o.tranche_police, o.tranche_taille_police, o.tranche_gras,
                    o.tranche_italique, o.tranche_genre, o.tranche_genre_haut, o.tranche_vignette,
                    o.tranche_vignette_haut, o.tranche_reference, o.tranche_reference_haut, o.tranche_logo,
                    o.tranche_logo_haut, o.tranche_logo_inverse, o.recto_couleur_texte, o.recto_couleur_fond,
                    o.recto_titrevf, o.recto_titrevo, o.recto_genre, o.recto_taille_affiche);
}

} // namespace

bool cvxCoverOptions::memesReglages(const cvxCoverOptions& autre) const
{
    return reglages(*this) == reglages(autre);
}

void cvxCoverOptions::RemplirJaquette(const cvxDBRecord& film)
{
    titre = film.GetValue(QStringLiteral("TitreVF")).toString();
    titreVO = film.GetValue(QStringLiteral("TitreVO")).toString();
    // Upper-cased first, so "DivX" and "divx" both match.
    if (film.GetValue(QStringLiteral("Support")).toString().toUpper() == QLatin1String("DIVX"))
        logo = cvxCoverLogo::Divx;
}
