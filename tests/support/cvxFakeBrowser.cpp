#include "cvxFakeBrowser.h"

#include "cvxTestEnvironment.h"
#include "cvxWaitFor.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace cvxTest {

namespace {

// Whether a process runs the script now. A browser is started detached, after its exec, so one that
// has not noted its address yet is still listed here.
bool running(const QString& script)
{
    const QByteArray needle = QFile::encodeName(script);
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid.toLongLong() <= 0)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

FakeBrowser::FakeBrowser()
    : m_script(tempPath(QStringLiteral("fake-browser/browser.sh")))
    , m_log(tempPath(QStringLiteral("fake-browser/opened.txt")))
    , m_saved(qgetenv("BROWSER"))
    , m_hadBrowser(qEnvironmentVariableIsSet("BROWSER"))
{
    (void)writeFile(m_script, QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(m_log).toUtf8());
    EXPECT_TRUE(QFile::setPermissions(m_script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("BROWSER", QFile::encodeName(m_script));
}

FakeBrowser::~FakeBrowser()
{
    if (m_hadBrowser)
        qputenv("BROWSER", m_saved);
    else
        qunsetenv("BROWSER");
}

QStringList FakeBrowser::opened(qsizetype expected) const
{
    const bool settled = waitFor([&] { return readFile(m_log).count('\n') >= expected && !running(m_script); });
    EXPECT_TRUE(settled) << "the browser was not given " << expected << " addresses";
    return QString::fromUtf8(readFile(m_log)).split(u'\n', Qt::SkipEmptyParts);
}

void FakeBrowser::forget() const
{
    QFile::remove(m_log);
}

} // namespace cvxTest
