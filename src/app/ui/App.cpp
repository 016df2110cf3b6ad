#include "App.h"

#include "cvxVersion.h"

#include <QMainWindow>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalFds[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &c, 1);
}

} // namespace

App::App(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Cinovaxel"));
    setOrganizationName(QStringLiteral("Cinovaxel"));
    setApplicationVersion(QString::fromLatin1(cvxVersion::kShortVersion));
}

App::~App()
{
    delete m_mainWindow;
}

App* App::instance()
{
    return qobject_cast<App*>(QCoreApplication::instance());
}

bool App::start()
{
    watchTerminationSignals();
    m_mainWindow = new QMainWindow;
    m_mainWindow->setWindowTitle(QStringLiteral("Cinovaxel ") + applicationVersion());
    m_mainWindow->resize(1024, 700);
    m_mainWindow->show();
    return true;
}

// A terminal's Ctrl+C or a session's SIGTERM ends the program through the event loop, so that
// windows close and files are written as on a normal quit.
void App::watchTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &c, 1);
        closeAllWindows();
        quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}
