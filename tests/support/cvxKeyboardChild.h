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
#include <signal.h>
#include <sys/types.h>

#include <cstdio>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
    int cores = 0;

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
            ++times.cores;
            for (int i = 1; i < fields.size() && i <= 8; ++i)
                times.total += fields.at(i).toULongLong();
            times.idle += fields.at(4).toULongLong() + fields.at(5).toULongLong();
        }
        return times;
    }
};

// A load of the test's own beside the child, so that it meets a busy machine even when it runs alone:
// busy loops, bounded in time should the test end without its clean-up. On cores other work keeps
// busy already (the suite on a small machine) they would only lengthen the run: started for good
// at a moment of room, three cases of a cold run's tests on two cores kept theirs busy 32 CPU
// seconds between them. So they run only while the cores this process may use have room beside
// that work: every quarter of a second, stopped loops go on where the other work left a quarter of
// the cores or more, and running ones stop where that work took more than half of what they could
// have had.
class BusyLoad
{
public:
    explicit BusyLoad(int loops)
    {
        for (int i = 0; i < loops; ++i) {
            auto& loop = m_loops.emplace_back(std::make_unique<cvxTest::Process>());
            // timeout leads a process group of its own, its loop in it: the group stops and goes on.
            loop->start(QStringLiteral("timeout"), {QStringLiteral("300"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                    QStringLiteral("while :; do :; done")});
            if (loop->waitForStarted(10000))
                m_groups.push_back(pid_t(loop->processId()));
        }
        if (!m_groups.empty())
            m_governor = std::thread([this] { govern(); });
    }
    ~BusyLoad()
    {
        if (m_governor.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_done = true;
            }
            m_wake.notify_all();
            m_governor.join();
        }
        // A stopped group takes no termination until it goes on.
        for (const pid_t group : m_groups)
            ::kill(-group, SIGCONT);
        for (auto& loop : m_loops)
            cvxTest::endProcess(*loop);
        fprintf(stderr, "own load: %zu busy loops, running %d of %d quarter seconds\n", m_groups.size(), m_running,
                m_quarters);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

private:
    // The CPU time of the loops so far, in clock ticks as /proc/stat counts them.
    [[nodiscard]] quint64 loopTicks() const
    {
        quint64 ticks = 0;
        for (const pid_t group : m_groups) {
            QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(group));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& child : children.readAll().simplified().split(' ')) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
                if (!stat.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray line = stat.readAll();
                // After the command's name, in parentheses: utime and stime are the 12th and 13th.
                const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
                ticks += fields.value(11).toULongLong() + fields.value(12).toULongLong();
            }
        }
        return ticks;
    }

    void govern()
    {
        CoreTimes before = CoreTimes::now();
        quint64 loopsBefore = loopTicks();
        bool running = true;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_done; })) {
            const CoreTimes after = CoreTimes::now();
            const quint64 loopsAfter = loopTicks();
            const quint64 total = after.total - before.total;
            const quint64 busy = total - std::min(total, after.idle - before.idle);
            const quint64 loops = loopsAfter - loopsBefore;
            const quint64 others = busy - std::min(busy, loops);
            const quint64 possible =
                after.cores > 0 ? std::min(total, quint64(m_groups.size()) * (total / quint64(after.cores))) : 0;
            before = after;
            loopsBefore = loopsAfter;
            const bool room = total == 0 || (running ? loops * 2 >= possible : others * 4 < total * 3);
            if (room != running) {
                running = room;
                for (const pid_t group : m_groups)
                    ::kill(-group, room ? SIGCONT : SIGSTOP);
            }
            ++m_quarters;
            m_running += running ? 1 : 0;
        }
    }

    std::vector<std::unique_ptr<QProcess>> m_loops;
    std::vector<pid_t> m_groups;
    std::thread m_governor;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    int m_quarters = 0;
    int m_running = 0;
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
    const BusyLoad load(2);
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
