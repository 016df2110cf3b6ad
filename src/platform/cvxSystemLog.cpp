/*
 * Sends lines to syslog, or into lists shared by the whole process while at least one Capture
 * lives.
 */
#include "cvxSystemLog.h"

#include <QMutex>
#include <QMutexLocker>

#include <syslog.h>

namespace cvxSystemLog {
namespace {

struct Captured
{
    QMutex mutex;
    int depth = 0;
    QStringList errors;
    QStringList debugLines;
};

Captured& captured()
{
    static Captured c;
    return c;
}

void write(int priority, const QString& line)
{
    auto& c = captured();
    {
        QMutexLocker lock(&c.mutex);
        if (c.depth > 0) {
            (priority == LOG_ERR ? c.errors : c.debugLines).append(line);
            return;
        }
    }
    // Runs once, at the first line that isn't captured, even when several threads log together.
    static const bool opened = [] {
        openlog("cinovaxel", LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    // Passed as an argument, so a percent sign in the line isn't read as a format.
    syslog(priority, "%s", line.toUtf8().constData());
}

} // namespace

void error(const QString& line)
{
    write(LOG_ERR, line);
}
void debug(const QString& line)
{
    write(LOG_DEBUG, line);
}

Capture::Capture()
{
    auto& c = captured();
    QMutexLocker lock(&c.mutex);
    // Only the outermost capture empties the lists: a nested one adds to them and also sees the
    // lines recorded before it.
    if (c.depth++ == 0) {
        c.errors.clear();
        c.debugLines.clear();
    }
}

Capture::~Capture()
{
    auto& c = captured();
    QMutexLocker lock(&c.mutex);
    --c.depth;
}

QStringList Capture::errors() const
{
    auto& c = captured();
    QMutexLocker lock(&c.mutex);
    return c.errors;
}

QStringList Capture::debugLines() const
{
    auto& c = captured();
    QMutexLocker lock(&c.mutex);
    return c.debugLines;
}

} // namespace cvxSystemLog
