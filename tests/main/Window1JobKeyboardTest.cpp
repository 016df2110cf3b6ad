#include "cvxWindowManagerChild.h"

#include "MenuBar1.h"
#include "WExporter.h"
#include "WImporter.h"
#include "WMigrationSandbox.h"
#include "WSmartFolder.h"
#include "WSortirFilm.h"
#include "WStatistiques.h"
#include "cvxDialogAnswer.h"
#include "cvxFilmList.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace cvxWindowManagerChild;

// The main window under a real window manager opens each window that runs a job from its menu
// and closes it, again and again; each time the keyboard must come back to the main window.
CVX_TEST_CHILD(JobWindowsGiveTheKeyboardBackChild)
{
    MainWindow main;
    main.show(QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours) VALUES "
                             "('Alpha', 'NON', 'NON'), ('Beta', 'NON', 'NON');"));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    cvxWindow1Parts::LBListe(window)->selectAll();
    // Holding the window manager still is openbox's alone.
    const bool openbox = qEnvironmentVariable("CVX_WINDOW_MANAGER") == QLatin1String("openbox");

    // Each job's window is driven by a timer, which the window's own event loops run too: step
    // answers true once it has closed the window.
    const QString folder = cvxTest::tempPath(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    bool exportStarted = false;
    bool backingOut = false;
    std::optional<HeldWindowManager> busy;
    const auto closeIt = [](QWidget* w) {
        w->close();
        return true;
    };
    const struct
    {
        const char* item;
        std::function<QWidget*()> find;
        std::function<bool(QWidget*)> step;
    } jobs[] = {
        // A full backup into a folder, then Close, as a user would.
        {"FichierExporter", [window] { return window->findChild<WExporter*>(); },
         [&](QWidget* w) {
             auto* exporter = static_cast<WExporter*>(w);
             if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                 QTimer::singleShot(0, dialog, [dialog, &folder] { cvxTest::chooseFile(dialog, folder); });
                 return false;
             }
             if (!exportStarted) {
                 if (QApplication::activeWindow() != exporter)
                     return false;
                 exportStarted = true;
                 QTimer::singleShot(0, exporter->PBSauvegarde, &QPushButton::click);
                 return false;
             }
             // Closed as soon as the run ends, as a user who waits for it does.
             if (exporter->Running() || !exporter->PBFermer->isEnabled() || !exporter->PBFermer->isVisible())
                 return false;
             exportStarted = false;
             QTimer::singleShot(0, exporter->PBFermer, &QPushButton::click);
             return true;
         }},
        // Backed out of: Full Backup, then Cancel in the folder dialog and at once Cancel in the window,
        // while the window manager is busy. It learns that both have gone only once both have, as it
        // may of the progress and print windows at the end of a print, and left to itself gives the
        // keyboard to neither.
        {"FichierExporter", [window] { return window->findChild<WExporter*>(); },
         [&](QWidget* w) {
             auto* exporter = static_cast<WExporter*>(w);
             if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                 auto* buttons = dialog->findChild<QDialogButtonBox*>();
                 if (!backingOut || !buttons || !buttons->button(QDialogButtonBox::Cancel))
                     return false;
                 backingOut = false;
                 busy.emplace();
                 EXPECT_TRUE(busy->held()) << "the window manager could not be held";
                 QObject::connect(dialog, &QDialog::rejected, exporter->PBAnnuler, [&, exporter] {
                     exporter->PBAnnuler->click();
                     EXPECT_FALSE(busy && busy->expired()) << "the window manager went on before both windows had gone";
                     busy.reset();
                 });
                 QTimer::singleShot(0, buttons->button(QDialogButtonBox::Cancel), &QPushButton::click);
                 return true;
             }
             if (!openbox) {
                 if (QApplication::activeWindow() != exporter)
                     return false;
                 QTimer::singleShot(0, exporter->PBAnnuler, &QPushButton::click);
                 return true;
             }
             if (!backingOut && QApplication::activeWindow() == exporter) {
                 backingOut = true;
                 QTimer::singleShot(0, exporter->PBSauvegarde, &QPushButton::click);
             }
             return false;
         }},
        {"FichierImporter", [] { return WImporter::instance(); },
         [&](QWidget* w) {
             return QApplication::activeWindow() == w && closeIt(w);
         }},
        {"FilmsStatistiques", [] { return WStatistiques::instance(); },
         [&](QWidget* w) {
             return QApplication::activeWindow() == w && closeIt(w);
         }},
        // The take-out window, the migration window and the search window, each run modally.
        {"FilmsSortir", [window] { return window->findChild<WSortirFilm*>(); },
         [&](QWidget* w) {
             return QApplication::activeWindow() == w && closeIt(w);
         }},
        {"FichierMigrerLesBases", [window] { return window->findChild<WMigrationSandbox*>(); },
         [&](QWidget* w) {
             return QApplication::activeWindow() == w && closeIt(w);
         }},
        {"FilmsRechercher", [] { return qobject_cast<WSmartFolder*>(QApplication::activeModalWidget()); },
         [&](QWidget* w) {
             return QApplication::activeWindow() == w && closeIt(w);
         }},
    };
    for (int round = 1; round <= 3; ++round) {
        for (const auto& job : jobs) {
            SCOPED_TRACE(QStringLiteral("%1 (row %2), round %3")
                             .arg(QLatin1String(job.item))
                             .arg(&job - jobs + 1)
                             .arg(round)
                             .toStdString());
            QAction* item = MenuBar1::instance()->Item(QLatin1String(job.item));
            ASSERT_TRUE(item);
            // The import window's command returns only once the window is gone: a timer, which its
            // own event loop runs, closes the window once it has the keyboard. The wait below can't
            // end while such a loop runs, so the timer itself gives up in time: it notes what it
            // saw and ends the windows' loops.
            bool closed = false;
            QString gaveUp;
            QElapsedTimer clock;
            clock.start();
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                QWidget* w = job.find();
                if (!closed && w && w->isVisible())
                    closed = job.step(w);
                if (closed || !clock.hasExpired(30000))
                    return;
                closed = true;
                gaveUp = QStringLiteral("the window did not show or run: %1 %2, active %3, modal %4")
                             .arg(cvxTest::describe(w), QLatin1String(w && w->isVisible() ? "shown" : "not shown"),
                                  cvxTest::describe(QApplication::activeWindow()),
                                  cvxTest::describe(QApplication::activeModalWidget()));
                busy.reset();
                for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
                    QApplication::activeModalWidget()->close();
                if (w)
                    w->close();
            });
            closer.start(20);
            QTimer::singleShot(0, item, &QAction::trigger);
            ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 60000)) << "the window's own loop did not end";
            closer.stop();
            ASSERT_TRUE(gaveUp.isEmpty()) << gaveUp.toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000))
                << keyboardAt() << "; main window 0x" << std::hex << window->winId();
        }
    }
}

class JobWindows : public ::testing::TestWithParam<const char*>
{
};

TEST_P(JobWindows, TheMainWindowHasTheKeyboardBackAfterEachWindow)
{
    runUnderWindowManager("JobWindowsGiveTheKeyboardBackChild", QLatin1String(GetParam()));
}

CVX_UNDER_EACH_WINDOW_MANAGER(JobWindows);
