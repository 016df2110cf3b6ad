#pragma once

#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QDir>
#include <QFile>
#include <QMargins>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace cvxTest {

// The widths of the frame a window manager drew around the window (X id, "0x..."), left, top, right
// and bottom as it publishes them (_NET_FRAME_EXTENTS), on the display named (DISPLAY's when
// empty); none when it tells none.
inline std::optional<QMargins> frameExtents(const QString& id, const QString& display = {})
{
    QStringList arguments{QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")};
    if (!display.isEmpty())
        arguments = QStringList{QStringLiteral("-display"), display} + arguments;
    const auto extents = QRegularExpression(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = "
                                                           "(\\d+), (\\d+), (\\d+), (\\d+)"))
                             .match(QString::fromUtf8(cvxTest::runProgram(QStringLiteral("xprop"), arguments)));
    if (!extents.hasMatch())
        return std::nullopt;
    return QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(), extents.captured(2).toInt(),
                    extents.captured(4).toInt());
}

// Where the window (X id) is on the display named (DISPLAY's when empty), its frame not included,
// and whether it is viewable, as the X server tells it (xwininfo).
struct PlaceOnDisplay
{
    QRect rect;
    bool viewable = false;
};

inline PlaceOnDisplay placeOnDisplay(const QString& id, const QString& display = {})
{
    QStringList arguments{QStringLiteral("-id"), id};
    if (!display.isEmpty())
        arguments = QStringList{QStringLiteral("-display"), display} + arguments;
    const QString info = QString::fromUtf8(cvxTest::runProgram(QStringLiteral("xwininfo"), arguments));
    const auto number = [&info](const char* label) {
        const auto m = QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return {QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")),
            info.contains(QLatin1String("IsViewable"))};
}

// The outer rectangle, frame included, of the window (X id) while it is viewable, as the X server
// and the window manager tell it; null otherwise.
inline QRect frameOnDisplay(const QString& id, const QString& display = {})
{
    const std::optional<QMargins> frame = frameExtents(id, display);
    const PlaceOnDisplay place = placeOnDisplay(id, display);
    if (!place.viewable || !frame)
        return {};
    return place.rect.marginsAdded(*frame);
}

// An X server of the test's own, on a free display, whose windows a real window manager frames.
// The session's programs have a HOME of their own, as on a fresh machine, where nothing but the
// manager itself starts: nothing of the test's folders, or of a user's, reaches them.
class XSession
{
public:
    XSession()
        : m_home(cvxTest::tempRoot() + QStringLiteral("/x-session-XXXXXX"))
    {
        const QString home = m_home.path();
        m_environment.insert(QStringLiteral("HOME"), home);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/.runtime"));
        QDir().mkpath(home + QStringLiteral("/.runtime"));
        QFile::setPermissions(home + QStringLiteral("/.runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~XSession()
    {
        cvxTest::endProcess(m_manager);
        cvxTest::endProcess(m_server);
    }

    // Empty once the server takes connections; otherwise why it could not be started.
    [[nodiscard]] QString startServer()
    {
        // The server chooses a free display and writes its number once it takes connections. Without
        // -noreset it starts over each time its last client leaves, and hangs up on any client that
        // connects meanwhile: the window manager, as it started while xprop looked for it.
        m_server.setProcessEnvironment(m_environment);
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return QStringLiteral("Xvfb could not be started: ") + m_server.errorString();
        m_serverPid = m_server.processId();
        (void)QTest::qWaitFor([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; },
                              30000);
        const QByteArray number = m_server.readLine().trimmed();
        if (number.isEmpty())
            return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        m_display = QLatin1Char(':') + QString::fromLatin1(number);
        m_environment.insert(QStringLiteral("DISPLAY"), m_display);
        return {};
    }

    // Empty once the window manager manages the screen; otherwise what was seen of it. The manager
    // is openbox, fluxbox or icewm; with "none" the windows stay unframed and the keyboard goes
    // only where the clients put it.
    [[nodiscard]] QString startWindowManager(const QString& manager = QStringLiteral("openbox"))
    {
        m_managerName = manager;
        if (manager == QLatin1String("none"))
            return {};
        m_manager.setProcessEnvironment(m_environment);
        // What it says goes to a file, read when a test asks: its pipe is read only while this
        // thread runs events.
        m_managerLog = cvxTest::tempPath(QStringLiteral("%1%2.log").arg(manager, m_display.mid(1)));
        m_manager.setStandardOutputFile(m_managerLog);
        m_manager.setStandardErrorFile(m_managerLog);
        // Each manager alone, never its session script (openbox-session, icewm-session,
        // startfluxbox), which starts what a desktop autostarts, a wallpaper and a tray with it.
        QStringList arguments;
        if (manager == QLatin1String("openbox"))
            arguments << QStringLiteral("--sm-disable");
        if (manager == QLatin1String("fluxbox"))
            arguments << QStringLiteral("-rc") << fluxboxSettings();
        m_manager.start(manager, arguments);
        if (!m_manager.waitForStarted(10000))
            return manager + QStringLiteral(" could not be started: ") + m_manager.errorString();
        m_managerPid = m_manager.processId();
        QByteArray root;
        if (QTest::qWaitFor(
                [&] {
                    if (m_manager.state() != QProcess::Running)
                        return true;
                    root = x(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                    return root.contains("window id");
                },
                30000) &&
            m_manager.state() == QProcess::Running)
            return untilStarted();
        return QStringLiteral("%6 did not take the screen %1 (%2, exit %3); the root said \"%4\"; it said: %5")
            .arg(m_display,
                 m_manager.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("ended"))
            .arg(m_manager.exitCode())
            .arg(QString::fromLocal8Bit(root.trimmed()), QString::fromLocal8Bit(cvxTest::readFile(m_managerLog)),
                 manager);
    }

    [[nodiscard]] const QString& display() const { return m_display; }

    // The HOME of the session's programs, and their process numbers (0 before they started).
    [[nodiscard]] QString home() const { return m_home.path(); }
    [[nodiscard]] qint64 serverPid() const { return m_serverPid; }
    [[nodiscard]] qint64 managerPid() const { return m_managerPid; }

    // Whether the window manager still runs, and what it said: a manager gone acts on no window.
    [[nodiscard]] QString managerState()
    {
        if (m_managerName == QLatin1String("none"))
            return QStringLiteral("no window manager");
        const bool running = m_manager.state() == QProcess::Running;
        return QStringLiteral("%4 %1%2; it said: %3")
            .arg(running ? QStringLiteral("running") : QStringLiteral("ended"),
                 running ? QString() : QStringLiteral(" (exit %1)").arg(m_manager.exitCode()),
                 QString::fromLocal8Bit(cvxTest::readFile(m_managerLog)), m_managerName);
    }

    // The output of an X client run on this display.
    [[nodiscard]] QByteArray x(const QString& program, QStringList arguments) const
    {
        arguments.prepend(m_display);
        arguments.prepend(QStringLiteral("-display"));
        return cvxTest::runProgram(program, arguments);
    }

    // The outer rectangle, frame included, of the viewable top-level window whose title holds the
    // text, as the X server and the window manager tell it; null when there is none.
    [[nodiscard]] QRect frameOf(const QString& title) const
    {
        const QByteArray clients =
            x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        const auto ids = QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(QString::fromLatin1(clients));
        for (auto it = ids; it.hasNext();) {
            const QString id = it.next().captured();
            const QString name = QString::fromUtf8(
                x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")}));
            if (name.contains(title))
                return frameOnDisplay(id, m_display);
        }
        return {};
    }

    // Each window the manager lists, with its title, class and client, and the display's clients,
    // for a message.
    [[nodiscard]] QString describeClients() const
    {
        const QByteArray clients =
            x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        QStringList windows;
        for (auto it = QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(QString::fromLatin1(clients));
             it.hasNext();) {
            const QString id = it.next().captured();
            windows << id + QStringLiteral(" {") +
                           QString::fromUtf8(
                               x(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_NAME"),
                                                           QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_PID")}))
                               .simplified() +
                           QLatin1Char('}');
        }
        return QStringLiteral("listed: %1; xlsclients: %2")
            .arg(windows.isEmpty() ? QStringLiteral("none") : windows.join(QStringLiteral(", ")),
                 QString::fromUtf8(x(QStringLiteral("xlsclients"), {QStringLiteral("-l")})).simplified());
    }

private:
    // fluxbox's first start in an empty HOME copies its settings there and sets the style's
    // wallpaper through fbsetbg; the setter it finds (ImageMagick's display) fails on Xvfb and
    // fbsetbg opens an error box, a window the manager lists beside the test's. Its settings are
    // given whole instead: the style's background unset (no fbsetbg, not even to restore the last
    // one), no root command, and the settings' version current, so that no update script runs.
    [[nodiscard]] QString fluxboxSettings() const
    {
        const QString folder = m_home.path() + QStringLiteral("/.fluxbox");
        QDir().mkpath(folder);
        cvxTest::writeFile(folder + QStringLiteral("/overlay"), "background: unset\n");
        const QString init = folder + QStringLiteral("/init");
        cvxTest::writeFile(init, QStringLiteral("session.configVersion: 13\n"
                                                "session.styleOverlay: %1/overlay\n"
                                                "session.screen0.rootCommand:\n")
                                     .arg(folder)
                                     .toUtf8());
        return init;
    }

    // openbox takes the screen, then starts, then takes the windows already there; that last step
    // reads every event waiting into a queue of its own, which its main loop doesn't look at before
    // it sleeps. A window mapped while openbox starts is left unframed until some other event comes:
    // on a loaded machine, a test's window now and then for good. The test's windows wait until a
    // window of the session's own is framed; meanwhile each look changes a root property, an event
    // that wakes openbox.
    [[nodiscard]] QString untilStarted()
    {
        cvxTest::Process probe;
        probe.setProcessEnvironment(m_environment);
        probe.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("cvx-session-probe"),
                                                 QStringLiteral("the session starts")});
        if (!probe.waitForStarted(10000))
            return QStringLiteral("xmessage could not be started: ") + probe.errorString();
        const auto clients = [this] {
            return x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        };
        QByteArray list;
        const bool framed = QTest::qWaitFor(
            [&] {
                (void)x(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_CVX_SESSION_WAKE"),
                         QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_CVX_SESSION_WAKE"),
                         QStringLiteral("1")});
                list = clients();
                return list.contains("0x") || probe.state() != QProcess::Running ||
                       m_manager.state() != QProcess::Running;
            },
            30000);
        const bool probeRan = probe.state() == QProcess::Running;
        cvxTest::endProcess(probe);
        if (!framed || !probeRan || !list.contains("0x"))
            return m_managerName +
                   QStringLiteral(" framed no window in 30 s (xmessage %1); the root said \"%2\"; %3; %4")
                       .arg(probeRan ? QStringLiteral("running") : QString::fromLocal8Bit(probe.readAllStandardError()),
                            QString::fromLocal8Bit(list.trimmed()), describeClients(), managerState());
        // Gone from the manager's list, which the tests read for their own windows.
        if (!QTest::qWaitFor([&] { return !(list = clients()).contains("0x"); }, 30000))
            return m_managerName + QStringLiteral(" still lists a window after the session's went: ") +
                   describeClients();
        return {};
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    qint64 m_serverPid = 0;
    qint64 m_managerPid = 0;
    cvxTest::Process m_server;
    cvxTest::Process m_manager;
    QString m_managerLog;
    QString m_managerName;
    QString m_display;
};

} // namespace cvxTest
