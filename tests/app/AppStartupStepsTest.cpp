#include "App.h"
#include "AppTestSupport.h"
#include "WAbout.h"
#include "Window1.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace cvxAppTest;

namespace {

QTableWidget* sidePanel(const Window1* w)
{
    return w->findChild<QTableWidget*>(QStringLiteral("LBLibrarie"));
}

int rowsListed(const Window1* w)
{
    return w->findChild<QTableView*>(QStringLiteral("LBListe"))->model()->rowCount();
}

QString databasePath()
{
    return dataFolder() + QStringLiteral("/Cinovaxel_databases/films.data");
}

// A database of `films` titled films, written in one statement.
void manyFilms(int films)
{
    filmDatabase({});
    sqliteShell(databasePath(),
                QStringLiteral("INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "SELECT printf('Film %05d', i), 'NON', 'NON', 'NON' FROM n;")
                    .arg(films));
}

bool windowUp(const App& app)
{
    return app.mainWindow() && app.mainWindow()->isVisible();
}

DialogAnswerer::Answer refuse()
{
    return [](QWidget* modal) {
        modal->close();
    };
}

// As soon as the splash's bar shows the films being read (the main window is made, hidden, with
// its side panel), a click on the side panel's second entry is posted, as the display would post
// a user's click. Notes whether it reached the panel while start-up still ran.
class ClickDuringStartUp : public QObject
{
public:
    explicit ClickDuringStartUp(const App& app)
        : m_app(app)
    {
        qApp->installEventFilter(this);
    }
    ~ClickDuringStartUp() override { qApp->removeEventFilter(this); }

    bool startUpOver = false;
    bool posted = false;
    std::optional<bool> reachedDuringStartUp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !posted) {
            auto* bar = qobject_cast<QProgressBar*>(watched);
            if (bar && qobject_cast<WAbout*>(bar->window()) && m_app.mainWindow())
                post(sidePanel(m_app.mainWindow()));
        }
        if (event->type() == QEvent::MouseButtonPress && m_panel && watched == m_panel->viewport() &&
            !reachedDuringStartUp)
            reachedDuringStartUp = !startUpOver;
        return false;
    }

private:
    void post(QTableWidget* panel)
    {
        m_panel = panel;
        posted = true;
        const QPointF at = QRectF(panel->visualRect(panel->model()->index(2, 0))).center();
        const QPointF global = panel->viewport()->mapToGlobal(at);
        QCoreApplication::postEvent(panel->viewport(), new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(panel->viewport(), new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }

    const App& m_app;
    QTableWidget* m_panel = nullptr;
};

} // namespace

TEST(StartupSteps, AClickDuringStartUpWaitsForTheWholeWindow)
{
    filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil"), QStringLiteral("Casablanca")});
    sqliteShell(databasePath(), QStringLiteral("UPDATE films SET FilmVu = 'OUI' WHERE TitreVF = 'Brazil';"));
    writeSettings(Settings{});

    App app;
    DialogAnswerer answerer(refuse(), [&app] { return windowUp(app); });
    ClickDuringStartUp click(app);
    ASSERT_TRUE(app.start());
    click.startUpOver = true;

    ASSERT_TRUE(click.posted);
    EXPECT_EQ(answerer.names(), QStringList());
    Window1* w = app.mainWindow();
    EXPECT_EQ(rowsListed(w), 3) << "the start-up's list, untouched by the click";
    // Once start-up is over the click is the user's like any other: it chooses the films not seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return click.reachedDuringStartUp.has_value(); }, 20'000));
    EXPECT_EQ(click.reachedDuringStartUp, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsListed(w) == 2; }, 20'000)) << rowsListed(w);
}

// The all-films entry counts the films with a French title; the start-up list is that entry's.
TEST(StartupSteps, TheStartUpListIsTheAllFilmsEntrysList)
{
    QStringList titles;
    for (int i = 0; i < 18; ++i)
        titles << QStringLiteral("Film %1").arg(i);
    filmDatabase(titles);
    sqliteShell(databasePath(), QStringLiteral("INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) VALUES "
                                               "('', 'NON', 'NON', 'NON'), ('', 'NON', 'OUI', 'NON'), "
                                               "('Taken out', 'OUI', 'NON', 'NON'), ('', 'OUI', 'NON', 'NON');"));
    writeSettings(Settings{}); // films taken out are not shown
    const int expected = sqliteShell(databasePath(), QStringLiteral("SELECT count(*) FROM films "
                                                                    "WHERE TitreVF <> '' AND Sortie <> 'OUI';"))
                             .trimmed()
                             .toInt();
    ASSERT_EQ(expected, 18);

    App app;
    DialogAnswerer answerer(refuse(), [&app] { return windowUp(app); });
    ASSERT_TRUE(app.start());

    Window1* w = app.mainWindow();
    QTableWidget* panel = sidePanel(w);
    const QList<QTableWidgetItem*> selected = panel->selectedItems();
    ASSERT_FALSE(selected.isEmpty());
    EXPECT_EQ(selected.first()->row(), 1);
    EXPECT_EQ(panel->item(1, 1)->text(), QString::number(expected));
    EXPECT_EQ(rowsListed(w), expected);
}

namespace {

// Each paint of the splash's bar, as the user sees it, and whether the main window had been made
// when the splash first painted. At the bar's first paint between empty and full, whether the
// database file could be taken for writing by another program (it can't while its films are read).
class SplashFrames : public QObject
{
public:
    SplashFrames() { qApp->installEventFilter(this); }
    ~SplashFrames() override { qApp->removeEventFilter(this); }

    QList<int> painted;
    std::optional<bool> mainWindowAtFirstPaint;
    std::optional<int> exclusiveWriteMidway;
    int maximum = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* splash = qobject_cast<WAbout*>(static_cast<QWidget*>(watched)->window());
        if (!splash)
            return false;
        if (!mainWindowAtFirstPaint) {
            const QWidgetList tops = QApplication::topLevelWidgets();
            mainWindowAtFirstPaint =
                std::any_of(tops.begin(), tops.end(), [](QWidget* top) { return qobject_cast<Window1*>(top); });
        }
        QProgressBar* bar = splash->PBProgression;
        if (watched != bar || !bar->isVisible() || bar->maximum() == 0)
            return false;
        maximum = bar->maximum();
        painted << bar->value();
        if (bar->value() > 0 && bar->value() < bar->maximum() && !exclusiveWriteMidway) {
            int exit = -1;
            (void)cvxTest::runProgram(QStringLiteral("sqlite3"),
                                      {QStringLiteral("-cmd"), QStringLiteral(".timeout 0"), databasePath(),
                                       QStringLiteral("BEGIN EXCLUSIVE; ROLLBACK;")},
                                      &exit);
            exclusiveWriteMidway = exit;
        }
        return false;
    }
};

// The main window's first paint: whether the splash was still on screen then.
class MainWindowFirstPaint : public QObject
{
public:
    MainWindowFirstPaint() { qApp->installEventFilter(this); }
    ~MainWindowFirstPaint() override { qApp->removeEventFilter(this); }

    std::optional<bool> splashUp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || splashUp || !watched->isWidgetType() ||
            !qobject_cast<Window1*>(static_cast<QWidget*>(watched)->window()))
            return false;
        const QWidgetList tops = QApplication::topLevelWidgets();
        splashUp = std::any_of(tops.begin(), tops.end(),
                               [](QWidget* top) { return qobject_cast<WAbout*>(top) && top->isVisible(); });
        return false;
    }
};

} // namespace

// Shown once filled, the main window paints as it comes on screen, under the splash: shown and left
// without its events while the start-up went on, it was a black frame on the screen meanwhile.
TEST(StartupSplash, TheMainWindowPaintsBeforeTheSplashCloses)
{
    manyFilms(200);
    writeSettings(Settings{});

    MainWindowFirstPaint firstPaint;
    App app;
    DialogAnswerer answerer(refuse(), [&app] { return windowUp(app); });
    ASSERT_TRUE(app.start());

    EXPECT_EQ(firstPaint.splashUp, true);
    EXPECT_EQ(answerer.names(), QStringList());
}

TEST(StartupSplash, PaintsBeforeTheMainWindowIsMade)
{
    filmDatabase({QStringLiteral("Alien")});
    writeSettings(Settings{});

    SplashFrames frames;
    App app;
    DialogAnswerer answerer(refuse(), [&app] { return windowUp(app); });
    ASSERT_TRUE(app.start());

    ASSERT_TRUE(frames.mainWindowAtFirstPaint.has_value());
    EXPECT_FALSE(*frames.mainWindowAtFirstPaint) << "the splash was an empty frame until the main window was made";
}

TEST(StartupSplash, TheBarMovesWhileTheFilmsAreRead)
{
    const int films = 3000;
    manyFilms(films);
    writeSettings(Settings{});

    SplashFrames frames;
    App app;
    DialogAnswerer answerer(refuse(), [&app] { return windowUp(app); });
    ASSERT_TRUE(app.start());

    EXPECT_EQ(rowsListed(app.mainWindow()), films);
    EXPECT_EQ(frames.maximum, films);
    const auto midway = std::find_if(frames.painted.begin(), frames.painted.end(),
                                     [=](int value) { return value > 0 && value < films; });
    ASSERT_NE(midway, frames.painted.end()) << "never shown between empty and full";
    // The database was still being read when the bar showed it part read.
    ASSERT_TRUE(frames.exclusiveWriteMidway.has_value());
    EXPECT_NE(*frames.exclusiveWriteMidway, 0) << "the films had all been read already";
}
