#pragma once

#include "cvxKeyboardChild.h"
#include "cvxMainWindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/types.h>
#include <thread>

// The parts of the tests that run the main window in a child process under a real X server and
// window manager.
namespace cvxWindowManagerChild {

// The window manager held still, as a busy one is: what the windows do meanwhile, it hears of all
// at once as it goes on. It goes on at release, when the value goes, or at the latest when the
// deadline has passed, from a thread of its own: an event loop that waits on the X server can't
// release it.
class HeldWindowManager
{
public:
    explicit HeldWindowManager(std::chrono::milliseconds deadline = std::chrono::seconds(20))
    {
        const QString root = QString::fromLatin1(rootProperty("_OPENBOX_PID"));
        const qsizetype at = root.indexOf(QLatin1String("= "));
        const pid_t pid = at < 0 ? 0 : pid_t(root.mid(at + 2).trimmed().toInt());
        if (pid <= 0)
            return;
        // Stopped while it grabs the server (as it does to take on a window), it would stop every X
        // client with it, this one too: let it go on and stop it again.
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (::kill(pid, SIGSTOP) != 0 || !waitForState(pid, true))
                break;
            if (!rootProperty("_OPENBOX_PID", 3000).isEmpty()) {
                m_pid = pid;
                break;
            }
            ::kill(pid, SIGCONT);
            (void)waitForState(pid, false);
            // Once the server answers again, the grab is over.
            (void)rootProperty("_OPENBOX_PID");
        }
        if (!m_pid) {
            ::kill(pid, SIGCONT);
            return;
        }
        m_deadline = std::thread([this, deadline] {
            std::unique_lock lock(m_mutex);
            if (!m_released.wait_for(lock, deadline, [this] { return m_pid == 0; })) {
                m_expired = true;
                ::kill(m_pid, SIGCONT);
            }
        });
    }
    ~HeldWindowManager() { release(); }
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;

    [[nodiscard]] bool held() const { return m_deadline.joinable() && !m_expired; }
    // True once the deadline let it go before release.
    [[nodiscard]] bool expired() const { return m_expired; }

    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_pid > 0)
                ::kill(m_pid, SIGCONT);
            m_pid = 0;
        }
        m_released.notify_all();
        if (m_deadline.joinable())
            m_deadline.join();
    }

private:
    // Stopped (or running again) once the system says so, not when asked. No events are handled
    // meanwhile: handling them may wait on the X server.
    static bool waitForState(pid_t pid, bool stopped)
    {
        QElapsedTimer clock;
        clock.start();
        while (!clock.hasExpired(10000)) {
            QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
            const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            // "pid (name) state ...": the state follows the name's closing parenthesis.
            if (stat.mid(stat.lastIndexOf(')') + 1).trimmed().startsWith('T') == stopped)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    pid_t m_pid = 0;
    std::atomic<bool> m_expired = false;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread m_deadline;
};

// The main window over a profile "Films" whose new database the statements fill, in English,
// shown and active; its database is the open one until the end.
struct MainWindow
{
    cvxDatabase db;
    cvxTest::FakeAppServices app;
    Window1* window = nullptr;

    void show(const QString& films)
    {
        ASSERT_NO_FATAL_FAILURE(cvxWindow1Parts::startSettings());
        const QString file = cvxDatabaseTest::newFilmDatabase();
        cvxSettingsTable profile;
        profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        profile.insert(QStringLiteral("database/filename"), file);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        cvxTest::sqliteShell(file, films);
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        Commun::currentDB = &db;
        window = Window1::instance();
        window->InitialiseLBListe();
        forwardToMainWindow(app, window);
        window->show();
        // With no window manager, a window has the keyboard once it asks, as a program started
        // from a terminal does; it asks again until the display has mapped it.
        const bool none = qEnvironmentVariable("CVX_WINDOW_MANAGER") == QLatin1String("none");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (none && !window->isActiveWindow())
                    window->activateWindow();
                return window->isActiveWindow();
            },
            20000));
    }
    ~MainWindow()
    {
        delete window;
        Commun::currentDB = nullptr;
    }
};

} // namespace cvxWindowManagerChild
