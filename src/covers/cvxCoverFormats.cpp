/*
 * Holds the fixed sizes of the cover formats and does the arithmetic around them, without any
 * drawing. InitialiseJaquette picks the sizes from the table or the custom values and divides them
 * by the working scale; the preview functions then shrink and centre that result. The rest
 * converts between millimetres, 300-dpi pixels and printer pixels, and tells which options a
 * format leaves usable. No state is kept between calls.
 */
#include "cvxCoverFormats.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// One row of the table, in 300-dpi pixels. A width of 0 means the format lacks that face, even
// though its height is filled in. nom is the text NomFormat gives and FormatDepuisNom looks for,
// so changing one makes text already stored fall back to DVD.
struct TaillesFormat
{
    cvxCoverFormat format;
    const char* nom;
    qint64 versoL, versoH, trancheL, trancheH, rectoL, rectoH, jaquetteH;
};

// Print sizes at 300 dpi.
constexpr std::array<TaillesFormat, 7> kTailles{{
    {cvxCoverFormat::DVD, "DVD", 1535, 2160, 163, 2160, 1535, 2160, 2160},
    {cvxCoverFormat::DVDSlim, "DVDSlim", 1535, 2160, 81, 2160, 1535, 2160, 2160},
    {cvxCoverFormat::CDStandard, "CDStandard", 1617, 1386, 77, 1386, 1416, 1416, 1416},
    {cvxCoverFormat::CD, "CD", 1440, 1440, 0, 1440, 1440, 1440, 1440},
    {cvxCoverFormat::CD1FaceBoitier, "CD1FaceBoitier", 1440, 1440, 0, 1440, 0, 1440, 1440},
    {cvxCoverFormat::CD1Face, "CD1Face", 1500, 1500, 0, 1500, 0, 1500, 1500},
    {cvxCoverFormat::VHS, "VHS", 1426, 2314, 358, 2314, 1426, 2314, 2314},
}};

qint64 echelonne(qint64 valeur, double echelle)
{
    // Cuts towards zero, so 1535 at 2.4 gives 639; echelle must be above 0.
    return qint64(std::trunc(double(valeur) / echelle));
}

} // namespace

cvxCoverCustomSize cvxCoverCustomSize::Clamped() const
{
    using namespace cvxCoverFormats;
    // Works on a copy, and holds the sizes of hidden faces too, so they are in range when shown
    // again.
    cvxCoverCustomSize c = *this;
    c.PersoVersoLargeur = std::clamp(c.PersoVersoLargeur, kLargeurMinPx, kLargeurMaxPx);
    c.PersoRectoLargeur = std::clamp(c.PersoRectoLargeur, kLargeurMinPx, kLargeurMaxPx);
    c.PersoTrancheLargeur = std::clamp(c.PersoTrancheLargeur, kTrancheMinPx, kTrancheMaxPx);
    c.PersoVersoHauteur = std::clamp(c.PersoVersoHauteur, kHauteurMinPx, kHauteurMaxPx);
    c.PersoTrancheHauteur = std::clamp(c.PersoTrancheHauteur, kHauteurMinPx, kHauteurMaxPx);
    c.PersoRectoHauteur = std::clamp(c.PersoRectoHauteur, kHauteurMinPx, kHauteurMaxPx);
    c.PersoHauteur = std::clamp(c.PersoHauteur, kHauteurMinPx, kHauteurMaxPx);
    return c;
}

namespace cvxCoverFormats {

QString NomFormat(cvxCoverFormat format)
{
    if (format == cvxCoverFormat::Personnalise)
        return QStringLiteral("Personnalise");
    for (const auto& t : kTailles)
        if (t.format == format)
            return QString::fromLatin1(t.nom);
    return QStringLiteral("DVD");
}

cvxCoverFormat FormatDepuisNom(const QString& nom)
{
    // The custom format has no row in the table, so both directions handle it apart. The match is
    // exact, including case.
    if (nom == QLatin1String("Personnalise"))
        return cvxCoverFormat::Personnalise;
    for (const auto& t : kTailles)
        if (nom == QLatin1String(t.nom))
            return t.format;
    return cvxCoverFormat::DVD;
}

cvxCoverGeometry InitialiseJaquette(cvxCoverFormat format, const cvxCoverCustomSize& perso, double echelle)
{
    cvxCoverGeometry g;
    g.format = format;
    if (format == cvxCoverFormat::Personnalise) {
        g.afficherRecto = perso.PersoRectoAfficher;
        g.afficherTranche = perso.PersoTrancheAfficher;
        g.recto_largeur = perso.PersoRectoAfficher ? perso.PersoRectoLargeur : 0;
        // A hidden face gets height 0 as well, so that it can't raise the sheet's height below.
        g.recto_hauteur = perso.PersoRectoAfficher ? perso.PersoRectoHauteur : 0;
        g.tranche_largeur = perso.PersoTrancheAfficher ? perso.PersoTrancheLargeur : 0;
        g.tranche_hauteur = perso.PersoTrancheAfficher ? perso.PersoTrancheHauteur : 0;
        g.verso_largeur = perso.PersoVersoLargeur;
        g.verso_hauteur = perso.PersoVersoHauteur;
        g.jaquette_hauteur = std::max({g.verso_hauteur, g.tranche_hauteur, g.recto_hauteur});
    } else {
        const auto it = std::find_if(kTailles.begin(), kTailles.end(),
                                     [format](const TaillesFormat& t) { return t.format == format; });
        // A format without a row takes the DVD sizes, which must therefore stay first in the
        // table.
        const TaillesFormat& t = it != kTailles.end() ? *it : kTailles[0];
        g.verso_largeur = t.versoL;
        g.verso_hauteur = t.versoH;
        g.tranche_largeur = t.trancheL;
        g.tranche_hauteur = t.trancheH;
        g.recto_largeur = t.rectoL;
        g.recto_hauteur = t.rectoH;
        g.jaquette_hauteur = t.jaquetteH;
        g.afficherTranche = t.trancheL > 0;
        g.afficherRecto = t.rectoL > 0;
    }
    g.recto_largeur = echelonne(g.recto_largeur, echelle);
    g.verso_largeur = echelonne(g.verso_largeur, echelle);
    g.tranche_largeur = echelonne(g.tranche_largeur, echelle);
    g.jaquette_hauteur = echelonne(g.jaquette_hauteur, echelle);
    g.recto_hauteur = echelonne(g.recto_hauteur, echelle);
    g.verso_hauteur = echelonne(g.verso_hauteur, echelle);
    g.tranche_hauteur = echelonne(g.tranche_hauteur, echelle);
    // Adds the widths already truncated, so that the faces meet at the edges versoX, trancheX and
    // rectoX give. DVD at 2.4 is 639 + 67 + 639 = 1345, where scaling the total of 3233 would give
    // 1347 and leave two columns no face fills.
    g.jaquette_largeur = g.verso_largeur + g.tranche_largeur + g.recto_largeur;
    if (g.deuxTranches())
        g.jaquette_largeur += g.tranche_largeur;
    return g;
}

double EchelleApercuPourEcran(int largeurDisponible)
{
    return largeurDisponible > 1024 ? 4.8 : 5.6;
}

QSize TailleApercu(const cvxCoverGeometry& geometrie, double echelle, double echelleApercu)
{
    // The sheet was already divided by echelle, so only the remaining ratio is applied: from 2.4
    // to 4.8 it is 2, and a width of 1345 becomes 672.
    const double r = echelleApercu / echelle;
    return QSize(int(std::trunc(double(geometrie.jaquette_largeur) / r)),
                 int(std::trunc(double(geometrie.jaquette_hauteur) / r)));
}

QRect RectangleApercu(const cvxCoverGeometry& geometrie, double echelle, double echelleApercu, const QRect& groupe)
{
    const QSize taille = TailleApercu(geometrie, echelle, echelleApercu);
    // A canvas larger than the group gives a negative offset and sticks out equally on both sides,
    // within a pixel.
    const int gauche = groupe.left() + int(std::trunc((double(groupe.width()) - taille.width()) / 2.0));
    const int haut = groupe.top() + int(std::trunc((double(groupe.height()) - taille.height()) / 2.0));
    return QRect(QPoint(gauche, haut), taille);
}

qint64 MillimetresVersPixels(int millimetres)
{
    // Whole-number arithmetic, so the cut is exact: 13 mm is 1534 / 10 = 153.
    return qint64(millimetres) * 118 / 10;
}

int PixelsVersMillimetres(qint64 pixels)
{
    return int(std::lround(double(pixels) * 10.0 / kPixelsParCentimetre));
}

qint64 PixelsApresDialogue(qint64 pixelsStockes, int millimetres)
{
    // Going through millimetres and back loses pixels: a stored 163 shows as 14 mm, which would
    // return as 165. Keeping the stored value stops a size from drifting when the dialog is closed
    // unchanged.
    return PixelsVersMillimetres(pixelsStockes) == millimetres ? pixelsStockes : MillimetresVersPixels(millimetres);
}

bool LogoTranchePermis(qint64 largeurTranchePixels)
{
    // With whole pixels, 153 is refused and 154 is the first width allowed.
    return !(double(largeurTranchePixels) < kLargeurLogoTranche);
}

cvxCoverFormatControls Controles(cvxCoverFormat format, const cvxCoverCustomSize& perso)
{
    // Starts with the defaults, which suit DVD; each other case changes only what differs. perso
    // is read for the custom format alone.
    cvxCoverFormatControls c;
    switch (format) {
    case cvxCoverFormat::DVD:
        break;
    case cvxCoverFormat::DVDSlim:
    case cvxCoverFormat::CDStandard:
        c.trancheLogoActif = false;
        c.trancheLogoDecocher = true;
        break;
    case cvxCoverFormat::CD:
        c.groupeTranche = false;
        break;
    case cvxCoverFormat::CD1Face:
    case cvxCoverFormat::CD1FaceBoitier:
        c.groupeTranche = false;
        c.groupeRecto = false;
        break;
    case cvxCoverFormat::VHS:
        c.trancheLogoActif = false;
        c.trancheLogoDecocher = true;
        c.logosActifs = false;
        c.versoLogoActif = false;
        c.versoLogoDecocher = true;
        break;
    case cvxCoverFormat::Personnalise:
        c.groupeTranche = perso.PersoTrancheAfficher;
        c.groupeRecto = perso.PersoRectoAfficher;
        // Judged on the stored width, even when the spine is switched off.
        c.trancheLogoActif = LogoTranchePermis(perso.PersoTrancheLargeur);
        c.trancheLogoDecocher = !c.trancheLogoActif;
        c.versoLogoCocher = true;
        c.perso = true;
        break;
    }
    return c;
}

QRectF RectangleImpression(const QSize& feuille300dpi, double resolution)
{
    // At 600 dpi the factor is 2, so a DVD sheet of 3233 by 2160 covers 6466 by 4320 device
    // pixels.
    const double f = resolution / kDpi;
    return QRectF(0.0, 0.0, feuille300dpi.width() * f, feuille300dpi.height() * f);
}

bool DepasseLaPage(const QSize& feuille300dpi, double resolution, const QSizeF& zoneImprimable)
{
    // Width and height are tested separately and the sheet is not turned to fit; zoneImprimable
    // must be in pixels of the same resolution.
    const QRectF r = RectangleImpression(feuille300dpi, resolution);
    // Half a device pixel of rounding is not a cut.
    return r.width() > zoneImprimable.width() + 0.5 || r.height() > zoneImprimable.height() + 0.5;
}

} // namespace cvxCoverFormats
