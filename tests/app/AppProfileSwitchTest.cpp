#include "App.h"
#include "AppListSupport.h"
#include "AppTestSupport.h"
#include "CommunGlobals.h"
#include "Window1.h"
#include "cvxMenuAnswer.h"
#include "cvxWindow1Parts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace cvxWindow1Parts;

using namespace cvxAppTest;

namespace {

// Presses the profile button and chooses the profile in its menu; returns the menu's outline.
QString chooseProfile(Window1* w, const QString& profile)
{
    return cvxTest::answerMenu(profile, [w] { QTest::mouseClick(PBSelectionProfil(w), Qt::LeftButton); });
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
    return {
        filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")}),
        filmDatabase({QStringLiteral("Zardoz")}, dataFolder() + QStringLiteral("/Cinovaxel_databases/second.data"))};
}

// The text of the detail pane's page, as the browser shows it; empty when the browser has not
// answered yet, for the callers to ask again. The answer may come after this returns on a busy
// machine: it lands in state the callback shares, never in this frame.
QString paneText(Window1* w)
{
    struct Answer
    {
        QString text;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    const auto* web = HTMLViewerDetail(w)->findChild<QWebEngineView*>();
    if (!web)
        return {};
    web->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                               [answer](const QVariant& v) {
                                   answer->text = v.toString().simplified();
                                   answer->done = true;
                               });
    (void)QTest::qWaitFor([&] { return answer->done; }, 10000);
    return answer->text;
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
    EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "Second");
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("- Second"))) << w->windowTitle().toStdString();
    EXPECT_EQ(listedTitles(w, other), "Zardoz");
    EXPECT_EQ(LBLibrarie(w)->SelectedRow(), 1);
    EXPECT_TRUE(cvxTest::readFile(settingsFile).contains("<profil_defaut>Second</profil_defaut>"));

    EXPECT_EQ(chooseProfile(w, QStringLiteral("Films")).toStdString(), "[Select a profile:] Films *Second");
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    EXPECT_TRUE(answerer.seen().isEmpty()) << answerer.names().join(u',').toStdString();
}

// Whatever fills the list anew takes the film it showed off the pane, even a film of the profile
// left behind; and the list's font keeps its size through a profile switch.
TEST(ProfileSwitch, ClearsTheDetailPaneAndKeepsTheListFontSize)
{
    const auto [films, other] = twoProfiles();
    // Alien seen: the films not seen are Brazil alone.
    sqlite3(films, QStringLiteral("UPDATE films SET FilmVu = 'OUI' WHERE TitreVF = 'Alien';"));
    App app;
    DialogAnswerer answerer([](QWidget* modal) { modal->close(); }, [] { return true; });
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_GT(LBListe(w)->font().pixelSize(), 0);
    const int fontSize = LBListe(w)->font().pixelSize();

    // Clicks the side panel's entry of that name.
    const auto side = [w](const QString& entry) {
        for (int row = 0; row < LBLibrarie(w)->rowCount(); ++row) {
            if (LBLibrarie(w)->item(row, 0) && LBLibrarie(w)->item(row, 0)->text() == entry) {
                const QRect cell = LBLibrarie(w)->visualRect(LBLibrarie(w)->model()->index(row, 0));
                QTest::mouseClick(LBLibrarie(w)->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    };
    const struct
    {
        const char* name;
        std::function<void()> refill;
        QString database;
        const char* listed;
    } refills[] = {
        {"a quick search that finds nothing",
         [w] {
             EFRechercheListe(w)->setFocus();
             QTest::keyClicks(EFRechercheListe(w), QStringLiteral("Zzz"));
         },
         films, ""},
        {"a search that finds other films", [&] { side(QStringLiteral("Movies not seen")); }, films, "Brazil"},
        {"a switch to another profile", [w] { chooseProfile(w, QStringLiteral("Second")); }, other, "Zardoz"},
    };
    for (const auto& r : refills) {
        SCOPED_TRACE(r.name);
        side(QStringLiteral("All my movies"));
        ASSERT_EQ(listedTitles(w, films), "Alien,Brazil");
        LBListe(w)->selectRow(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paneText(w).contains(QStringLiteral("Alien")); }, 60000))
            << paneText(w).toStdString();
        ASSERT_EQ(Commun::currentDB->selectedID.size(), 1);

        r.refill();
        ASSERT_EQ(listedTitles(w, r.database), r.listed);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return paneText(w) == QStringLiteral("No selection Select a movie from the list"); }, 60000))
            << paneText(w).toStdString();
        EXPECT_TRUE(Commun::currentDB->selectedID.isEmpty());
    }

    const QString listSettings = dataFolder() + QStringLiteral("/Cinovaxel_ModeListe.xml");
    const QString size =
        QString::fromUtf8(
            cvxTest::runProgram(QStringLiteral("xmllint"),
                                {QStringLiteral("--xpath"),
                                 QStringLiteral("string(//reglage[nom_reglage=/mode_liste/reglage_defaut]/taille)"),
                                 listSettings}))
            .trimmed();
    EXPECT_EQ(size, QString::number(fontSize)) << cvxTest::readFile(listSettings).toStdString();
    EXPECT_EQ(LBListe(w)->font().pixelSize(), fontSize);
}
