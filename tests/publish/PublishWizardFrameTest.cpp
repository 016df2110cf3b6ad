#include "WAssistantPublication.h"
#include "cvxChildProcess.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxXSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// The wizard shown on a real X display with a window manager. Once the manager has framed it,
// writes what its window tells the manager (xprop) in the file CVX_FRAME_REPORT names, then asks
// the manager to close it, as its close box or wmctrl -c do, and adds how the wizard ended.
CVX_TEST_CHILD(WizardFrameChild)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    WAssistantPublication wizard;
    wizard.show();
    const QString id = QStringLiteral("0x") + QString::number(wizard.winId(), 16);
    // A loaded machine's window manager may take seconds to frame and map it. Not shown, the
    // window's map state and the manager's list of windows say whether the manager ever took it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard, 30000))
        << cvxTest::execute(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).output.toStdString()
        << cvxTest::execute(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")})
               .output.toStdString();
    QByteArray props;
    // The X programs run while the wizard handles its events, as a program's window does: one that
    // answers none of the manager's pings for seconds is one the manager may take for hung.
    const auto xprop = [&id](QStringList names) {
        names.prepend(id);
        names.prepend(QStringLiteral("-id"));
        return cvxTest::execute(QStringLiteral("xprop"), names, {}, cvxTest::WhileRunning::ServeEvents).output;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            props = xprop({QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("_NET_FRAME_EXTENTS")});
            return props.contains("_NET_FRAME_EXTENTS(CARDINAL) =");
        },
        30000))
        << props.toStdString();

    // The window manager's close request: _NET_CLOSE_WINDOW sent to the root window.
    static const char kClose[] = R"(
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
class Message(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
display = x11.XOpenDisplay(None)
message = Message(type=33, window=int(sys.argv[1], 16), format=32,
                  message_type=x11.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0))
message.data[1] = 2
x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, (1 << 19) | (1 << 20), ctypes.byref(message))
x11.XFlush(display)
)";
    // A busy window manager now and then drops a request, as it may a click on a close box: the
    // request is made again until the wizard goes or the time is up.
    const QDeadlineTimer deadline(30000);
    bool closed = false;
    while (!closed && !deadline.hasExpired()) {
        const cvxTest::ProgramRun sent =
            cvxTest::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kClose), id}, {},
                             cvxTest::WhileRunning::ServeEvents);
        ASSERT_EQ(sent.exitCode, 0) << sent.errors.toStdString();
        closed = !wizard.isVisible() || QTest::qWaitFor([&] { return !wizard.isVisible(); },
                                                        int(std::clamp<qint64>(deadline.remainingTime(), 0, 1000)));
    }
    // Still open, what the manager made of the window says why: whether it offers to close it, and
    // whether it takes it for hung.
    if (!closed)
        props += xprop({QStringLiteral("_NET_WM_ALLOWED_ACTIONS"), QStringLiteral("_NET_WM_STATE"),
                        QStringLiteral("WM_STATE"), QStringLiteral("_NET_WM_NAME")});
    props += closed ? (wizard.Abandon ? "closed as Cancel\n" : "closed, not as Cancel\n") : "still open\n";
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_FRAME_REPORT"), props));
}

// The wizard's frame has a title bar and no close box: its window tells the window manager that
// moving and resizing are all it may do. In the Motif hints every X11 window manager reads, the
// functions must be given (flag 1) and hold neither "all" (1) nor "close" (32). A manager that
// offers to close it all the same gets the wizard's Cancel, not a request that does nothing.
TEST(PublishWizardFrame, HasNoCloseBoxAndAClosingWindowManagerGetsCancel)
{
    cvxTest::XSession session;
    if (const QString why = session.startServer(); !why.isEmpty())
        GTEST_SKIP() << "no X server could be started: " << why.toStdString();
    if (const QString why = session.startWindowManager(); !why.isEmpty())
        FAIL() << why.toStdString();
    const QString report = cvxTest::tempPath(QStringLiteral("frame.txt"));
    cvxTest::setChildVariable("CVX_FRAME_REPORT", report);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    cvxTest::Process child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("WizardFrameChild"));
    const bool ended = child.waitForFinished(110000);
    if (!ended)
        cvxTest::endProcess(child);
    ASSERT_TRUE(ended && child.exitCode() == 0)
        << child.readAllStandardOutput().toStdString() << child.readAllStandardError().toStdString()
        << session.managerState().toStdString();

    const QString props = QString::fromUtf8(cvxTest::readFile(report));
    const auto hints = QRegularExpression(QStringLiteral("_MOTIF_WM_HINTS\\(_MOTIF_WM_HINTS\\) = "
                                                         "0x([0-9a-f]+), 0x([0-9a-f]+)"))
                           .match(props);
    ASSERT_TRUE(hints.hasMatch()) << props.toStdString();
    const uint flags = hints.captured(1).toUInt(nullptr, 16);
    const uint functions = hints.captured(2).toUInt(nullptr, 16);
    EXPECT_TRUE(flags & 1) << "the functions are not given: " << props.toStdString();
    EXPECT_EQ(functions & (1 | 32), 0u) << props.toStdString();
    EXPECT_TRUE(functions & 4) << "it can still be moved: " << props.toStdString();
    EXPECT_TRUE(props.endsWith(QLatin1String("closed as Cancel\n")))
        << props.toStdString() << session.managerState().toStdString();
    // Framed with a title bar, as the manager tells.
    const auto extents =
        QRegularExpression(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = \\d+, \\d+, (\\d+), \\d+")).match(props);
    ASSERT_TRUE(extents.hasMatch()) << props.toStdString();
    EXPECT_GT(extents.captured(1).toInt(), 10);
}
