#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

#include <functional>

namespace cvxTest {

// A program a test starts (a server, a window manager, a child of the test itself, a tool): it
// ends with the test process, however that ends, a kill -9 or a CTest timeout too. Each starts as
// the leader of a process group of its own and tells a keeper process of the test its number
// before it runs; when the test process is gone, the keeper ends every such group still led by
// the program it started (SIGTERM, then SIGKILL 3 s later). The keeper holds nothing of the test's
// but the end of a pipe, so a killed test leaves no program behind to hold its display or port; and
// it is no process below the test's, so that CTest's kill of a test and all below it leaves it.
class Process : public QProcess
{
public:
    explicit Process(QObject* parent = nullptr);
    // Ends the program's group with it, while the program still leads it: what the program started
    // (flock's command, a shell's child) would outlive it, and no keeper ends a group whose leader
    // has gone.
    ~Process() override;

    // A step of the caller's in the child before the program runs, beside the keeper's
    // (async-signal-safe, as QProcess::setChildProcessModifier asks).
    void setChildProcessModifier(const std::function<void()>& step);
};

// The running test's folder, which the keeper removes once the test process is gone without having
// removed it (a CTest timeout kills it), after the programs it started: the same folder only, as
// its device and inode tell. Then that the test removed it itself.
void removeWithTheTest(const QString& folder);
void folderRemovedByTheTest();

// Starts the keeper of this test process, once: the test main does before the first test, so that
// a test that counts its descriptors counts the keeper's too.
void startProcessKeeper();

// The keeper's process number (not a child of the test's, so that a kill of the test's processes
// leaves it); 0 without a keeper.
qint64 processKeeperId();

} // namespace cvxTest
