#pragma once

#include "cvxChildProcess.h"
#include "cvxDialogAnswer.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxXSession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <sched.h>

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

// The tests that run a child of the test program under an X server of its own and a window
// manager (or none), and read where the keyboard is.
namespace cvxWindowManagerChild {

// The output of xprop on the root window, or empty when it has not answered within the bound: an
// X server that a stopped window manager holds grabbed answers no one.
inline QByteArray rootProperty(const char* name, int boundMs = 10000)
{
    cvxTest::Process xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QLatin1String(name)});
    if (!xprop.waitForFinished(boundMs)) {
        xprop.kill();
        xprop.waitForFinished(5000);
        return {};
    }
    return xprop.readAllStandardOutput();
}

// The window that has the keyboard as the X server tells it (the focus window itself), 0 for none
// or the root.
inline WId keyboardOnDisplay()
{
    cvxTest::Process xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    if (!xdotool.waitForFinished(10000)) {
        xdotool.kill();
        xdotool.waitForFinished(5000);
        return 0;
    }
    return WId(xdotool.readAllStandardOutput().trimmed().toULongLong());
}

// The window that has the keyboard as the window manager tells it (_NET_ACTIVE_WINDOW of the
// root), or with no window manager as the X server does.
inline WId activeOnScreen()
{
    const QString root = QString::fromLatin1(rootProperty("_NET_ACTIVE_WINDOW"));
    if (!root.contains(QLatin1String("window id")))
        return qEnvironmentVariable("CVX_WINDOW_MANAGER") == QLatin1String("none") ? keyboardOnDisplay() : 0;
    const qsizetype at = root.indexOf(QLatin1String("0x"));
    return at < 0 ? 0 : WId(root.mid(at).section(u',', 0, 0).trimmed().toULongLong(nullptr, 16));
}

// Where the keyboard is, in Qt and on the display, for a test's message.
inline std::string keyboardAt()
{
    return QStringLiteral("Qt: active %1, focus window %2, focus widget %3, modal %4; display: active 0x%5, focus 0x%6")
        .arg(cvxTest::describe(QApplication::activeWindow()), cvxTest::describe(QGuiApplication::focusWindow()),
             cvxTest::describe(QApplication::focusWidget()), cvxTest::describe(QApplication::activeModalWidget()))
        .arg(activeOnScreen(), 0, 16)
        .arg(keyboardOnDisplay(), 0, 16)
        .toStdString();
}

// True once the window has the keyboard in Qt (active, the focus window) and on the display (the
// window manager's active window and the X server's focus).
inline bool hasTheKeyboard(const QWidget* window)
{
    return QApplication::activeWindow() == window && QGuiApplication::focusWindow() == window->windowHandle() &&
           activeOnScreen() == window->winId() && keyboardOnDisplay() == window->winId();
}

// The window managers the keyboard's tests run under, and none.
inline const char* const kWindowManagers[] = {"openbox", "fluxbox", "icewm", "none"};

// The rows of a suite whose parameter is the window manager, one for each, named after it.
#define CVX_UNDER_EACH_WINDOW_MANAGER(suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(WindowManagers, suite, ::testing::ValuesIn(cvxWindowManagerChild::kWindowManagers),       \
                             [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); })

// The idle and total time of the cores this process may run on, from /proc/stat.
struct CoreTimes
{
    quint64 idle = 0;
    quint64 total = 0;

    static CoreTimes now()
    {
        CoreTimes times;
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return times;
        QFile stat(QStringLiteral("/proc/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return times;
        // Read whole: /proc's files tell a size of 0, so atEnd() holds from the start.
        const QList<QByteArray> lines = stat.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            bool isCore = false;
            const int core = fields.value(0).startsWith("cpu") ? fields.value(0).mid(3).toInt(&isCore) : -1;
            if (!isCore || fields.size() < 6 || core >= CPU_SETSIZE || !CPU_ISSET(core, &allowed))
                continue;
            for (int i = 1; i < fields.size() && i <= 8; ++i)
                times.total += fields.at(i).toULongLong();
            times.idle += fields.at(4).toULongLong() + fields.at(5).toULongLong();
        }
        return times;
    }
    // How many of its own busy loops a test starts beside its child: none where the cores were
    // nearly all busy from `before` to now, the machine being loaded already.
    static int loopsSince(const CoreTimes& before)
    {
        const CoreTimes after = now();
        const quint64 total = after.total - before.total;
        const quint64 idle = after.idle - before.idle;
        const int loops = total > 0 && idle * 4 < total ? 0 : 2;
        fprintf(stderr, "own load: %d busy loops (the cores idle %llu of %llu ticks as the session started)\n", loops,
                static_cast<unsigned long long>(idle), static_cast<unsigned long long>(total));
        return loops;
    }
};

// A load of the test's own beside the child, so that it meets a busy machine even when it runs alone:
// busy loops, bounded in time should the test end without its clean-up. On cores already busy (the
// suite on a small machine) they would only lengthen the run, so none is started there.
class BusyLoad
{
public:
    explicit BusyLoad(int loops)
    {
        for (int i = 0; i < loops; ++i) {
            auto& loop = m_loops.emplace_back(std::make_unique<cvxTest::Process>());
            loop->start(QStringLiteral("timeout"), {QStringLiteral("300"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                    QStringLiteral("while :; do :; done")});
        }
    }
    ~BusyLoad()
    {
        for (auto& loop : m_loops)
            cvxTest::endProcess(*loop);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_loops;
};

// Runs the child case of this test program under an X server of its own and the window manager
// (openbox, fluxbox, icewm or none), beside a load of its own; skips the test when no X server can
// start. The child finds the manager's name in CVX_WINDOW_MANAGER.
inline void runUnderWindowManager(const char* child, const QString& manager = QStringLiteral("openbox"))
{
    if (manager != QLatin1String("none") && QStandardPaths::findExecutable(manager).isEmpty())
        FAIL() << manager.toStdString() << " is needed (scripts/install-deps.sh)";
    // Where the keyboard is on the display, and the keys and clicks a user gives, come from it.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        FAIL() << "xdotool is needed (scripts/install-deps.sh)";
    const CoreTimes beforeSession = CoreTimes::now();
    cvxTest::XSession session;
    if (const QString why = session.startServer(); !why.isEmpty())
        GTEST_SKIP() << "no X server could be started: " << why.toStdString();
    if (const QString why = session.startWindowManager(manager); !why.isEmpty())
        FAIL() << why.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("CVX_WINDOW_MANAGER"), manager);
    // The keyboard watch says what it does with each hand-over: a failure shows where a key went.
    const QString rules = env.value(QStringLiteral("QT_LOGGING_RULES"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               (rules.isEmpty() ? QString() : rules + u';') + QStringLiteral("cvx.platform.keyboard.debug=true"));
    const BusyLoad load(CoreTimes::loopsSince(beforeSession));
    cvxTest::Process process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments(child));
    const bool ended = process.waitForFinished(100000);
    if (!ended)
        cvxTest::endProcess(process);
    EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << (process.exitStatus() == QProcess::CrashExit ? "the child crashed; " : "") << "exit code "
        << process.exitCode() << "; " << process.readAllStandardOutput().toStdString()
        << process.readAllStandardError().toStdString();
}

} // namespace cvxWindowManagerChild
