#include "cvxWindowManagerChild.h"

#include "CommunUI.h"
#include "MErreurs.h"
#include "MenuBar1.h"
#include "WSmartFolder.h"
#include "WSortirFilm.h"
#include "WWaitUpdate.h"
#include "cvxDialogAnswer.h"
#include "cvxFilmList.h"
#include "cvxMenuAnswer.h"
#include "cvxTestProcess.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <utility>

using namespace cvxWindowManagerChild;

namespace {

// The text of the keys that reach a widget of the window.
class TypedInto : public QObject
{
public:
    explicit TypedInto(QWidget* window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~TypedInto() override { qApp->removeEventFilter(this); }

    QString text;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window)
            text += static_cast<QKeyEvent*>(event)->text();
        return false;
    }

private:
    QWidget* m_window;
};

// Calls back on each window that shows, inside its show.
class OnShow : public QObject
{
public:
    explicit OnShow(std::function<void(QWidget*)> shown)
        : m_shown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }
    ~OnShow() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            m_shown(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> m_shown;
};

// The main window shown with count films, F00001 and on, neither seen, lent nor out, and all of
// them listed: its list, or null after a failure the test has told.
cvxFilmList* allFilmsListed(MainWindow& main, int count)
{
    main.show(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") +
              QString::number(count) +
              QStringLiteral(") INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                             "SELECT printf('F%05d', i), 'NON', 'NON', 'NON' FROM n;"));
    if (::testing::Test::HasFatalFailure())
        return nullptr;
    cvxWindow1Parts::listAllFilms(main.window);
    return cvxWindow1Parts::LBListe(main.window);
}

void xdotool(const QStringList& arguments)
{
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

} // namespace

// A mark as seen of 4,000 films stopped after 3,000, its end box answered with Return, and a
// word typed while the list then brings the rows of the 3,000 up to date: the keys are the
// X server's, sent to the window that has the keyboard. They reach the main window, and it is
// the active window again once the list is up to date.
CVX_TEST_CHILD(KeysTypedAfterTheEndBoxReachTheMainWindowChild)
{
    MainWindow main;
    cvxFilmList* list = allFilmsListed(main, 4000);
    if (list == nullptr)
        return;
    Window1* window = main.window;
    ASSERT_EQ(list->model()->rowCount(), 4000);
    list->setFocus();
    list->selectAll();

    TypedInto typed(window);
    bool stopped = false;
    bool boxAnswered = false;
    bool typedAhead = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        // The windows gone stay until the run's command returns.
        WWaitUpdate* wait = nullptr;
        for (WWaitUpdate* w : window->findChildren<WWaitUpdate*>())
            if (w->isVisible())
                wait = w;
        const bool waitShown = wait != nullptr;
        if (!stopped && waitShown && wait->PBArreter->isVisible() && wait->ProgressBar1->value() >= 3000) {
            stopped = true;
            wait->PBArreter->click();
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (stopped && !boxAnswered && qobject_cast<QMessageBox*>(modal) && QApplication::activeWindow() == modal &&
            activeOnScreen() == modal->winId()) {
            boxAnswered = true;
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
    });
    // The wait of the rows after the box, as it shows: typed, from inside its show so that it is up
    // all along, once it has had the time to take the keyboard (or has it); the keys are with the
    // X server before the wait goes on. Looked for at a timer's step, a short wait came and went
    // between two steps.
    OnShow catchingUp([&](QWidget* shown) {
        auto* wait = qobject_cast<WWaitUpdate*>(shown);
        if (!boxAnswered || typedAhead || !wait || wait->PBArreter->isVisibleTo(wait))
            return;
        typedAhead = true;
        QElapsedTimer clock;
        clock.start();
        while (activeOnScreen() != wait->winId() && !clock.hasExpired(300)) {
        }
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                      QStringLiteral("20"), QStringLiteral("star")});
    });
    steps.start(10);
    (void)cvxTest::answerMenu(QStringLiteral("Mark as seen"), [list] {
        QWidget* rows = list->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(rows, &event);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return typedAhead && !QApplication::activeModalWidget(); }, 60000))
        << "stopped " << stopped << ", box answered " << boxAnswered << ", typed " << typedAhead;
    steps.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return typed.text == QLatin1String("star"); }, 10000))
        << "the main window got \"" << typed.text.toStdString() << "\"";
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000))
        << "active: " << cvxTest::describe(QApplication::activeWindow()).toStdString();
}

// A run's end box over the main window, and the error box a failed run shows, answered with
// Return and a word typed at once into the quick search: the first keys are the X server's for the
// box, sent before the window manager would give the keyboard back. The quick search gets them all.
CVX_TEST_CHILD(KeysTypedRightAfterTheEndBoxReachTheWindowUnderItChild)
{
    MainWindow main;
    main.show(QStringLiteral("INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                             "VALUES ('F1', 'NON', 'NON', 'NON'), ('F2', 'NON', 'NON', 'NON');"));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    QLineEdit* quickSearch = cvxWindow1Parts::EFRechercheListe(window);
    quickSearch->setFocus();

    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"end box",
         [window] {
             Commun::AlertBox(QStringLiteral("2 films copied."), window);
         }},
        {"error box",
         [] {
             MErreurs::AfficherErreur(5, QStringLiteral("Copy"), QStringLiteral("The disk is full."));
         }},
    };
    for (const auto& [name, open] : boxes) {
        SCOPED_TRACE(name);
        quickSearch->clear();
        bool answered = false;
        bool boxGone = false;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!answered && modal && modal != window && QApplication::activeWindow() == modal &&
                activeOnScreen() == modal->winId()) {
                answered = true;
                xdotool(
                    {QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("type"), QStringLiteral("star")});
            }
        });
        steps.start(10);
        QTimer::singleShot(0, window, [&, &open = open] {
            open();
            boxGone = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxGone; }, 60000)) << "box answered " << answered;
        steps.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return quickSearch->text() == QLatin1String("star"); }, 10000))
            << "the quick search holds \"" << quickSearch->text().toStdString() << "\"";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 10000))
            << "active: " << cvxTest::describe(QApplication::activeWindow()).toStdString();
    }
}

// A mark as seen of 4,900 films stopped with Escape once the wait window has the keyboard, its end
// box answered with Return and Ctrl+F typed at once, all as the X server's keys: the main window
// has the keyboard back in Qt and on the display, and its shortcut opens the search window.
CVX_TEST_CHILD(ShortcutsWorkAfterAStoppedRunsEndBoxChild)
{
    MainWindow main;
    cvxFilmList* list = allFilmsListed(main, 4900);
    if (list == nullptr)
        return;
    Window1* window = main.window;
    ASSERT_EQ(list->model()->rowCount(), 4900);
    list->setFocus();
    list->selectAll();

    bool stopped = false;
    bool boxAnswered = false;
    bool searchShown = false;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* wait = qobject_cast<WWaitUpdate*>(modal);
        // The wait has the keyboard in Qt; on the display it may stay with the main window, whose
        // keys Qt gives the wait (a busy fluxbox leaves it there).
        if (!stopped && wait && wait->PBArreter->isVisible() && wait->ProgressBar1->value() >= 500 &&
            QApplication::activeWindow() == wait &&
            (activeOnScreen() == wait->winId() || keyboardOnDisplay() == window->winId())) {
            stopped = true;
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        }
        if (stopped && !boxAnswered && qobject_cast<QMessageBox*>(modal) && QApplication::activeWindow() == modal &&
            activeOnScreen() == modal->winId()) {
            boxAnswered = true;
            xdotool({QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("key"), QStringLiteral("ctrl+f")});
        }
        if (boxAnswered && !searchShown && qobject_cast<WSmartFolder*>(modal) && modal->isVisible()) {
            searchShown = true;
            QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        }
    });
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [&] {
        std::fprintf(stderr, "KBSTUCK stopped %d answered %d search %d; %s\n", stopped, boxAnswered, searchShown,
                     keyboardAt().c_str());
    });
    stuck.start(70000);
    steps.start(10);
    (void)cvxTest::answerMenu(QStringLiteral("Mark as seen"), [list] {
        QWidget* rows = list->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), rows->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(rows, &event);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxAnswered && !QApplication::activeModalWidget(); }, 60000))
        << "stopped " << stopped << ", box answered " << boxAnswered << "; " << keyboardAt();
    EXPECT_TRUE(QTest::qWaitFor([&] { return searchShown; }, 10000)) << "no search window; " << keyboardAt();
    steps.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();
    EXPECT_EQ(QApplication::focusWidget(), list) << keyboardAt();
}

// Another program: a window with a line of text, titled "cvx-other", in the screen's bottom right
// corner, that says each text it holds on its output and ends once it holds "star".
CVX_TEST_CHILD(OtherProgramChild)
{
    QLineEdit line;
    line.setWindowTitle(QStringLiteral("cvx-other"));
    line.setGeometry(1000, 880, 260, 60);
    QObject::connect(&line, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text: %s\n", qPrintable(text));
        std::fflush(stdout);
        if (text == QLatin1String("star"))
            QCoreApplication::quit();
    });
    line.show();
    QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
    QApplication::exec();
}

// The end box over the main window answered with Return and a click into another program's
// window, as the X server's: the click taken by the other program before this one reads the
// Return (this one busy meanwhile), or 50 ms after the Return. The other program keeps the
// keyboard and gets the word typed then; the main window gets no key.
CVX_TEST_CHILD(TheKeyboardStaysWithAnotherProgramClickedAfterTheBoxChild)
{
    MainWindow main;
    main.show(QStringLiteral("INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                             "VALUES ('F1', 'NON', 'NON', 'NON'), ('F2', 'NON', 'NON', 'NON');"));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    cvxWindow1Parts::LBListe(window)->setFocus();

    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "clicked while this program is busy" : "clicked 50 ms after Return");
        cvxTest::Process other;
        other.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("OtherProgramChild"));
        QByteArray id;
        ASSERT_TRUE(QTest::qWaitFor(
                        [&] {
                            id = cvxTest::runProgram(QStringLiteral("xdotool"),
                                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--name"), QStringLiteral("cvx-other")})
                                     .trimmed();
                            return !id.isEmpty() || other.state() == QProcess::NotRunning;
                        },
                        30000) &&
                    !id.isEmpty())
            << "the other program shows no window: " << other.readAllStandardError().toStdString();
        const WId otherWindow = id.split('\n').value(0).toULongLong();
        // The main window has the keyboard again before the box.
        if (!hasTheKeyboard(window))
            window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();

        TypedInto typed(window);
        bool answered = false;
        bool boxGone = false;
        bool otherHasIt = false;
        const QStringList click{QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(otherWindow),
                                QStringLiteral("30"),        QStringLiteral("30"),       QStringLiteral("click"),
                                QStringLiteral("1")};
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (answered || !modal || modal == window || QApplication::activeWindow() != modal ||
                activeOnScreen() != modal->winId())
                return;
            answered = true;
            if (!busy) {
                xdotool(QStringList{QStringLiteral("key"), QStringLiteral("Return"), QStringLiteral("sleep"),
                                    QStringLiteral("0.05")} +
                        click);
                return;
            }
            // No event is read until the other program has the keyboard.
            QProcess::execute(QStringLiteral("xdotool"),
                              QStringList{QStringLiteral("key"), QStringLiteral("Return")} + click);
            QElapsedTimer clock;
            clock.start();
            while (!(otherHasIt = keyboardOnDisplay() == otherWindow) && !clock.hasExpired(10000)) {
            }
        });
        steps.start(10);
        QTimer::singleShot(0, window, [&] {
            Commun::AlertBox(QStringLiteral("2 films copied."), window);
            boxGone = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxGone; }, 60000)) << "box answered " << answered;
        steps.stop();
        EXPECT_TRUE(!busy || otherHasIt) << "the other program did not take the keyboard; " << keyboardAt();
        // The user types once the other program shows that it has the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardOnDisplay() == otherWindow; }, 10000)) << keyboardAt();
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("star")});
        const bool ended = QTest::qWaitFor([&] { return other.state() == QProcess::NotRunning; }, 20000);
        const QByteArray said = other.readAllStandardOutput();
        EXPECT_TRUE(ended && said.contains("text: star"))
            << "the other program got \"" << said.toStdString() << "\"; " << keyboardAt();
        EXPECT_EQ(typed.text.toStdString(), "") << keyboardAt();
        cvxTest::endProcess(other);
    }
}

// A take-out of 4,900 films started from the quick search as a user does, all with the X server's
// keys: Ctrl+-, Return for OK, Escape once the run goes, Return on its end box. The word typed then
// reaches the quick search, where the user left the keyboard.
CVX_TEST_CHILD(KeysAfterATakeOutReachTheQuickSearchChild)
{
    MainWindow main;
    cvxFilmList* list = allFilmsListed(main, 4900);
    if (list == nullptr)
        return;
    Window1* window = main.window;
    list->selectAll();
    QLineEdit* quickSearch = cvxWindow1Parts::EFRechercheListe(window);
    quickSearch->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window) && quickSearch->hasFocus(); }, 10000))
        << keyboardAt();

    enum class Step
    {
        Opening,
        Ok,
        Stop,
        Box,
        Typed
    } step = Step::Opening;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool keyboard = modal && QApplication::activeWindow() == modal && activeOnScreen() == modal->winId();
        auto* takeOut = qobject_cast<WSortirFilm*>(modal);
        if (step == Step::Ok && takeOut && keyboard) {
            step = Step::Stop;
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        } else if (step == Step::Stop && takeOut && keyboard && takeOut->PBArreter->isVisible() &&
                   takeOut->PBEtat->value() >= 300) {
            step = Step::Box;
            xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        } else if (step == Step::Box && qobject_cast<QMessageBox*>(modal) && keyboard) {
            step = Step::Typed;
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
    });
    // A key typed first shows that the quick search gets the keys: the window is made again on the
    // display once the detail view first shows a film, and the keys sent to the one it replaces
    // are lost.
    for (int attempt = 0; attempt < 10 && !quickSearch->text().contains(u'x'); ++attempt) {
        xdotool({QStringLiteral("type"), QStringLiteral("x")});
        (void)QTest::qWaitFor([&] { return quickSearch->text().contains(u'x'); }, 3000);
    }
    ASSERT_TRUE(quickSearch->text().contains(u'x')) << keyboardAt();
    quickSearch->clear();
    // Selected from the list, the user goes back to the quick search.
    list->selectAll();
    quickSearch->setFocus();
    ASSERT_TRUE(quickSearch->hasFocus());
    steps.start(10);
    step = Step::Ok;
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+minus")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return step == Step::Typed && !QApplication::activeModalWidget(); }, 60000))
        << "at step " << int(step) << ", Remove "
        << (MenuBar1::instance()->Item(QStringLiteral("FilmsSortir"))->isEnabled() ? "enabled" : "disabled") << "; "
        << keyboardAt();
    steps.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();
    quickSearch->clear();
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("star")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return quickSearch->text() == QLatin1String("star"); }, 10000))
        << "the quick search holds \"" << quickSearch->text().toStdString() << "\"; " << keyboardAt();
}

class KeysAfterARun : public ::testing::TestWithParam<const char*>
{
};

TEST_P(KeysAfterARun, ShortcutsWorkAfterAStoppedRunsEndBox)
{
    runUnderWindowManager("ShortcutsWorkAfterAStoppedRunsEndBoxChild", QLatin1String(GetParam()));
}

TEST_P(KeysAfterARun, TheKeyboardStaysWithAnotherProgramClickedAfterTheBox)
{
    runUnderWindowManager("TheKeyboardStaysWithAnotherProgramClickedAfterTheBoxChild", QLatin1String(GetParam()));
}

TEST(KeysAfterARunUnderAWindowManager, KeysAfterATakeOutReachTheQuickSearch)
{
    runUnderWindowManager("KeysAfterATakeOutReachTheQuickSearchChild");
}

CVX_UNDER_EACH_WINDOW_MANAGER(KeysAfterARun);

TEST(KeysAfterARunUnderAWindowManager, KeysTypedWhileTheListCatchesUpAfterTheEndBoxReachTheMainWindow)
{
    runUnderWindowManager("KeysTypedAfterTheEndBoxReachTheMainWindowChild");
}

TEST(KeysAfterARunUnderAWindowManager, KeysTypedRightAfterTheEndBoxReachTheWindowUnderIt)
{
    runUnderWindowManager("KeysTypedRightAfterTheEndBoxReachTheWindowUnderItChild");
}
