#include "cvxKeyboardFocus.h"

#include "cvxKeyboardChild.h"
#include "cvxTestProcess.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace cvxWindowManagerChild;

namespace {

void xdotool(const QStringList& arguments)
{
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

// A window of the program's kind: two lines of text, the second with the keyboard as the user left
// it, and Ctrl+F as a window's shortcut, counted.
struct Window
{
    Window()
    {
        widget.setWindowTitle(QStringLiteral("cvx-under"));
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(new QLineEdit(&widget));
        layout->addWidget(line);
        find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
        QObject::connect(find, &QAction::triggered, [this] { ++found; });
        widget.addAction(find);
        widget.setGeometry(100, 100, 400, 200);
        widget.show();
        widget.activateWindow();
        line->setFocus();
    }

    // Asked until the display has mapped it: with no window manager, no one else gives it.
    [[nodiscard]] bool hasTheKeyboardAtLast()
    {
        return QTest::qWaitFor(
            [this] {
                if (!widget.isActiveWindow())
                    widget.activateWindow();
                return hasTheKeyboard(&widget);
            },
            20000);
    }

    QWidget widget;
    QLineEdit* line = new QLineEdit(&widget);
    QAction* find = new QAction(&widget);
    int found = 0;
};

// The X server's time of the last key event the application read, as Qt gives it.
class KeyTimes : public QObject
{
public:
    KeyTimes() { qApp->installEventFilter(this); }
    ~KeyTimes() override { qApp->removeEventFilter(this); }
    quint64 last = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            last = static_cast<QKeyEvent*>(event)->timestamp();
        return false;
    }
};

// The times the keyboard watch stamps its requests for the keyboard with, as its log says them.
class HandOverTimes
{
public:
    HandOverTimes()
        : m_previous(qInstallMessageHandler(&HandOverTimes::handle))
    {
        s_self = this;
    }
    ~HandOverTimes()
    {
        s_self = nullptr;
        qInstallMessageHandler(m_previous);
    }
    HandOverTimes(const HandOverTimes&) = delete;
    HandOverTimes& operator=(const HandOverTimes&) = delete;
    std::vector<quint64> times;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_self == nullptr)
            return;
        if (qstrcmp(context.category, "cvx.platform.keyboard") == 0 && text.startsWith(QLatin1String("hand-over")))
            s_self->times.push_back(text.section(u' ', -1).toULongLong());
        if (s_self->m_previous != nullptr)
            s_self->m_previous(type, context, text);
    }
    static inline HandOverTimes* s_self = nullptr;
    QtMessageHandler m_previous;
};

// Counts the pointer's moves over a window, as Qt reads them.
class Moves : public QObject
{
public:
    explicit Moves(QWidget* window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~Moves() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window)
            ++count;
        return false;
    }

private:
    QWidget* m_window;
};

// The application's own connection to the X server.
xcb_connection_t* display()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The requests for the keyboard that reach the window manager for a window (_NET_ACTIVE_WINDOW,
// sent to the root, which every client listening to the root's structure sees as the display
// delivers it). Window managers grant them with no regard to a click into another program since,
// so a hand-over that the display has already granted must not make one.
class ActivationRequests : public QAbstractNativeEventFilter
{
public:
    explicit ActivationRequests(WId window)
        : m_window(xcb_window_t(window))
    {
        xcb_connection_t* connection = display();
        const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* atom =
            connection != nullptr
                ? xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr)
                : nullptr;
        m_atom = atom != nullptr ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        qApp->installNativeEventFilter(this);
    }
    ~ActivationRequests() override { qApp->removeNativeEventFilter(this); }
    // Counted from now: the requests made before (the window's own activation before the box) have
    // been read by the time the box is active.
    void start() { m_counting = true; }
    int count = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            if (m_counting && client->type == m_atom && client->window == m_window)
                ++count;
        }
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    bool m_counting = false;
};

// Answers the modal window up, once it has the keyboard in Qt and on the display, with the keys;
// at once, when blocking, while the application reads none of them (and does `after` before it
// reads them).
class Answer : public QObject
{
public:
    explicit Answer(QStringList keys, bool blocking = false, std::function<void()> before = {},
                    std::function<void()> after = {})
        : m_keys(std::move(keys))
    {
        QObject::connect(&m_steps, &QTimer::timeout, this, [this, blocking, before, after] {
            QWidget* modal = QApplication::activeModalWidget();
            if (answered || !modal || QApplication::activeWindow() != modal || activeOnScreen() != modal->winId())
                return;
            answered = true;
            if (before)
                before();
            if (blocking)
                QProcess::execute(QStringLiteral("xdotool"), m_keys);
            else
                xdotool(m_keys);
            if (after)
                after();
        });
        m_steps.start(10);
    }
    bool answered = false;

private:
    QStringList m_keys;
    QTimer m_steps;
};

} // namespace

// A box over a window answered with Return and keys typed at once, Ctrl+F among them, as the X
// server's: the window under has the keyboard back in Qt and on the display, with its focus
// widget, which gets the text, and its shortcut works. Then the same with a window that blocks
// it and takes no keyboard coming right after the box, as a wait does: Qt refuses the focus the
// display gives meanwhile, and is told once the wait has gone. Then with a window that takes the
// keyboard coming and going between the box's Return and the keys typed after it, which the display
// sent the box and the application reads only then. Then with a wait that holds the keys unread for
// longer than a loaded machine's steps have ever taken. Then with a new window that takes the
// keyboard after the box, as a command's window does: the keys typed across the box's end are its.
CVX_TEST_CHILD(TheWindowUnderABoxHasTheKeyboardBackChild)
{
    Window under;
    ASSERT_TRUE(under.hasTheKeyboardAtLast()) << keyboardAt();
    KeyTimes times;
    enum Case
    {
        BoxAlone,
        WaitAfter,
        LongWaitAfter,
        WindowBetween,
        NewWindowAfter
    };
    const std::pair<Case, const char*> cases[] = {
        {BoxAlone, "the box alone"},
        {WaitAfter, "a wait after the box"},
        {LongWaitAfter, "a wait of 6 s after the box"},
        {WindowBetween, "a window between the box and the keys"},
        {NewWindowAfter, "a new window after the box"},
    };
    for (const auto& [after, name] : cases) {
        const bool waitAfter = after == WaitAfter || after == LongWaitAfter;
        SCOPED_TRACE(name);
        under.line->clear();
        under.found = 0;
        ActivationRequests requests(under.widget.winId());
        const QStringList typed = after == NewWindowAfter
                                      ? QStringList{QStringLiteral("type"), QStringLiteral("star wars")}
                                      : QStringList{QStringLiteral("key"), QStringLiteral("ctrl+f"),
                                                    QStringLiteral("type"), QStringLiteral("ab")};
        // Typed all at once while the application reads nothing: every key is the box's.
        const bool blocking = after == WindowBetween || after == LongWaitAfter || after == NewWindowAfter;
        const Answer answer(QStringList{QStringLiteral("key"), QStringLiteral("Return")} + typed, blocking,
                            [&requests] { requests.start(); });
        QMessageBox box(QMessageBox::Information, QStringLiteral("Copy"), QStringLiteral("2 films copied."),
                        QMessageBox::Ok, &under.widget);
        if (after == WindowBetween)
            // As the box goes on its Return: the other keys wait, unread, until this window has
            // had the keyboard on the display and gone.
            QObject::connect(&box, &QDialog::finished, [&under] {
                QDialog between(&under.widget);
                between.setWindowModality(Qt::ApplicationModal);
                between.show();
                QElapsedTimer clock;
                clock.start();
                while (keyboardOnDisplay() != between.winId() && !clock.hasExpired(10000))
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
                EXPECT_EQ(keyboardOnDisplay(), between.winId()) << keyboardAt();
                between.hide();
            });
        box.exec();
        ASSERT_TRUE(answer.answered);
        if (after == NewWindowAfter) {
            // Opened at once by the code after the box, and taking the keyboard as it shows.
            QDialog next(&under.widget);
            auto* field = new QLineEdit(&next);
            new QVBoxLayout(&next);
            next.layout()->addWidget(field);
            QTimer done;
            QObject::connect(&done, &QTimer::timeout, &next, [&next, field] {
                if (field->text() == QLatin1String("star wars"))
                    next.accept();
            });
            done.start(10);
            QTimer::singleShot(20000, &next, &QDialog::reject);
            const bool whole = next.exec() == QDialog::Accepted;
            EXPECT_TRUE(whole) << "the new window's line holds \"" << field->text().toStdString() << "\"; "
                               << keyboardAt();
            EXPECT_EQ(under.line->text().toStdString(), "");
            continue;
        }
        if (waitAfter) {
            QDialog wait(&under.widget);
            wait.setWindowModality(Qt::ApplicationModal);
            wait.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
            wait.show();
            // The wait's own loop, without user input, until the display has moved the keyboard on.
            QElapsedTimer clock;
            clock.start();
            while (keyboardOnDisplay() == box.winId() && !clock.hasExpired(5000))
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            clock.start();
            while (!clock.hasExpired(after == LongWaitAfter ? 6000 : 200))
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            wait.hide();
        }
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return under.line->text() == QLatin1String("ab") && under.found == 1; }, 10000))
            << "the line holds \"" << under.line->text().toStdString() << "\", Ctrl+F " << under.found << "; "
            << keyboardAt();
        EXPECT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(&under.widget); }, 10000)) << keyboardAt();
        EXPECT_EQ(QApplication::focusWidget(), under.line);
        // Between the box and the keys, the window that came took the keyboard after the user's
        // last key: the display turns the hand-over down, and the window manager is asked.
        if (after != WindowBetween) {
            EXPECT_EQ(requests.count, 0) << "the window under asked the window manager for the keyboard";
        }
        // The user's last key is the one Qt read last.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return times.last != 0 && cvxKeyboardFocus::LastUserTime() == times.last; }, 10000))
            << cvxKeyboardFocus::LastUserTime() << " against " << times.last;
    }
}

// A word typed into a line whose first letter starts work that waits (a read on a silent server):
// the rest of the word is typed while the work holds the window's thread, before its wait window
// shows; the wait, which takes the keyboard and reads input, goes. The keys typed before it showed
// are the line's: it holds the whole word.
CVX_TEST_CHILD(KeysTypedBeforeAWaitShowsStayWhereTheyWereTypedChild)
{
    Window under;
    ASSERT_TRUE(under.hasTheKeyboardAtLast()) << keyboardAt();
    cvxTest::Process typing;
    bool waited = false;
    QObject::connect(under.line, &QLineEdit::textChanged, [&] {
        if (waited)
            return;
        waited = true;
        // The work holds the window's thread until every key is with the X server.
        typing.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                 QStringLiteral("30"), QStringLiteral("ILM 01")});
        EXPECT_TRUE(typing.waitForFinished(20000));
        QDialog wait(&under.widget);
        wait.setWindowModality(Qt::ApplicationModal);
        new QPushButton(QStringLiteral("Stop"), &wait);
        wait.show();
        QElapsedTimer clock;
        clock.start();
        while (keyboardOnDisplay() != wait.winId() && !clock.hasExpired(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    });
    xdotool({QStringLiteral("type"), QStringLiteral("F")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return under.line->text() == QLatin1String("FILM 01"); }, 20000))
        << "the line holds \"" << under.line->text().toStdString() << "\"; " << keyboardAt();
}

// A key typed into a window, a box over it that has the keyboard and that the pointer then moves
// over (events later than the key, none of them a key or a click), closed by the program: the
// window under is asked for with the time of the key, as Qt read it.
CVX_TEST_CHILD(AHandOverAsksWithTheTimeOfTheUsersLastKeyChild)
{
    Window under;
    ASSERT_TRUE(under.hasTheKeyboardAtLast()) << keyboardAt();
    KeyTimes times;
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return under.line->text() == QLatin1String("a") && times.last != 0; }, 10000))
        << keyboardAt();
    const quint64 key = times.last;
    HandOverTimes asked;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Copy"), QStringLiteral("2 films copied."),
                    QMessageBox::Ok, &under.widget);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(&box); }, 20000)) << keyboardAt();
    const Moves moves(&box);
    const QString id = QString::number(box.winId());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("10"),
                       QStringLiteral("10"), QStringLiteral("mousemove"), QStringLiteral("--window"), id,
                       QStringLiteral("30"), QStringLiteral("20")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves.count > 0; }, 10000));
    box.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.times.empty(); }, 10000)) << "no hand-over asked";
    EXPECT_EQ(asked.times.front(), key);
    EXPECT_EQ(cvxKeyboardFocus::LastUserTime(), key);
}

// A box answered with Return that takes the keyboard again after the key, as a request of Qt's for
// it does when the window manager grants it late (here the box asks the display itself, the key
// with the server, unread), then keys typed as it goes: the hand-over stamped with the key's time
// is turned down, and the keys typed after the box are still the window under's, Ctrl+F among them.
CVX_TEST_CHILD(ABoxThatTookTheKeyboardAgainLeavesTheKeysToTheWindowUnderChild)
{
    Window under;
    ASSERT_TRUE(under.hasTheKeyboardAtLast()) << keyboardAt();
    ActivationRequests requests(under.widget.winId());
    QMessageBox box(QMessageBox::Information, QStringLiteral("Copy"), QStringLiteral("2 films copied."),
                    QMessageBox::Ok, &under.widget);
    // Typed once the box has left the display, before the application reads anything more.
    QObject::connect(&box, &QDialog::finished, [] {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+f"),
                                                      QStringLiteral("type"), QStringLiteral("ab")});
    });
    const Answer answer(
        {QStringLiteral("key"), QStringLiteral("Return")}, true, [&requests] { requests.start(); },
        [&box] {
            xcb_connection_t* connection = display();
            ASSERT_NE(connection, nullptr);
            xcb_set_input_focus(connection, XCB_INPUT_FOCUS_NONE, xcb_window_t(box.winId()), XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        });
    box.exec();
    ASSERT_TRUE(answer.answered);
    EXPECT_TRUE(QTest::qWaitFor([&] { return under.line->text() == QLatin1String("ab") && under.found == 1; }, 10000))
        << "the line holds \"" << under.line->text().toStdString() << "\", Ctrl+F " << under.found << "; "
        << keyboardAt();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(&under.widget); }, 10000)) << keyboardAt();
    EXPECT_EQ(requests.count, 0) << "the window under asked the window manager for the keyboard";
}

class KeyboardFocus : public ::testing::TestWithParam<const char*>
{
};

TEST_P(KeyboardFocus, TheWindowUnderABoxHasTheKeyboardBack)
{
    runUnderWindowManager("TheWindowUnderABoxHasTheKeyboardBackChild", QLatin1String(GetParam()));
}

TEST_P(KeyboardFocus, ABoxThatTookTheKeyboardAgainLeavesTheKeysToTheWindowUnder)
{
    runUnderWindowManager("ABoxThatTookTheKeyboardAgainLeavesTheKeysToTheWindowUnderChild", QLatin1String(GetParam()));
}

TEST_P(KeyboardFocus, AHandOverAsksWithTheTimeOfTheUsersLastKey)
{
    runUnderWindowManager("AHandOverAsksWithTheTimeOfTheUsersLastKeyChild", QLatin1String(GetParam()));
}

TEST_P(KeyboardFocus, KeysTypedBeforeAWaitShowsStayWhereTheyWereTyped)
{
    runUnderWindowManager("KeysTypedBeforeAWaitShowsStayWhereTheyWereTypedChild", QLatin1String(GetParam()));
}

CVX_UNDER_EACH_WINDOW_MANAGER(KeyboardFocus);
