#include "cvxApplication.h"

#include "Window1.h"
#include "cvxVersion.h"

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

cvxApplication::cvxApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Cinovaxel"));
    setOrganizationName(QStringLiteral("Cinovaxel"));
    setApplicationVersion(QString::fromLatin1(cvxVersion::kShortVersion));
}

void cvxApplication::prepare()
{
    // The detail view's web engine shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

cvxApplication::~cvxApplication()
{
    delete m_mainWindow;
}

cvxApplication* cvxApplication::instance()
{
    return qobject_cast<cvxApplication*>(QCoreApplication::instance());
}

bool cvxApplication::start()
{
    watchTerminationSignals();
    m_mainWindow = Window1::instance();
    m_mainWindow->show();
    return true;
}

// A terminal's Ctrl+C or a session's SIGTERM ends the program through the event loop, so that
// windows close and files are written as on a normal quit.
void cvxApplication::watchTerminationSignals()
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
