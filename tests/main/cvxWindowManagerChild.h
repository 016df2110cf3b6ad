#pragma once

#include "cvxChildProcess.h"
#include "cvxMainWindowFixture.h"
#include "cvxXSession.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

// The parts of the tests that run the main window in a child process under a real X server and
// window manager.
namespace cvxWindowManagerChild {

// The window that has the keyboard as the window manager tells it: _NET_ACTIVE_WINDOW of the root.
inline WId activeOnScreen()
{
    const QString root = QString::fromLatin1(
        cvxTest::runProgram(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}));
    const qsizetype at = root.indexOf(QLatin1String("0x"));
    return at < 0 ? 0 : WId(root.mid(at).section(u',', 0, 0).trimmed().toULongLong(nullptr, 16));
}

// The window manager held still, as a busy one is: what the windows do meanwhile, it hears of all
// at once as it goes on. It goes on at release, or when the value goes.
class HeldWindowManager
{
public:
    HeldWindowManager()
    {
        const QString root = QString::fromLatin1(
            cvxTest::runProgram(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_OPENBOX_PID")}));
        const qsizetype at = root.indexOf(QLatin1String("= "));
        const pid_t pid = at < 0 ? 0 : pid_t(root.mid(at + 2).trimmed().toInt());
        if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
            return;
        m_pid = pid;
        // Stopped once the system says so, not when asked.
        m_stopped = QTest::qWaitFor(
            [pid] {
                QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
                const QByteArray stat = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                // "pid (name) state ...": the state follows the name's closing parenthesis.
                return stat.mid(stat.lastIndexOf(')') + 1).trimmed().startsWith('T');
            },
            10000);
    }
    ~HeldWindowManager() { release(); }
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;

    [[nodiscard]] bool held() const { return m_stopped; }
    void release()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
        m_stopped = false;
    }

private:
    pid_t m_pid = 0;
    bool m_stopped = false;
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
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        MPrefsListe::PrefsListeInit();
        ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
        const QString file = cvxDatabaseTest::newFilmDatabase();
        cvxSettingsTable profile;
        profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
        profile.insert(QStringLiteral("database/filename"), file);
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
        cvxTest::sqlite3(file, films);
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, file), cvxDatabase::DBOk);
        Commun::currentDB = &db;
        window = Window1::instance();
        window->InitialiseLBListe();
        forwardToMainWindow(app, window);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, 20000));
    }
    ~MainWindow()
    {
        delete window;
        Commun::currentDB = nullptr;
    }
};

// Runs the child case of this test program under an X server of its own and a window manager;
// skips the test when no X server can start.
inline void runUnderWindowManager(const char* child)
{
    cvxTest::XSession session;
    if (const QString why = session.startServer(); !why.isEmpty())
        GTEST_SKIP() << "no X server could be started: " << why.toStdString();
    if (const QString why = session.startWindowManager(); !why.isEmpty())
        FAIL() << why.toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments(child));
    const bool ended = process.waitForFinished(100000);
    if (!ended)
        cvxTest::endProcess(process);
    EXPECT_TRUE(ended && process.exitCode() == 0)
        << process.readAllStandardOutput().toStdString() << process.readAllStandardError().toStdString();
}

} // namespace cvxWindowManagerChild
