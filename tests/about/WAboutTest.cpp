#include "WAbout.h"
#include "cvxCanvas.h"
#include "cvxDarkGrab.h"
#include "cvxPictures.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWidgetGrab.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

TEST(Splash, ShowsTheVersionAndLogoOfTheBuildThenABusyBarForTheScriptsCheck)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    const QImage normal = cvxPictures::logo_cinovaxel_2013().toImage();
    const QImage beta = cvxPictures::logo_cinovaxel_beta().toImage();
    ASSERT_NE(normal, beta);
    const struct
    {
        int stage;
        qint64 build;
        const char* version;
        bool betaLogo;
    } builds[] = {
        {3, 0, "v 3.10.0 (64-bit)", false},        {2, 3, "v 3.10.0 \u00df3 (64-bit)", true},
        {2, 0, "v 3.10.0 \u00df0 (64-bit)", true}, {1, 4, "v 3.10.0 (64-bit)", false},
        {0, 4, "v 3.10.0 (64-bit)", false},
    };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.version);
        const auto window = std::make_unique<WAbout>(cvxBuildInfo{QStringLiteral("3.10.0"), build.stage, build.build});
        WAbout* splash = window.get();
        splash->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
        EXPECT_EQ(splash->size(), QSize(470, 285));
        EXPECT_EQ(splash->StaticText1->text(), QString::fromUtf8(build.version));
        EXPECT_LE(splash->StaticText1->fontMetrics().horizontalAdvance(splash->StaticText1->text()),
                  splash->StaticText1->width())
            << "the whole version shows";
        EXPECT_EQ(splash->StaticText1->geometry().right(), 449) << "right-aligned at the design edge";
        EXPECT_EQ(splash->CLogo->backdrop().toImage(), build.betaLogo ? beta : normal);
        EXPECT_EQ(splash->STProgression->text(), QStringLiteral("Initialization..."));
        EXPECT_EQ(splash->StaticText4->text(), QStringLiteral("Movie catalog software"));
        EXPECT_FALSE(splash->PBProgression->isVisible());

        splash->setStep(QStringLiteral("Checking internet search scripts"), true);
        EXPECT_EQ(splash->STProgression->text(), QStringLiteral("Checking internet search scripts"));
        EXPECT_TRUE(splash->PBProgression->isVisible());
        EXPECT_EQ(splash->PBProgression->maximum(), 0);
        if (build.stage == 2 && build.build == 3) {
            cvxTest::grabToPng(splash, QStringLiteral("WAbout-beta"));
            cvxTest::grabDarkToPng(splash, QStringLiteral("WAbout-beta-dark"));
        }
        if (build.stage == 3) {
            cvxTest::grabToPng(splash, QStringLiteral("WAbout-final"));
            cvxTest::grabDarkToPng(splash, QStringLiteral("WAbout-final-dark"));
        }
        splash->close();
    }
    cvxTexts::setInterfaceLanguage({});
}
