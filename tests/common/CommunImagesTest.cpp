/*
 * Checks the scaling of pictures, their description, the width rule for posters and the shortening
 * of a line of text. The pictures are painted in memory, so no image file is needed, and their two
 * colours show whether a scaled copy still has its halves in place. ControleTailleImage changes
 * the picture it is given and may call back for a replacement, which the tests supply. Where a
 * picture must stay untouched, its cache key is compared as well as its size.
 */
#include "CommunImages.h"

#include "CommunConversions.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// Left half red, right half blue: a scaled copy must keep the two halves where they were.
QImage deuxMoities(int largeur, int hauteur, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(largeur, hauteur, format);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            image.setPixelColor(x, y, x < largeur / 2 ? Qt::red : Qt::blue);
    return image;
}

// A limit of 0 stands for the picture's own side, so that side does not restrict the result.
struct CasEchelle
{
    QSize source;
    qint64 largeurMax;
    qint64 hauteurMax;
    QSize attendue;
};

class ModifierEchelleImage : public testing::TestWithParam<CasEchelle>
{
};

TEST_P(ModifierEchelleImage, FitsTheBoxKeepingProportions)
{
    const CasEchelle& cas = GetParam();
    QImage source = deuxMoities(cas.source.width(), cas.source.height());
    const QImage copie = Commun::ModifierEchelleImage(source, cas.largeurMax, cas.hauteurMax);

    ASSERT_EQ(copie.size(), cas.attendue);
    // The source has 24 bits per pixel, so the copy is also converted.
    EXPECT_EQ(copie.depth(), 32);
    // The samples lie in the middle of each half, away from the border, where scaling can blend
    // red and blue.
    EXPECT_EQ(copie.pixelColor(copie.width() / 4, copie.height() / 2), QColor(Qt::red));
    EXPECT_EQ(copie.pixelColor(copie.width() * 3 / 4, copie.height() / 2), QColor(Qt::blue));
    // The picture passed in must read 72 dpi too, not only the copy.
    for (const QImage& image : {source, copie}) {
        EXPECT_EQ(image.logicalDpiX(), 72);
        EXPECT_EQ(image.logicalDpiY(), 72);
    }
}

// The smaller of the two ratios applies to both sides: 1000x1500 in 600x1500 takes 0.6 and gives
// 600x900. A small picture is enlarged, 100x50 becoming 400x200. Half of 333 is 166.5, which is
// cut to 166.
INSTANTIATE_TEST_SUITE_P(Commun, ModifierEchelleImage,
                         testing::Values(CasEchelle{{1000, 1500}, 600, 1500, {600, 900}},
                                         CasEchelle{{300, 400}, 600, 400, {300, 400}},
                                         CasEchelle{{100, 50}, 400, 400, {400, 200}}, // enlarged
                                         CasEchelle{{1600, 2400}, 800, 2400, {800, 1200}},
                                         CasEchelle{{500, 300}, 0, 0, {500, 300}}, // 0: own side
                                         CasEchelle{{640, 480}, 0, 240, {320, 240}},
                                         CasEchelle{{1000, 333}, 500, 500, {500, 166}})); // fraction dropped

TEST(CommunImages, NoPictureOrASideBelowOnePixelGivesNothing)
{
    QImage rien;
    EXPECT_TRUE(Commun::ModifierEchelleImage(rien, 100, 100).isNull());
    EXPECT_TRUE(Commun::CalculTailleImage(rien).isEmpty());
    // To fit 10 pixels, a width of 2000 is divided by 200, which leaves less than one pixel of
    // height and so no picture.
    QImage fil = deuxMoities(2000, 1);
    EXPECT_TRUE(Commun::ModifierEchelleImage(fil, 10, 10).isNull());
}

TEST(CommunImages, DescriptionGivesPixelsAndJpegWeight)
{
    const QImage image = deuxMoities(400, 565);
    // The expected weight comes from encoding the picture here, as the size of a JPEG can change
    // with the encoder.
    QByteArray jpeg;
    QBuffer tampon(&jpeg);
    tampon.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&tampon, "JPEG"));
    EXPECT_EQ(Commun::CalculTailleImage(image), u"400x565 - " + Commun::ConvertiTailleOctets(jpeg.size()));
}

// A rule of -1 leaves the picture alone, 0 may ask for a choice, and a positive rule is the
// largest width allowed. demande tells whether the callback must be called.
struct CasRegle
{
    qint64 regle;
    QSize source;
    QSize attendue;
    bool demande;
};

class ControleTailleImage : public testing::TestWithParam<CasRegle>
{
};

TEST_P(ControleTailleImage, AppliesTheProfileRule)
{
    const CasRegle& cas = GetParam();
    QImage image = deuxMoities(cas.source.width(), cas.source.height());
    bool demande = false;
    // The callback returns 300x450, different from the source sizes, so the final size shows that
    // its answer was used.
    const bool reussi = Commun::ControleTailleImage(image, cas.regle, [&demande](const QImage& affiche) {
        demande = true;
        return affiche.scaled(300, 450);
    });
    EXPECT_TRUE(reussi);
    EXPECT_EQ(demande, cas.demande);
    EXPECT_EQ(image.size(), cas.attendue);
}

// Under the rule 800, a picture 1600 wide is halved and one 500 wide is not enlarged. Under the
// rule 0, the question comes at 601 pixels of width but not at 600.
INSTANTIATE_TEST_SUITE_P(
    Commun, ControleTailleImage,
    testing::Values(CasRegle{-1, {2000, 3000}, {2000, 3000}, false}, CasRegle{800, {1600, 2400}, {800, 1200}, false},
                    CasRegle{800, {800, 1200}, {800, 1200}, false}, CasRegle{800, {500, 700}, {500, 700}, false},
                    CasRegle{0, {601, 900}, {300, 450}, true}, CasRegle{0, {600, 900}, {600, 900}, false}));

TEST(CommunImages, PosterIsKeptWhenItsReductionFails)
{
    // A rule of 1 pixel on a very flat picture: the scaled height is below one pixel.
    QImage image = deuxMoities(2000, 1);
    // QImage takes a new cache key when its content changes, so an equal key later shows that the
    // picture was not touched.
    const qint64 avant = image.cacheKey();
    EXPECT_FALSE(Commun::ControleTailleImage(image, 1, [](const QImage& affiche) { return affiche; }));
    EXPECT_EQ(image.size(), QSize(2000, 1));
    EXPECT_EQ(image.cacheKey(), avant);

    QImage rien;
    // No picture at all counts as success, unlike a reduction that fails.
    EXPECT_TRUE(Commun::ControleTailleImage(rien, 800, [](const QImage& affiche) { return affiche; }));
    EXPECT_TRUE(rien.isNull());
}

TEST(CommunImages, ReductionChoicesNeverEnlarge)
{
    // -1 is the choice that reduces nothing, as the ImageReduite call with -1 below shows.
    EXPECT_EQ(Commun::LargeursReduction(), (QList<qint64>{-1, 400, 600, 800, 1000, 1200}));
    const QImage image = deuxMoities(900, 1200);
    EXPECT_EQ(Commun::ImageReduite(image, 600).size(), QSize(600, 800));
    EXPECT_EQ(Commun::ImageReduite(image, -1).cacheKey(), image.cacheKey());
    // 1200 is more than the picture's 900, so the same picture comes back, not a copy.
    EXPECT_EQ(Commun::ImageReduite(image, 1200).cacheKey(), image.cacheKey());
}

TEST(CommunImages, LineIsCutFiveCharactersAtATime)
{
    // In a fixed-width font each character removed narrows the line, so every pass has a width of
    // its own to aim at.
    const QFontMetrics metriques(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QString texte = QStringLiteral("Les Enfants du paradis");
    const auto largeur = [&metriques](const QString& t) {
        return qint64(metriques.horizontalAdvance(t));
    };

    // A line exactly as wide as the limit is not cut.
    EXPECT_EQ(Commun::ReduitLigneTexte(texte, metriques, largeur(texte)), texte);
    // One pass: all but the last 5 characters; each further pass takes 2 more.
    for (int passes = 1; passes <= 3; ++passes) {
        // A later pass also removes 5 characters, but 3 of them are the dots of the pass before.
        // From 22 characters, 17, 15 and then 13 remain before the dots.
        const QString attendu = texte.left(texte.size() - 5 - 2 * (passes - 1)) + u"...";
        EXPECT_EQ(Commun::ReduitLigneTexte(texte, metriques, largeur(attendu)), attendu) << passes;
    }
    EXPECT_EQ(Commun::ReduitLigneTexte(texte, metriques, largeur(QStringLiteral("..."))), u"...");
    // When not even the dots fit, the result is empty.
    EXPECT_EQ(Commun::ReduitLigneTexte(texte, metriques, 0), QString());
}

} // namespace
