#include "App.h"
#include "AppTestSupport.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Profils.h"
#include "WPrefs3.h"
#include "Window1.h"
#include "cvxMariaDbServer.h"
#include "cvxServerProfile.h"
#include "cvxWindow1Parts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace cvxWindow1Parts;

using namespace cvxAppTest;
using cvxTest::MariaDb;

TEST(AppPreferencesMySQL, OkReconnectsTheMainWindowToTheChosenServerProfile)
{
    CVX_REQUIRE_MARIADB();
    writeSettings(Settings{});
    (void)filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});
    const QString base = cvxTest::serverFilmDatabase(QStringLiteral("appreconnect"), QStringLiteral("cvx_")).base;
    ASSERT_FALSE(base.isEmpty());

    App app;
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(LBListe(w)->model()->rowCount(), 2);

    // A server profile beside the file one, in the settings file the window reads when it opens.
    cvxError erreur;
    ASSERT_TRUE(MPref2::PreferencesCreateProfil(QStringLiteral("Serveur"), QStringLiteral("MySQL"), {}, &erreur))
        << erreur.message.toStdString();
    const auto set = [](const char* cle, const QVariant& valeur) {
        MPref2::PreferencesSetProfilValue(QLatin1String(cle), valeur, QStringLiteral("Serveur"));
    };
    set("database/host", MariaDb::host());
    set("database/port", MariaDb::port());
    set("database/base", base);
    set("database/user", MariaDb::user());
    set("database/password", MariaDb::password());
    set("database/prefix", QStringLiteral("cvx_"));
    ASSERT_TRUE(MPref2::PreferencesWrite(&erreur)) << erreur.message.toStdString();

    bool vue = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* prefs = qobject_cast<WPrefs3*>(QApplication::activeModalWidget());
        if (!prefs || vue)
            return;
        vue = true;
        const QList<QTableWidgetItem*> ligne =
            prefs->LBProfils()->findItems(QStringLiteral("Serveur"), Qt::MatchExactly);
        ASSERT_EQ(ligne.size(), 1);
        QTest::mouseClick(prefs->LBProfils()->viewport(), Qt::LeftButton, {},
                          prefs->LBProfils()->visualItemRect(ligne.first()).center());
        QTimer::singleShot(0, prefs->PBOK(), &QPushButton::click);
    });
    timer.start(10);
    cvxTest::part<QAction>(w, "FilePreferences")->trigger();
    timer.stop();

    ASSERT_TRUE(vue);
    EXPECT_FALSE(qobject_cast<WPrefs3*>(QApplication::activeModalWidget())) << "OK closed the window";
    EXPECT_EQ(MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(MPref2::kProfilDefaut))).toStdString(),
              "Serveur");
    EXPECT_EQ(LBListe(w)->model()->rowCount(), 0) << "the server's empty catalogue";
    // The server sees the main window's connection on the new database.
    const MariaDb::Result connexions =
        MariaDb::sql(QStringLiteral("SELECT count(*) FROM information_schema.processlist WHERE db = '%1'").arg(base),
                     {}, MariaDb::Login::Root);
    ASSERT_TRUE(connexions.ok) << connexions.errors.toStdString();
    EXPECT_GE(connexions.output.trimmed().toInt(), 1) << connexions.output.toStdString();
}
