#include "../database/cvxDatabaseTestSupport.h"
#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "MenuBar1.h"
#include "WImporter.h"
#include "Window1.h"
#include "cvxButton.h"
#include "cvxSettingsTable.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class MainWindowImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        ASSERT_FALSE(MPref2::PreferencesInit(logo, cvxTest::tempPath(QStringLiteral("program/"))).has_value());
        MPrefsListe::PrefsListeInit();
        ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), cvxSettingsTable()));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        file = cvxDatabaseTest::newFilmDatabase();
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        Commun::currentDB = &db;
        Commun::gPreferencesIncorrectes = false;
        window = Window1::instance();
        window->InitialiseLBListe();
        window->resize(1100, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        delete window;
        Commun::currentDB = nullptr;
        Commun::gPreferencesIncorrectes = false;
    }

    // Runs the action and, when the import window shows, notes what it shows and closes it.
    QStringList openAndClose(const std::function<void()>& action)
    {
        QStringList seen;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* importer = qobject_cast<WImporter*>(QApplication::activeModalWidget());
            if (!importer || !importer->isVisible())
                return;
            seen << importer->windowTitle()
                 << importer->TabPanelImport->tabText(importer->TabPanelImport->currentIndex())
                 << (importer->parentWidget() == window ? "within the main window" : "elsewhere");
            importer->reject();
        });
        poll.start();
        QTimer::singleShot(3000, &poll, &QTimer::stop);
        action();
        QTest::qWait(50);
        return seen;
    }

    QString file;
    cvxDatabase db;
    Window1* window = nullptr;
};

} // namespace

TEST_F(MainWindowImport, CommandAndToolbarButtonShowTheImportWindow)
{
    const QStringList shown = {"Import", "XML", "within the main window"};
    window->StatusBar->setLeftMessage(QStringLiteral("old"));
    EXPECT_EQ(openAndClose([&] { MenuBar1::instance()->Item(QStringLiteral("FichierImporter"))->trigger(); }), shown);
    EXPECT_TRUE(window->StatusBar->leftMessage().isEmpty());
    EXPECT_EQ(openAndClose([&] { window->cvxButtonImporter_Action(); }), shown);

    // Without a usable profile the button does nothing.
    Commun::gPreferencesIncorrectes = true;
    EXPECT_TRUE(openAndClose([&] { window->cvxButtonImporter_Action(); }).isEmpty());
}
