/*
 * Drives the custom size dialog through real clicks and keys, then checks the pixel sizes, labels
 * and sheet that the cover window holds afterwards. Each test gets its own database with one film
 * and a window opened on it, and runs once with a comma and once with a point as decimal mark.
 * Sizes are pixels in the window but millimetres on the dialog's sliders, at 118 pixels to the
 * centimetre, so the expected numbers depend on which way a value was converted and whether it was
 * converted at all.
 */
#include "WJaquettePerso.h"
#include "MPref2.h"
#include "WJaquette.h"
#include "cvxCanvas.h"
#include "cvxClippedTexts.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxSettingsTable.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxWidgetGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The cover window on one film, its custom format chosen, with the profile's decimal separator.
class CustomSize : public ::testing::TestWithParam<const char*>
{
protected:
    // The profile is stored and made the default before the window exists, so the separator is in
    // place when its texts are first built. A failed assertion here skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        cvxSettingsTable profile;
        profile.insert(QStringLiteral("preferences_generales/separateur_decimal"), QString::fromLatin1(GetParam()));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        cvxDBRecord rec;
        rec.TitreVF = QStringLiteral("Alien");
        db.selectedID = {db.AddRecord(rec)};
        window = WJaquette::Afficher(nullptr, &db);
        ASSERT_TRUE(window);
        // The click lands near the left edge because a radio button reacts only over its indicator
        // and text, and the centre of a wide one can miss both.
        QTest::mouseClick(window->RBFormatPerso, Qt::LeftButton, {}, QPoint(5, 10));
        ASSERT_TRUE(window->PBModifierPerso->isEnabled());
    }

    // Runs before the members are destroyed, so the window goes while the database it points to
    // still exists. The QPointer is null if setup failed early or the window is already gone, and
    // deleting null does nothing.
    void TearDown() override { delete window.data(); }

    // Relies on the click returning while the dialog is still open. A fatal assertion cannot be
    // used in a function that returns a value, so callers must check for null themselves.
    WJaquettePerso* edit()
    {
        QTest::mouseClick(window->PBModifierPerso, Qt::LeftButton);
        auto* dialog = window->findChild<WJaquettePerso*>();
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // Expected texts are written with a comma, and every comma in them is replaced, so they must
    // hold no comma other than the decimal mark.
    [[nodiscard]] QString cm(const char* text) const
    {
        return QString::fromLatin1(text).replace(QLatin1Char(','), QString::fromLatin1(GetParam()));
    }

    cvxDatabase db;
    QPointer<WJaquette> window;
};

TEST_P(CustomSize, OpensInMillimetresAndOkUnchangedKeepsThePixels)
{
    WJaquettePerso* d = edit();
    ASSERT_NE(d, nullptr);
    // The DVD cover's 1535, 163 and 2160 pixels at 118 to the centimetre.
    EXPECT_EQ(d->SVersoLargeur->value(), 130);
    EXPECT_EQ(d->STrancheLargeur->value(), 14);
    EXPECT_EQ(d->SHauteur->value(), 183);
    EXPECT_EQ(d->STVersoLargeur->text(), cm("13,00 cm"));
    EXPECT_EQ(d->STTrancheLargeur->text(), cm("1,40 cm"));
    EXPECT_EQ(d->STHauteur->text(), cm("18,30 cm"));
    // The DVD sizes have one height per face: their rows show, the shared one does not.
    EXPECT_FALSE(d->CBHauteurUnique->isChecked());
    EXPECT_TRUE(d->SVersoHauteur->isVisibleTo(d));
    EXPECT_FALSE(d->SHauteur->isVisibleTo(d));
    EXPECT_EQ(d->STRectoHauteur->text(), cm("18,30 cm"));
    EXPECT_FALSE(d->CBVersoAfficher->isEnabled());
    EXPECT_EQ(cvxTest::clippedTexts(d).join(u'\n').toStdString(), "");
    cvxTest::grabToPng(d,
                       QStringLiteral("WJaquettePerso_%1").arg(GetParam() == QLatin1String(",") ? "comma" : "point"));

    // Converting the sliders back would lose pixels: 14 mm gives 165 rather than 163, and 183 mm
    // gives 2159 rather than 2160. The exact originals show that untouched sizes are not
    // rewritten.
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_EQ(window->PersoVersoLargeur, 1535);
    EXPECT_EQ(window->PersoRectoLargeur, 1535);
    EXPECT_EQ(window->PersoTrancheLargeur, 163);
    EXPECT_EQ(window->PersoVersoHauteur, 2160);
    EXPECT_EQ(window->PersoHauteur, 2160);
}

TEST_P(CustomSize, OkStoresTheMillimetresAsPixelsAndTheSpineLogoRule)
{
    // Pixels are truncated: 13 mm is 153.4, stored as 153. The logo needs a spine of at least 14
    // mm among these cases, and 13 and 14 sit on either side of that limit.
    const struct
    {
        int spine;
        qint64 pixels;
        bool logo;
        const char* spineCm;
    } cases[] = {{13, 153, false, "1,30"}, {14, 165, true, "1,40"}, {5, 59, false, "0,50"}, {30, 354, true, "3,00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spine);
        WJaquettePerso* d = edit();
        ASSERT_NE(d, nullptr);
        d->STrancheLargeur->setValue(c.spine);
        d->SVersoLargeur->setValue(127);
        EXPECT_EQ(d->STVersoLargeur->text(), cm("12,70 cm"));
        QTest::mouseClick(d->PBOK, Qt::LeftButton);
        // Deferred deletions are flushed by hand, since otherwise the closed dialog could still be
        // a child of the window and the next edit() could find it instead of the new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window->PersoTrancheLargeur, c.pixels);
        // 12.7 cm is 1498.6 pixels, truncated to 1498. That reads back as 12.69 cm in the summary
        // below, not the 12.70 shown in the dialog.
        EXPECT_EQ(window->PersoVersoLargeur, 1498);
        EXPECT_EQ(window->CBTrancheAfficherLogo->isEnabled(), c.logo);
        if (!c.logo) {
            EXPECT_FALSE(window->CBTrancheAfficherLogo->isChecked());
        }
        // The summary shows the new sizes, every one with the profile's decimal mark.
        EXPECT_EQ(window->STValeursPerso->text(), cm("Back (WxH) : 12,69 cm x 18,31 cm\nSide (WxH) : ") +
                                                      cm(c.spineCm) +
                                                      cm(" cm x 18,31 cm\nFront (WxH) : 13,01 cm x 18,31 cm"));
        // Ticks the box again so that a narrow spine following a wide one, as 5 follows 14, has a
        // tick to clear.
        window->CBTrancheAfficherLogo->setChecked(true);
    }
}

TEST_P(CustomSize, CancelStoresNothingAndHiddenFacesLeaveTheSheet)
{
    WJaquettePerso* d = edit();
    ASSERT_NE(d, nullptr);
    d->SVersoLargeur->setValue(100);
    QTest::keyClick(d, Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->PersoVersoLargeur, 1535);
    EXPECT_EQ(window->findChild<WJaquettePerso*>(), nullptr);

    d = edit();
    ASSERT_NE(d, nullptr);
    d->CBTrancheAfficher->click();
    EXPECT_FALSE(d->STrancheLargeur->isEnabled());
    d->CBHauteurUnique->click();
    EXPECT_FALSE(d->SVersoHauteur->isVisibleTo(d));
    EXPECT_TRUE(d->SHauteur->isVisibleTo(d));
    // With one height, the shared slider gives every face's height.
    d->SVersoHauteur->setValue(120);
    // The hidden slider's 120 mm would give 1416 pixels, so the 1770 expected below can only come
    // from the shared 150 mm.
    d->SHauteur->setValue(150);
    QTest::mouseClick(d->PBOK, Qt::LeftButton);
    EXPECT_FALSE(window->PersoTrancheAfficher);
    EXPECT_FALSE(window->PTranche->isEnabled());
    EXPECT_EQ(window->PersoVersoHauteur, 1770);
    // The sheet: back and front only, 1535 / 2.4 wide each and 1770 / 2.4 high, truncated.
    EXPECT_EQ(window->jaquette.size(), QSize(639 + 639, 737));
    EXPECT_TRUE(window->STValeursPerso->text().contains(QStringLiteral("(No side)")));
}

INSTANTIATE_TEST_SUITE_P(Separators, CustomSize, ::testing::Values(",", "."),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // Test name suffixes may hold only letters, digits and underscores,
                             // so the separators are spelled out.
                             return std::string(p.param[0] == ',' ? "comma" : "point");
                         });

} // namespace
