#include "App.h"
#include "AppListSupport.h"
#include "AppTestSupport.h"
#include "CommunGlobals.h"
#include "Window1.h"
#include "cvxMenuAnswer.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace cvxAppTest;

namespace {

// Presses the profile button and chooses the profile in its menu; returns the menu's outline.
QString chooseProfile(Window1* w, const QString& profile)
{
    return cvxTest::answerMenu(profile, [w] { QTest::mouseClick(w->PBSelectionProfil, Qt::LeftButton); });
}

} // namespace

TEST(ProfileSwitch, ReopensTheMainWindowOnTheChosenProfilesDatabase)
{
    writeSettings(Settings{});
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    QString xml = QString::fromUtf8(cvxTest::readFile(settingsFile));
    const QString second = QStringLiteral("<profil><nom>Second</nom><database><type>RealSQL</type>"
                                          "<filename>second.data</filename><emplacement>Interne</emplacement>"
                                          "</database></profil></cinovaxel>");
    xml.replace(QStringLiteral("</cinovaxel>"), second);
    ASSERT_TRUE(cvxTest::writeFile(settingsFile, xml.toUtf8()));
    const QString films = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});
    const QString other =
        filmDatabase({QStringLiteral("Zardoz")}, dataFolder() + QStringLiteral("/Cinovaxel_databases/second.data"));

    App app;
    DialogAnswerer answerer([](QWidget* modal) { modal->close(); }, [] { return true; });
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");

    EXPECT_EQ(chooseProfile(w, QStringLiteral("Second")).toStdString(), "[Select a profile:] *Films Second");
    EXPECT_EQ(w->PBSelectionProfil->text().toStdString(), "Second");
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("- Second"))) << w->windowTitle().toStdString();
    EXPECT_EQ(listedTitles(w, other), "Zardoz");
    EXPECT_EQ(w->LibrarieSelectedRow(), 1);
    EXPECT_TRUE(cvxTest::readFile(settingsFile).contains("<profil_defaut>Second</profil_defaut>"));

    EXPECT_EQ(chooseProfile(w, QStringLiteral("Films")).toStdString(), "[Select a profile:] Films *Second");
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    EXPECT_TRUE(answerer.seen().isEmpty()) << answerer.names().join(u',').toStdString();
}
