#include "CCProcess.h"
#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "MenuBar1.h"
#include "WImporter.h"
#include "Window1.h"
#include "cvxButton.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxDialogAnswer.h"
#include "cvxFilmsModel.h"
#include "cvxMainWindowFixture.h"
#include "cvxSettingsTable.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxWindow1Parts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cvxWindow1Parts;

namespace {

class MainWindowImport : public cvxMainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(cvxMainWindowFixture::SetUp());
        window->resize(1100, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Runs the action, which shows the import window: notes what it shows and closes it.
    QStringList openAndClose(const std::function<void()>& action)
    {
        QStringList seen;
        EXPECT_TRUE(cvxTest::answerDialog<WImporter>(action, [&](WImporter* importer) {
            seen << importer->windowTitle()
                 << importer->TabPanelImport->tabText(importer->TabPanelImport->currentIndex())
                 << (importer->parentWidget() == window ? "within the main window" : "elsewhere");
            importer->reject();
        }));
        return seen;
    }

    void importThenClose(bool closeBox);
};

} // namespace

TEST_F(MainWindowImport, CommandAndToolbarButtonShowTheImportWindow)
{
    const QStringList shown = {"Import", "XML", "within the main window"};
    StatusBar(window)->setLeftMessage(QStringLiteral("old"));
    EXPECT_EQ(openAndClose([&] { MenuBar1::instance()->Item(QStringLiteral("FichierImporter"))->trigger(); }), shown);
    EXPECT_TRUE(StatusBar(window)->leftMessage().isEmpty());
    EXPECT_EQ(openAndClose([&] { QTest::mouseClick(cvxButtonImporter(window), Qt::LeftButton); }), shown);

    // Without a usable profile the button does nothing.
    // The window is run with exec(): had it opened, the action would only be back once it closed,
    // after a turn of the event loop; a turn queued before the action comes after it.
    Commun::gPreferencesIncorrectes = true;
    QStringList inFront;
    bool turned = false;
    QTimer::singleShot(0, window, [&] {
        turned = true;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            inFront << QLatin1String(modal->metaObject()->className());
            modal->close();
        }
    });
    QTest::mouseClick(cvxButtonImporter(window), Qt::LeftButton);
    EXPECT_FALSE(turned) << "the action ran the event loop: something opened";
    EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, 20000));
    EXPECT_TRUE(inFront.isEmpty()) << inFront.join(u' ').toStdString();
}

// A second opening right behind the first, with no turn of the event loop between them (a press
// queued behind the one that closed the window): it gets a window of its own, from the first tab,
// and the first window is gone.
TEST_F(MainWindowImport, ASecondOpeningRightAfterTheFirstGetsAFreshWindow)
{
    QList<QPointer<WImporter>> opened;
    QStringList tabs;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* importer = qobject_cast<WImporter*>(QApplication::activeModalWidget());
        if (!importer || !importer->isVisible())
            return;
        opened << importer;
        tabs << importer->TabPanelImport->tabText(importer->TabPanelImport->currentIndex());
        // Left on another tab, which the next opening must not show.
        importer->TabPanelImport->setCurrentIndex(3);
        importer->reject();
    });
    answer.start();
    QTest::mouseClick(cvxButtonImporter(window), Qt::LeftButton);
    QTest::mouseClick(cvxButtonImporter(window), Qt::LeftButton);
    answer.stop();
    EXPECT_EQ(tabs, QStringList({"XML", "XML"}));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened.at(0).isNull());
}

// An import of another profile's XML export adds its films, and Close (or the window's close box
// once the import is over) shows them under the latest additions with the counters refreshed.
void MainWindowImport::importThenClose(bool closeBox)
{
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/filename"), file);
    (void)cvxTest::sqliteShell(file, QStringLiteral("INSERT INTO films (TitreVF, DateHeureMAJ) VALUES ('Older', "
                                                    "'2001-01-01 00:00:00');"));
    const QString xml = cvxTest::tempPath(QStringLiteral("other/films.xml"));
    ASSERT_TRUE(cvxTest::writeFile(xml, "<Cinovaxel_Films><Film><ID>4</ID><TitreVF>Alien</TitreVF></Film>"
                                        "<Film><ID>9</ID><TitreVF>Brazil</TitreVF></Film></Cinovaxel_Films>"));
    QStringList steps;
    QTimer drive;
    drive.setInterval(20);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        auto* importer = qobject_cast<WImporter*>(QApplication::activeModalWidget());
        if (!importer || !importer->isVisible() || importer->ProcessRunning())
            return;
        QPushButton* start = importer->ProcessContainer()->PBOk();
        if (steps.isEmpty()) {
            importer->STXMLImporterFilms->setText(xml);
            importer->SetProcessStartButtonEnabled(importer->CheckPreProcess());
            steps << "read";
            start->click();
        } else if (steps.size() == 1 && importer->ImportStep == cvxImport::ReviewReady) {
            steps << "import";
            start->click();
        } else if (steps.size() == 2 && start->text() == QLatin1String("Close")) {
            steps << "close";
            if (closeBox)
                importer->close();
            else
                start->click();
        }
    });
    drive.start();
    QTimer::singleShot(20000, &drive, &QTimer::stop);
    QTest::mouseClick(cvxButtonImporter(window), Qt::LeftButton);
    drive.stop();
    EXPECT_EQ(steps, QStringList({"read", "import", "close"}));

    EXPECT_EQ(LBLibrarie(window)->SelectedRow(), 4);
    QStringList titles;
    for (int row = 0; row < LBListe(window)->Model()->rowCount(); ++row)
        titles << LBListe(window)->Model()->data(LBListe(window)->Model()->index(row, 0), Qt::UserRole).toString();
    const QStringList ids =
        cvxTest::sqliteShell(file,
                             QStringLiteral("SELECT ID FROM films WHERE TitreVF IN ('Alien', 'Brazil') ORDER BY ID;"))
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(ids.size(), 2);
    for (const QString& id : ids)
        EXPECT_TRUE(titles.contains(id)) << id.toStdString() << " in " << titles.join(u',').toStdString();
}

TEST_F(MainWindowImport, CloseAfterImportShowsTheLatestAdditions)
{
    importThenClose(false);
}

TEST_F(MainWindowImport, TheCloseBoxAfterImportShowsTheLatestAdditions)
{
    importThenClose(true);
}
