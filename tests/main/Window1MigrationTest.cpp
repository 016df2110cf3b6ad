#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "MPref2Profils.h"
#include "MenuBar1.h"
#include "WMigrationSandbox.h"
#include "Window1.h"
#include "cvxDatabase.h"
#include "cvxFakeAppServices.h"
#include "cvxFindPart.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The open profile's database is an external SQLite file with two films.
class MainWindowMigration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        external = cvxTest::tempPath(QStringLiteral("ext/films.data"));
        const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(external);
        ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
        int exit = -1;
        cvxTest::sqliteShell(external, QStringLiteral("INSERT INTO films (TitreVF) VALUES ('A'), ('B');"), &exit);
        ASSERT_EQ(exit, 0);
        cvxError error;
        ASSERT_TRUE(MPref2::PreferencesCreateProfil(QStringLiteral("Films"), QStringLiteral("RealSQL"), {}, &error))
            << error.message.toStdString();
        const QString name = QStringLiteral("Films");
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseType), QStringLiteral("RealSQL"), name);
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseFilename), QDir::toNativeSeparators(external),
                                          name);
        MPref2::PreferencesSetProfilValue(QLatin1String(MPref2::kDatabaseEmplacement), QStringLiteral("Externe"), name);
        MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), name);
        window = Window1::instance();
        app.applyPreferences = [this](bool atLaunch) {
            handedOver << atLaunch;
            fileWhenHandedOver = openFile();
        };
    }

    void TearDown() override { delete window; }

    static QString openFile()
    {
        return MPref2::AsText(MPref2::PreferencesGetProfilValue(QLatin1String(MPref2::kDatabaseFilename)));
    }

    // Opens the migration from the File menu's handler; the user clicks Migrate (when asked,
    // answering the file dialog with the external file), then Close.
    void migrate(bool clickMigrate)
    {
        QTimer timer;
        bool done = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<WMigrationSandbox*>(QApplication::activeModalWidget());
            if (!w || done)
                return;
            done = true;
            w->chooseFile = [this](QWidget*, const QString&, const QString&) {
                return external;
            };
            if (clickMigrate)
                w->PBMigrer->click();
            w->PBFermer->click();
        });
        timer.start(20);
        // The File menu's item, as enabled when the menu opens.
        MenuBar1::instance()->EnableMenuItems();
        cvxTest::part<QAction>(window, "FichierMigrerLesBases")->trigger();
        EXPECT_TRUE(done);
    }

    Window1* window = nullptr;
    QString external;
    QList<bool> handedOver;
    cvxTest::FakeAppServices app;
    QString fileWhenHandedOver;
};

} // namespace

// Once the open profile's file is switched, the main window is handed the settings again, so it
// works on the copy; a migration that switched nothing hands nothing over.
TEST_F(MainWindowMigration, ReconnectsOnlyWhenTheOpenProfileWasSwitched)
{
    migrate(false);
    EXPECT_EQ(handedOver, QList<bool>{});
    EXPECT_EQ(openFile(), QDir::toNativeSeparators(external));

    migrate(true);
    ASSERT_EQ(handedOver, QList<bool>{false});
    const QString copy = QDir::fromNativeSeparators(fileWhenHandedOver);
    EXPECT_NE(copy, external);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir(MPref2::PreferencesGetDatabaseFolder()).absolutePath());
    EXPECT_EQ(cvxTest::sqliteShell(copy, QStringLiteral("SELECT group_concat(TitreVF) FROM films;")),
              QStringLiteral("A,B\n"));

    // Now internal: nothing to migrate, nothing handed over again.
    migrate(true);
    EXPECT_EQ(handedOver, QList<bool>{false});
}
