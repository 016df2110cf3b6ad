#pragma once

#include <QString>
#include <QStringList>

// The operating system's log. The program writes its own short error lines here (failures to
// write its files, initialisation failures); diagnostics go to logging categories instead.
namespace cvxSystemLog {

void error(const QString& line);
void debug(const QString& line);

// Records the lines written while it lives, and keeps them out of syslog: for tests.
class Capture
{
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    [[nodiscard]] QStringList errors() const;
    [[nodiscard]] QStringList debugLines() const;
};

} // namespace cvxSystemLog
