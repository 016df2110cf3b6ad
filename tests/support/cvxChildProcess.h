#pragma once

#include "cvxTestEnvironment.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

// A body that runs only in a child process of a test (a run that the test kills, or one on another
// display). It is no test case of its own: the test starts this executable with childArguments(),
// and the test main runs the body instead of the tests, in fresh data folders. The child exits
// with 1 when the body reported a failure.
namespace cvxTest {

bool registerChild(const char* name, void (*body)());
[[nodiscard]] QStringList childArguments(const char* name);
// The arguments that run the child under strace, quiet and following its threads, with one fault
// injected into the calls named by call ("rename", "flock"): injection is what strace's inject=
// takes after the call ("signal=KILL:when=1", "error=ENOLCK"). Given files, only the calls on them
// are traced and counted (strace's -P): the page writes of a database file, not of its journal.
[[nodiscard]] QStringList stracedChild(const QString& call, const QString& injection, const char* name,
                                       const QStringList& files = {});
// Runs the child killed right before its point-th call of calls ("fdatasync", "rename,renameat"),
// in one of its threads, each call counted apart: strace's -f -e inject=<calls>:signal=KILL:when=
// <point>, with the kernel's seccomp filter where it can (cvx_call_kill). Given files, only the
// calls on a descriptor of one of them count. exitCode -1: it was killed.
[[nodiscard]] ProgramRun runKilledAtCall(const QString& calls, int point, const char* name,
                                         const QStringList& files = {});
// Runs the child again and again, killed right before each of its renames in turn
// (rename, renameat and renameat2 alike), until leftBehind answers true after a run. False when
// the child ran to its end past every rename without that.
[[nodiscard]] bool killedBeforeARename(const char* name, const std::function<bool()>& leftBehind);
// The files of folder, hidden ones too, that before does not name: what a killed child left there.
[[nodiscard]] QStringList filesAddedTo(const QString& folder, const QStringList& before);

// Runs the child in a process where no thread can start: strace fails every clone3 call with
// EAGAIN, which glibc's pthread_create hands back as it is (fork still works, by clone). The
// program run's exitCode is -1 when it did not end in time.
[[nodiscard]] ProgramRun runChildWithoutThreads(const char* name);

// In such a child: whether a thread can start there, to tell that the limit holds.
[[nodiscard]] bool threadCanStart();

// The address space this process has mapped now, in bytes: what a cap on it leaves room beside.
[[nodiscard]] qint64 mappedBytes();

// A number of kB from a line of /proc/self/status ("VmHWM:", "VmRSS:"), in MB; -1 for none.
[[nodiscard]] double statusMb(const char* key);
// Sets the kernel's count of this process's peak of resident memory (VmHWM) back to what it holds
// now. False when /proc refused.
[[nodiscard]] bool resetPeakMemory();
// The threads of this process, as /proc lists them.
[[nodiscard]] qsizetype threadsNow();
// What a line "name=value" of a child's output tells; -1 for none.
[[nodiscard]] double toldValue(const QByteArray& output, const char* name);

// Runs the child with a filesystem of its own of that many bytes mounted on the (empty) folder: a
// tmpfs in a mount namespace of the child's, gone with it. Writes there end as on a full disk.
[[nodiscard]] ProgramRun runChildOnSmallDisk(const char* name, const QString& folder, qint64 bytes);
// The same with the disk's top folder closed to the child's writes, as on a data disk that root
// mounted: setup (shell commands, the folder in "$DISK") runs first as the disk's owner, then the top
// is made 0555 and the child runs without the powers that would pass over that (setpriv).
[[nodiscard]] ProgramRun runChildOnClosedDisk(const char* name, const QString& folder, qint64 bytes,
                                              const QString& setup = {});

// Runs the child as CTest runs a test of that time bound, which the child outlives: CTest kills it,
// and each process below it, at the bound, as it ends a test of the suite. The child finds in
// CVX_TOLD_IN the path of a file to tell the test what it started, a line each.
struct PastItsTimeBound
{
    QByteArray output; // CTest's, or why it could not run
    QByteArrayList told;
};
[[nodiscard]] PastItsTimeBound runChildPastItsTimeBound(const char* name, int seconds);

// How one child of runChildren ended.
struct ChildEnd
{
    bool ended = false;  // false: still running at the deadline, and killed
    bool normal = false; // ended by itself, exit code 0
    QByteArray output;
    QByteArray errors; // with how it ended, when not normally: a signal, an exit code, the deadline
};

// Runs the child once for each set of variables, beside the test's own (a variable set to a null
// text is unset), four at a time; a child not ended deadlineMs after it is waited for is killed. The
// ends, in the order of the sets. A case that runs more than one names itself in CHILDREN_AT_ONCE
// of its folder's tests (cmake/CvxOptions.cmake), so that CTest counts its processors.
[[nodiscard]] std::vector<ChildEnd> runChildren(const char* name, const std::vector<QHash<QString, QString>>& variables,
                                                int deadlineMs = 60000);

// One child's run under a cap on its address space: the room it has to spare past what it holds
// when capped, with the allocator's arenas as the system sets them or with one.
struct CappedRun
{
    int spareMb = 0;
    bool oneArena = false;
};

// Each room to spare, with one arena and with the system's.
[[nodiscard]] std::vector<CappedRun> cappedRuns(std::initializer_list<int> spareMb);
// The variables that give the child its run (CVX_SPARE_MB, MALLOC_ARENA_MAX).
[[nodiscard]] QHash<QString, QString> cappedVariables(const CappedRun& run);
// The run as a trace names it: "16 MB to spare and one arena".
[[nodiscard]] QString describe(const CappedRun& run);
// In such a child: caps its address space at what it holds now and CVX_SPARE_MB more, or lifts the
// cap again. False when the limit could not be set.
[[nodiscard]] bool capAddressSpace();
[[nodiscard]] bool liftAddressSpaceCap();

// A memory cgroup of v1 made under this process's own, with that limit, for children to run in: a
// child whose CVX_MEMORY_GROUP names its folder joins it before its body (runChildIfAsked). The
// kernel kills a process past the limit. Removed, once its children have ended, when it goes. Not
// made where the machine has no v1 memory hierarchy at /sys/fs/cgroup/memory or refuses a group
// there: why() says so.
class MemoryGroup
{
public:
    explicit MemoryGroup(qint64 limitBytes);
    ~MemoryGroup();
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

    [[nodiscard]] bool made() const { return m_why.isEmpty(); }
    [[nodiscard]] QString why() const { return m_why; }
    [[nodiscard]] QString folder() const { return m_folder; }

private:
    QString m_folder;
    QString m_why;
};

// Runs the child, with those variables beside the test's own, in a mount namespace of its own where
// the cgroup2 hierarchy's mount (/sys/fs/cgroup, or /sys/fs/cgroup/unified beside v1's) is a tmpfs
// whose folder of the child's group holds memory.max and memory.current as given: a limit of v2
// for the child to read where the machine's v2 hierarchy has no memory controller, which the kernel
// doesn't hold it to. exitCode -2 where no cgroup2 hierarchy is mounted, or where the test may make
// no mount namespace for it (a user who is not root, on a system that refuses them user namespaces).
[[nodiscard]] ProgramRun runChildUnderV2MemoryFiles(const char* name, qint64 max, qint64 current,
                                                    const QHash<QString, QString>& variables = {});

// Sets an environment variable (named by a literal), for the children the test starts, to value (a
// path, in the encoding of file names); it is unset again when the running test ends.
void setChildVariable(const char* name, const QString& value);

// For the test main: runs the child named on the command line, and answers its exit code; -1
// when the command line names none.
int runChildIfAsked(int argc, char** argv);

} // namespace cvxTest

#define CVX_TEST_CHILD(name)                                                                                           \
    static void name##Body();                                                                                          \
    [[maybe_unused]] static const bool name##Registered = cvxTest::registerChild(#name, &name##Body);                  \
    static void name##Body()
