/*
 * Fills in the preferences dialog with simulated clicks and keys while the menu action that opened
 * it is still running, then checks the settings file and the film list.
 */
#include "App.h"
#include "AppListSupport.h"
#include "AppTestSupport.h"
#include "CommunGlobals.h"
#include "WPrefs3.h"
#include "Window1.h"
#include "cvxFindPart.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace cvxAppTest;

TEST(AppPreferences, ProxyTypedInTheGeneralPageIsWrittenAndTheListRefilled)
{
    writeSettings(Settings{});
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const QString films = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});

    App app;
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(listedTitles(w, films), "Alien,Brazil");

    bool vue = false;
    // Started just before the trigger and stopped just after it, the timer can fire only from an
    // event loop running inside trigger().
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* prefs = qobject_cast<WPrefs3*>(QApplication::activeModalWidget());
        // Ticks before the dialog is the active modal do nothing; the flag, set ahead of the first
        // click, keeps later ticks from typing the values twice.
        if (!prefs || vue)
            return;
        vue = true;
        prefs->TBGeneral->trigger();
        prefs->CBProxy()->click();
        QTest::keyClicks(prefs->EFProxyURL(), QStringLiteral("proxy.test"));
        QTest::keyClick(prefs->EFProxyURL(), Qt::Key_Tab);
        QTest::keyClicks(prefs->EFProxyPort(), QStringLiteral("3128"));
        prefs->PBOK()->click();
    });
    timer.start(10);
    cvxTest::part<QAction>(w, "FilePreferences")->trigger();
    timer.stop();

    ASSERT_TRUE(vue) << "the menu item opened the preferences";
    const QByteArray written = cvxTest::readFile(settingsFile);
    EXPECT_TRUE(written.contains("<utiliser_proxy>OUI</utiliser_proxy>")) << written.toStdString();
    EXPECT_TRUE(written.contains("<URL>proxy.test</URL>"));
    EXPECT_TRUE(written.contains("<port>3128</port>"));
    // Same titles as before the dialog: applying the proxy must neither lose nor double a row.
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    EXPECT_FALSE(qobject_cast<WPrefs3*>(QApplication::activeModalWidget()));
}
