#include "cvxWindowManagerChild.h"

#include "CommunUI.h"
#include "MErreurs.h"
#include "WWaitUpdate.h"
#include "cvxDialogAnswer.h"
#include "cvxFilmList.h"
#include "cvxMenuAnswer.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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
    main.show(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                             "INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                             "SELECT printf('F%05d', i), 'NON', 'NON', 'NON' FROM n;"));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    cvxFilmList* list = cvxWindow1Parts::LBListe(window);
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
        QTimer::singleShot(0, window, [&] {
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

TEST(KeysAfterARunUnderAWindowManager, KeysTypedWhileTheListCatchesUpAfterTheEndBoxReachTheMainWindow)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is needed (scripts/install-deps.sh)";
    runUnderWindowManager("KeysTypedAfterTheEndBoxReachTheMainWindowChild");
}

TEST(KeysAfterARunUnderAWindowManager, KeysTypedRightAfterTheEndBoxReachTheWindowUnderIt)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        << "xdotool is needed (scripts/install-deps.sh)";
    runUnderWindowManager("KeysTypedRightAfterTheEndBoxReachTheWindowUnderItChild");
}
