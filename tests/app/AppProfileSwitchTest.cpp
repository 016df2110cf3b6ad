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
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>

using namespace cvxAppTest;

namespace {

// Presses the profile button and chooses the profile in its menu; returns the menu's outline.
QString chooseProfile(Window1* w, const QString& profile)
{
    return cvxTest::answerMenu(profile, [w] { QTest::mouseClick(w->PBSelectionProfil, Qt::LeftButton); });
}

// The settings of two profiles, Films (the default, Alien and Brazil) and Second (Zardoz); the
// paths of their databases.
std::pair<QString, QString> twoProfiles()
{
    writeSettings(Settings{});
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    QString xml = QString::fromUtf8(cvxTest::readFile(settingsFile));
    const QString second = QStringLiteral("<profil><nom>Second</nom><database><type>RealSQL</type>"
                                          "<filename>second.data</filename><emplacement>Interne</emplacement>"
                                          "</database></profil></cinovaxel>");
    xml.replace(QStringLiteral("</cinovaxel>"), second);
    EXPECT_TRUE(cvxTest::writeFile(settingsFile, xml.toUtf8()));
    return {filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")}),
            filmDatabase({QStringLiteral("Zardoz")}, dataFolder() + QStringLiteral("/Cinovaxel_databases/second.data"))};
}

// The text of the detail pane's page, as the browser shows it.
QString paneText(Window1* w)
{
    QString text;
    bool done = false;
    w->HTMLViewerDetail->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                               [&](const QVariant& v) {
                                                   text = v.toString().simplified();
                                                   done = true;
                                               });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return text;
}

} // namespace

TEST(ProfileSwitch, ReopensTheMainWindowOnTheChosenProfilesDatabase)
{
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const auto [films, other] = twoProfiles();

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

// The film of the profile left behind leaves the pane with it, and the list's font keeps its size.
TEST(ProfileSwitch, ClearsTheDetailPaneAndKeepsTheListFontSize)
{
    const auto [films, other] = twoProfiles();
    App app;
    DialogAnswerer answerer([](QWidget* modal) { modal->close(); }, [] { return true; });
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_GT(w->LBListe->font().pixelSize(), 0);
    const int fontSize = w->LBListe->font().pixelSize();

    w->LBListe->selectRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paneText(w).contains(QStringLiteral("Alien")); }, 20000))
        << paneText(w).toStdString();
    ASSERT_EQ(Commun::currentDB->selectedID.size(), 1);

    chooseProfile(w, QStringLiteral("Second"));
    ASSERT_EQ(listedTitles(w, other), "Zardoz");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paneText(w) == QStringLiteral("No selection Select a movie from the list"); },
                                20000))
        << paneText(w).toStdString();
    EXPECT_TRUE(Commun::currentDB->selectedID.isEmpty());

    const QString listSettings = dataFolder() + QStringLiteral("/Cinovaxel_ModeListe.xml");
    const QString size = QString::fromUtf8(cvxTest::runProgram(
                                               QStringLiteral("xmllint"),
                                               {QStringLiteral("--xpath"),
                                                QStringLiteral("string(//reglage[nom_reglage=/mode_liste/reglage_defaut]/taille)"),
                                                listSettings}))
                             .trimmed();
    EXPECT_EQ(size, QString::number(fontSize)) << cvxTest::readFile(listSettings).toStdString();
    EXPECT_EQ(w->LBListe->font().pixelSize(), fontSize);
}
