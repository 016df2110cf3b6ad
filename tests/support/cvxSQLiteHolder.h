#pragma once

#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include <QProcess>
#include <QString>

namespace cvxTest {

// Another program that holds a SQLite file in a write of its own: a sqlite3 shell of the test
// inside BEGIN EXCLUSIVE, until Release or its end. Neither reads nor writes get through meanwhile.
// A reader holds it inside a read instead: reads get through, and writes until their commit.
class SQLiteHolder
{
public:
    enum class Lock
    {
        Write,
        Read,
    };
    SQLiteHolder() = default;
    ~SQLiteHolder() { Release(); }
    SQLiteHolder(const SQLiteHolder&) = delete;
    SQLiteHolder& operator=(const SQLiteHolder&) = delete;

    // False when the shell did not start or did not get the lock.
    [[nodiscard]] bool Hold(const QString& file, Lock how = Lock::Write)
    {
        m_shell.start(QStringLiteral("sqlite3"), {file});
        if (!m_shell.waitForStarted())
            return false;
        // Bailing out at an error, the shell never says it holds a file that it could not take.
        m_shell.write(how == Lock::Write ? ".bail on\nBEGIN EXCLUSIVE; SELECT 'held';\n"
                                         : ".bail on\nBEGIN; SELECT count(*) || 'held' FROM sqlite_master;\n");
        QByteArray said;
        return waitFor([&] {
                   said += m_shell.readAllStandardOutput();
                   return said.contains("held") || m_shell.state() == QProcess::NotRunning;
               }) &&
               said.contains("held");
    }

    // Ends the shell's transaction and the shell; waits until it is gone.
    void Release()
    {
        if (m_shell.state() == QProcess::NotRunning)
            return;
        m_shell.write("ROLLBACK;\n.quit\n");
        m_shell.closeWriteChannel();
        if (!m_shell.waitForFinished(20000))
            endProcess(m_shell);
    }

private:
    cvxTest::Process m_shell;
};

} // namespace cvxTest
