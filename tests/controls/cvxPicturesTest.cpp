/*
 * Checks the built-in pictures, reached by name or through a function of their own: all names give
 * a picture, repeated requests share it, and the sizes fit the places that show them.
 */
#include "cvxPictures.h"

#include <gtest/gtest.h>

TEST(Pictures, EveryPictureIsMadeOnceAndHandedOutAsTheSameObject)
{
    // The exact count guards the list, so adding or removing a picture means changing this number.
    ASSERT_EQ(cvxPictures::Names().size(), 113);
    for (const QString& name : cvxPictures::Names()) {
        SCOPED_TRACE(name.toStdString());
        const QPixmap first = cvxPictures::picture(name);
        ASSERT_FALSE(first.isNull());
        // Copies of a QPixmap that share their data have the same cacheKey, whereas a picture
        // drawn again would get a new one.
        EXPECT_EQ(cvxPictures::picture(name).cacheKey(), first.cacheKey());
    }
    EXPECT_EQ(cvxPictures::dot_blue().cacheKey(), cvxPictures::dot_blue().cacheKey());
    // Similar names must not lead to the same picture.
    EXPECT_NE(cvxPictures::Edition_Internet().cacheKey(), cvxPictures::Edition_InternetDM().cacheKey());
    EXPECT_NE(cvxPictures::note1().cacheKey(), cvxPictures::note10().cacheKey());
    EXPECT_NE(cvxPictures::note_1().cacheKey(), cvxPictures::note1().cacheKey());
    // An unknown name gives a null pixmap.
    EXPECT_TRUE(cvxPictures::picture(QStringLiteral("no_such_picture")).isNull());
}

TEST(Pictures, DrawnAtTheSizesTheirUsersGiveThem)
{
    struct Case
    {
        QPixmap (*function)();
        QSize size;
    };
    const Case cases[] = {
        {cvxPictures::icon_64x64, {64, 64}},
        {cvxPictures::service_started, {32, 32}},
        {cvxPictures::download64, {64, 64}},
        {cvxPictures::download48, {48, 48}},
        {cvxPictures::Help, {25, 25}},
        {cvxPictures::Version_Beta, {128, 128}},
        {cvxPictures::logo_cinovaxel_2013, {470, 130}},
        {cvxPictures::Jaquette_DVD_standard, {139, 94}},
        {cvxPictures::Jaquette_DVD_slim, {136, 94}},
        {cvxPictures::Jaquette_CD_standard, {138, 61}},
        {cvxPictures::Jaquette_CD_2_faces, {125, 62}},
        {cvxPictures::Jaquette_CD_1_face, {63, 62}},
        {cvxPictures::Jaquette_CD_1_face_classeur, {65, 65}},
        {cvxPictures::Jaquette_VHS, {139, 100}},
    };
    // The size is compared after division by the device pixel ratio, so it holds for pictures
    // drawn at a higher density too.
    for (const Case& c : cases)
        EXPECT_EQ(c.function().deviceIndependentSize().toSize(), c.size);
    // Drawn at their own size inside fixed cells: list ratings in 80, dots in 20, icons in 22.
    EXPECT_LE(cvxPictures::note_10().deviceIndependentSize().width(), 80);
    EXPECT_LE(cvxPictures::dot_green_orange().deviceIndependentSize().width(), 20);
    EXPECT_LE(cvxPictures::BB_Editer().deviceIndependentSize().width(), 22);
}
