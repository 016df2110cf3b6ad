#pragma once

#include "cvxCoverFormats.h"

#include <QColor>
#include <QString>

class cvxDBRecord;

// The media logo printed on the spine and the back.
enum class cvxCoverLogo
{
    DVD,   // RBGeneralLogoDVD
    Divx,  // RBGeneralLogoDivx
    Nero,  // RBGeneralLogoNero
    BluRay // RBGeneralLogoBR
};

// Everything the face routines read from the cover window: the 45 options a cover template holds
// (named after their template elements), then the per-film fields a template does not hold.
// The window fills it from its controls; the drawing never sees a widget.
struct cvxCoverOptions
{
    // Rows of the text-size popups.
    static constexpr int kTaillePlusPetite = 0;
    static constexpr int kTailleNormale = 1;
    static constexpr int kTaillePlusGrande = 2;
    // Rows of the spine text-size popup: same as cover, a separator, then the three sizes.
    static constexpr int kTrancheTailleIdem = 0;
    static constexpr int kTrancheTaillePlusPetite = 2;
    static constexpr int kTrancheTailleNormale = 3;
    static constexpr int kTrancheTaillePlusGrande = 4;

    cvxCoverFormat format_jaquette = cvxCoverFormat::DVD;
    cvxCoverCustomSize perso; // the eleven perso_* options

    QString general_police = QStringLiteral("Arial"); // font family of the cover
    int general_taille_police = kTailleNormale;       // row of PMGeneralTaillePolice; -1 none selected
    cvxCoverLogo logo = cvxCoverLogo::DVD;
    bool copie_couleurs = true;

    QColor verso_couleur_texte = Qt::black;
    QColor verso_couleur_fond = Qt::white;
    bool verso_logo = true;
    bool verso_titrevo = true;
    bool verso_bonus = false;
    bool verso_commentaires = false;
    bool verso_reference = false;

    QColor tranche_couleur_texte = Qt::black;
    QColor tranche_couleur_fond = Qt::white;
    bool tranche_inverser_titre = false;
    QString tranche_police;                         // empty: the cover's font ("(Same as cover)")
    int tranche_taille_police = kTrancheTailleIdem; // row of PMTrancheTaillePolice
    bool tranche_gras = false;
    bool tranche_italique = false;
    bool tranche_genre = true;
    bool tranche_genre_haut = false;
    bool tranche_vignette = true;
    bool tranche_vignette_haut = true;
    bool tranche_reference = false;
    bool tranche_reference_haut = false;
    bool tranche_logo = true;
    bool tranche_logo_haut = false;
    bool tranche_logo_inverse = false;

    QColor recto_couleur_texte = Qt::black;
    QColor recto_couleur_fond = Qt::white;
    bool recto_titrevf = true;
    bool recto_titrevo = true;
    bool recto_genre = true;
    int recto_taille_affiche = 70; // poster size in percent, 50 to 125

    // Per film: the titles and free text as the fields show them, and the back face's line limits.
    QString titre;       // EFTitre
    QString titreVO;     // EFTitreVO
    QString saisieLibre; // EFSaisieLibre
    qint64 longueurSynopsis = 9999;
    qint64 longueurBonus = 9999;
    qint64 longueurCommentaires = 9999;

    // The film's titles into the title fields, and the DiVX logo for a DiVX film (any other media
    // leaves the logo as it is). The window takes its title from the record's TitreVF.
    void RemplirJaquette(const cvxDBRecord& film);

    // The 45 template options are equal (the per-film fields are not compared).
    [[nodiscard]] bool memesReglages(const cvxCoverOptions& autre) const;
};
