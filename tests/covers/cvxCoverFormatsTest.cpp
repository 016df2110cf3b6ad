// Cover formats: sheet geometry, preview canvas, mm <-> px and each format's enabling, against
// values worked out by hand from the print sizes.
#include "cvxCoverFormats.h"

#include <gtest/gtest.h>

namespace {

using F = cvxCoverFormat;

// One expected layout in pixels: the width and height of the back, spine and front, then of the
// whole sheet, then the left edge of each face. The rows fill it by position, so the field order
// has to match the table below.
struct GeometryCase
{
    F format;
    double echelle;
    qint64 versoL, versoH, trancheL, trancheH, rectoL, rectoH, jaquetteL, jaquetteH;
    // For CDStandard, which has a spine on both sides, the back starts after the left spine and
    // trancheX is the right one: at scale 1, 77 + 1617 = 1694, then the front at 1694 + 77 = 1771.
    qint64 versoX, trancheX, rectoX;
};

TEST(cvxCoverFormats, GeometryOfEveryFormatAtBothScales)
{
    // Each face is divided by the scale and truncated on its own, and the sheet width is the sum
    // of the results. DVD at 2.4 gives 639 + 67 + 639 = 1345, whereas dividing the full 3233 would
    // give 1347. The sheet takes the tallest face's height, and a format without a spine or front
    // keeps a width of 0 there, so the later offsets coincide.
    const GeometryCase cases[] = {
        {F::DVD, 2.4, 639, 900, 67, 900, 639, 900, 1345, 900, 0, 639, 706},
        {F::DVD, 1.0, 1535, 2160, 163, 2160, 1535, 2160, 3233, 2160, 0, 1535, 1698},
        {F::DVDSlim, 2.4, 639, 900, 33, 900, 639, 900, 1311, 900, 0, 639, 672},
        {F::DVDSlim, 1.0, 1535, 2160, 81, 2160, 1535, 2160, 3151, 2160, 0, 1535, 1616},
        {F::CDStandard, 2.4, 673, 577, 32, 577, 590, 590, 1327, 590, 32, 705, 737},
        {F::CDStandard, 1.0, 1617, 1386, 77, 1386, 1416, 1416, 3187, 1416, 77, 1694, 1771},
        {F::CD, 2.4, 600, 600, 0, 600, 600, 600, 1200, 600, 0, 600, 600},
        {F::CD, 1.0, 1440, 1440, 0, 1440, 1440, 1440, 2880, 1440, 0, 1440, 1440},
        {F::CD1FaceBoitier, 2.4, 600, 600, 0, 600, 0, 600, 600, 600, 0, 600, 600},
        {F::CD1FaceBoitier, 1.0, 1440, 1440, 0, 1440, 0, 1440, 1440, 1440, 0, 1440, 1440},
        {F::CD1Face, 2.4, 625, 625, 0, 625, 0, 625, 625, 625, 0, 625, 625},
        {F::CD1Face, 1.0, 1500, 1500, 0, 1500, 0, 1500, 1500, 1500, 0, 1500, 1500},
        {F::VHS, 2.4, 594, 964, 149, 964, 594, 964, 1337, 964, 0, 594, 743},
        {F::VHS, 1.0, 1426, 2314, 358, 2314, 1426, 2314, 3210, 2314, 0, 1426, 1784},
        {F::Personnalise, 2.4, 639, 900, 67, 900, 639, 900, 1345, 900, 0, 639, 706},
        {F::Personnalise, 1.0, 1535, 2160, 163, 2160, 1535, 2160, 3233, 2160, 0, 1535, 1698},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(cvxCoverFormats::NomFormat(c.format).toStdString() + " at " + std::to_string(c.echelle));
        // The default custom size matters to the Personnalise rows alone, and these expect the
        // same numbers as DVD.
        const cvxCoverGeometry g = cvxCoverFormats::InitialiseJaquette(c.format, cvxCoverCustomSize{}, c.echelle);
        EXPECT_EQ(g.verso_largeur, c.versoL);
        EXPECT_EQ(g.verso_hauteur, c.versoH);
        EXPECT_EQ(g.tranche_largeur, c.trancheL);
        EXPECT_EQ(g.tranche_hauteur, c.trancheH);
        EXPECT_EQ(g.recto_largeur, c.rectoL);
        EXPECT_EQ(g.recto_hauteur, c.rectoH);
        EXPECT_EQ(g.jaquette_largeur, c.jaquetteL);
        EXPECT_EQ(g.jaquette_hauteur, c.jaquetteH);
        EXPECT_EQ(g.versoX(), c.versoX);
        EXPECT_EQ(g.trancheX(), c.trancheX);
        EXPECT_EQ(g.rectoX(), c.rectoX);
    }
}

TEST(cvxCoverFormats, CustomSheetTakesTheShownFacesAndTheTallestHeight)
{
    cvxCoverCustomSize p;
    p.PersoVersoHauteur = 1180;
    p.PersoTrancheHauteur = 2360;
    p.PersoRectoHauteur = 1180;
    // The three heights differ, so the tallest shown face, here the spine, sets the sheet's
    // height.
    EXPECT_EQ(cvxCoverFormats::InitialiseJaquette(F::Personnalise, p, 1.0).jaquette_hauteur, 2360);

    // A hidden face counts neither in the width nor in the height: without the 2360 spine the
    // sheet falls back to the back's 1180, and its width to the back's default 1535.
    p.PersoTrancheAfficher = false;
    p.PersoRectoAfficher = false;
    const cvxCoverGeometry g = cvxCoverFormats::InitialiseJaquette(F::Personnalise, p, 1.0);
    EXPECT_EQ(g.jaquette_largeur, 1535);
    EXPECT_EQ(g.jaquette_hauteur, 1180);
    EXPECT_FALSE(g.afficherTranche);
    EXPECT_FALSE(g.afficherRecto);
}

TEST(cvxCoverFormats, PreviewCanvasIsTheFullSheetOverThePreviewScale)
{
    const cvxCoverGeometry dvd24 = cvxCoverFormats::InitialiseJaquette(F::DVD, {}, 2.4);
    const cvxCoverGeometry dvd1 = cvxCoverFormats::InitialiseJaquette(F::DVD, {}, 1.0);
    // The working sheet is brought back to full size, divided by the preview scale and truncated:
    // 1345 x 2.4 / 4.8 = 672.5 gives 672, and 900 x 2.4 / 5.6 = 385.7 gives 385.
    EXPECT_EQ(cvxCoverFormats::TailleApercu(dvd24, 2.4, 4.8), QSize(672, 450));
    EXPECT_EQ(cvxCoverFormats::TailleApercu(dvd24, 2.4, 5.6), QSize(576, 385));
    // One pixel wider than from the 2.4 sheet, because nothing was lost to truncating the faces:
    // 3233 / 4.8 = 673.5.
    EXPECT_EQ(cvxCoverFormats::TailleApercu(dvd1, 1.0, 4.8), QSize(673, 450));
    // Centred in the group box: (700 - 672) / 2 and (500 - 450) / 2 from its corner.
    EXPECT_EQ(cvxCoverFormats::RectangleApercu(dvd24, 2.4, 4.8, QRect(10, 20, 700, 500)), QRect(24, 45, 672, 450));
    // The limit lies just above 1024, which still gets the larger divisor and so the smaller
    // preview.
    EXPECT_EQ(cvxCoverFormats::EchelleApercuPourEcran(1025), 4.8);
    EXPECT_EQ(cvxCoverFormats::EchelleApercuPourEcran(1024), 5.6);
}

TEST(cvxCoverFormats, MillimetresAndPixels)
{
    // The values follow 11.8 pixels per millimetre, truncated: 127 x 11.8 = 1498.6 gives 1498. The
    // exact 300 / 25.4 would give 1500.
    const struct
    {
        int mm;
        qint64 px;
    } versPixels[] = {{127, 1498}, {13, 153}, {14, 165}, {100, 1180}, {200, 2360}, {5, 59}, {30, 354}, {140, 1652}};
    for (const auto& c : versPixels)
        EXPECT_EQ(cvxCoverFormats::MillimetresVersPixels(c.mm), c.px) << c.mm;

    // This direction rounds to the nearest instead of truncating: 163 / 11.8 = 13.8 gives 14, and
    // 1498 comes back as 127.
    const struct
    {
        qint64 px;
        int mm;
    } versMm[] = {{1498, 127}, {1535, 130}, {163, 14}, {2160, 183}};
    for (const auto& c : versMm)
        EXPECT_EQ(cvxCoverFormats::PixelsVersMillimetres(c.px), c.mm) << c.px;

    // An untouched slider keeps its pixels: no drift 1535 -> 1534, 163 -> 165, 2160 -> 2159.
    EXPECT_EQ(cvxCoverFormats::PixelsApresDialogue(1535, 130), 1535);
    EXPECT_EQ(cvxCoverFormats::PixelsApresDialogue(163, 14), 163);
    EXPECT_EQ(cvxCoverFormats::PixelsApresDialogue(2160, 183), 2160);
    // A slider that has moved does replace the pixels: 1535 reads as 130 mm, so 131 is a change
    // and gives 131 x 11.8 = 1545.8, truncated to 1545.
    EXPECT_EQ(cvxCoverFormats::PixelsApresDialogue(1535, 131), 1545);
}

TEST(cvxCoverFormats, CustomSizesAreHeldWithinTheDialogRanges)
{
    // Inputs lie below, inside and above the ranges: 1180 to 1652 for the back and front widths,
    // 59 to 354 for the spine's, 1180 to 2360 for the heights. Only the 2000 is already in range
    // and must come through unchanged.
    cvxCoverCustomSize p;
    p.PersoVersoLargeur = 1000000000;
    p.PersoRectoLargeur = 0;
    p.PersoTrancheLargeur = -5;
    p.PersoVersoHauteur = 1;
    p.PersoTrancheHauteur = 999999;
    p.PersoRectoHauteur = 2000;
    p.PersoHauteur = 0;
    const cvxCoverCustomSize c = p.Clamped();
    EXPECT_EQ(c.PersoVersoLargeur, 1652);
    EXPECT_EQ(c.PersoRectoLargeur, 1180);
    EXPECT_EQ(c.PersoTrancheLargeur, 59);
    EXPECT_EQ(c.PersoVersoHauteur, 1180);
    EXPECT_EQ(c.PersoTrancheHauteur, 2360);
    EXPECT_EQ(c.PersoRectoHauteur, 2000);
    EXPECT_EQ(c.PersoHauteur, 1180);
    // The largest custom sheet stays a sensible picture: 140 + 30 + 140 mm by 200 mm.
    EXPECT_EQ(cvxCoverFormats::InitialiseJaquette(F::Personnalise, c, 1.0).jaquette_largeur, 1652 + 59 + 1180);
}

TEST(cvxCoverFormats, TemplateNamesOfTheFormats)
{
    const struct
    {
        const char* nom;
        F format;
    } cases[] = {{"DVD", F::DVD},
                 {"DVDSlim", F::DVDSlim},
                 {"CDStandard", F::CDStandard},
                 {"CD", F::CD},
                 {"CD1FaceBoitier", F::CD1FaceBoitier},
                 {"CD1Face", F::CD1Face},
                 {"VHS", F::VHS},
                 {"Personnalise", F::Personnalise}};
    // Checked in both directions, so that a name written for a format is read back as the same
    // format.
    for (const auto& c : cases) {
        EXPECT_EQ(cvxCoverFormats::FormatDepuisNom(QString::fromLatin1(c.nom)), c.format) << c.nom;
        EXPECT_EQ(cvxCoverFormats::NomFormat(c.format), QString::fromLatin1(c.nom));
    }
    // The lookup is case-sensitive, and a name it doesn't know gives DVD rather than an error.
    EXPECT_EQ(cvxCoverFormats::FormatDepuisNom(QStringLiteral("dvdslim")), F::DVD);
    EXPECT_EQ(cvxCoverFormats::FormatDepuisNom(QString()), F::DVD);
}

TEST(cvxCoverFormats, EnablingOfEachFormat)
{
    // groupeTranche, groupeRecto, trancheLogoActif, trancheLogoDecocher, logosActifs, versoLogoActif,
    // versoLogoDecocher, versoLogoCocher, perso
    const struct
    {
        F format;
        // Filled by position in the order listed above; a field inserted in the middle would shift
        // every row's meaning. In each row a logo that is disabled is also unchecked, as for the
        // spine logo of DVDSlim or the back logo of VHS.
        cvxCoverFormatControls attendu;
    } cases[] = {
        {F::DVD, {true, true, true, false, true, true, false, false, false}},
        {F::DVDSlim, {true, true, false, true, true, true, false, false, false}},
        {F::CDStandard, {true, true, false, true, true, true, false, false, false}},
        {F::CD, {false, true, true, false, true, true, false, false, false}},
        {F::CD1FaceBoitier, {false, false, true, false, true, true, false, false, false}},
        {F::CD1Face, {false, false, true, false, true, true, false, false, false}},
        {F::VHS, {true, true, false, true, false, false, true, false, false}},
        {F::Personnalise, {true, true, true, false, true, true, false, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxCoverFormats::Controles(c.format, {}), c.attendu)
            << cvxCoverFormats::NomFormat(c.format).toStdString();

    // The custom spine-logo rule: 13 mm (153 px) is too narrow, 14 mm (165 px) is not.
    cvxCoverCustomSize p;
    // The default 163 px spine passes in the table above, so the limit lies between 153 and 163.
    p.PersoTrancheLargeur = 153;
    p.PersoRectoAfficher = false;
    const cvxCoverFormatControls etroite = cvxCoverFormats::Controles(F::Personnalise, p);
    EXPECT_FALSE(etroite.trancheLogoActif);
    EXPECT_TRUE(etroite.trancheLogoDecocher);
    // Hiding the custom front also disables its group of controls.
    EXPECT_FALSE(etroite.groupeRecto);
    p.PersoTrancheLargeur = 165;
    EXPECT_TRUE(cvxCoverFormats::Controles(F::Personnalise, p).trancheLogoActif);
}

TEST(cvxCoverFormats, PrintedSheetHasItsTrueSize)
{
    // A DVD sheet is 10.78 x 7.2 inches: 6466 x 4320 dots at 600 dpi, 3233 x 2160 at 300.
    EXPECT_EQ(cvxCoverFormats::RectangleImpression(QSize(3233, 2160), 600.0), QRectF(0, 0, 6466, 4320));
    // Sheet pixels count as 300 per inch, so at that resolution each one maps to a single dot.
    EXPECT_EQ(cvxCoverFormats::RectangleImpression(QSize(3233, 2160), 300.0), QRectF(0, 0, 3233, 2160));
}

} // namespace
