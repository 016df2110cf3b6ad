/*
 * Runs a body of this test program in a child process by starting the same executable again with a
 * switch that names it. The parent side builds the command line, alone or behind strace, the call
 * killer, unshare or ctest, so that the child meets a kill, a full disk or a limit.
 * runChildIfAsked is the child side: it looks the name up among the registered bodies and turns
 * the gtest result into an exit code, so bodies must be registered before it is called. The other
 * helpers measure or cap this process's own memory and threads.
 */
#include "cvxChildProcess.h"
#include "cvxTestProcess.h"

#include "cvxTestEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace cvxTest {

void startFreshFolders();
void endFreshFolders();

namespace {

// childArguments writes this prefix and runChildIfAsked matches it; the name follows the equals
// sign directly.
constexpr char kSwitch[] = "--cvx-child=";

QHash<QByteArray, void (*)()>& children()
{
    // Made at the first call, so a global's initialiser in another source file can register a
    // child whatever the order of initialisation.
    static QHash<QByteArray, void (*)()> registered;
    return registered;
}

} // namespace

// The result lets a global's initialiser make the call. A second body under the same name replaces
// the first.
bool registerChild(const char* name, void (*body)())
{
    children().insert(QByteArray(name), body);
    return true;
}

QStringList childArguments(const char* name)
{
    return {QLatin1String(kSwitch) + QLatin1String(name)};
}

// Gives strace's arguments without strace itself. The -P pairs narrow the tracing to the files, -f
// follows the child's threads, and the trace goes to /dev/null rather than into the child's
// errors. For example, rename with signal=KILL:when=2 becomes inject=rename:signal=KILL:when=2.
QStringList stracedChild(const QString& call, const QString& injection, const char* name, const QStringList& files)
{
    QStringList only;
    for (const QString& file : files)
        only << QStringLiteral("-P") << file;
    return only +
           QStringList{QStringLiteral("-f"),
                       QStringLiteral("-qq"),
                       QStringLiteral("-o"),
                       QStringLiteral("/dev/null"),
                       QStringLiteral("-e"),
                       QStringLiteral("trace=") + call,
                       QStringLiteral("-e"),
                       QStringLiteral("inject=%1:%2").arg(call, injection),
                       QCoreApplication::applicationFilePath()} +
           childArguments(name);
}

// The order is the one the helper reads: calls, number, -P pairs, then "--" before the program.
// Calls are numbered from 1; the helper exits with 125 for a smaller number.
ProgramRun runKilledAtCall(const QString& calls, int point, const char* name, const QStringList& files)
{
    QStringList arguments{calls, QString::number(point)};
    for (const QString& file : files)
        arguments << QStringLiteral("-P") << file;
    return execute(QStringLiteral(CVX_CALL_KILL_PROGRAM),
                   arguments + QStringList{QStringLiteral("--"), QCoreApplication::applicationFilePath()} +
                       childArguments(name));
}

// Kills a new child before its first rename, then another before its second, and so on, until
// leftBehind finds what it looks for. Each system call is tried apart, as any of them may carry
// out a rename. leftBehind is asked after each run, also after one that was not killed, and
// nothing is cleaned up here between runs.
bool killedBeforeARename(const char* name, const std::function<bool()>& leftBehind)
{
    for (const char* call : {"rename", "renameat", "renameat2"}) {
        for (int point = 1; point < 100; ++point) {
            const ProgramRun run = runKilledAtCall(QLatin1String(call), point, name);
            if (leftBehind())
                return true;
            // A child that ends by itself makes no more such calls.
            if (run.exitCode >= 0)
                break;
        }
    }
    return false;
}

// Compares names only: a file of the earlier list that was rewritten is not reported. Hidden files
// count, subfolders don't.
QStringList filesAddedTo(const QString& folder, const QStringList& before)
{
    QStringList added = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    added.removeIf([&before](const QString& name) { return before.contains(name); });
    return added;
}

ProgramRun runChildWithoutThreads(const char* name)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        ADD_FAILURE() << "strace is needed (scripts/install-deps.sh)";
        return {};
    }
    // glibc falls back from clone3 to clone only on ENOSYS; with EAGAIN the start of the thread
    // fails.
    return execute(strace, stracedChild(QStringLiteral("clone3"), QStringLiteral("error=EAGAIN"), name));
}

// The tmpfs is mounted over the folder in a mount namespace of the child's own. This process still
// sees the folder beneath it, so what the child writes there can't be read from here afterwards.
ProgramRun runChildOnSmallDisk(const char* name, const QString& folder, qint64 bytes)
{
    // Root makes the namespace itself; anyone else as root of a user namespace of their own.
    QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    // After sh -c, the word following the script is $0, so the size is $1 and the folder $2. shift
    // 2 leaves the program and its arguments, and exec puts the program in the shell's place, so
    // its end is the one reported.
    arguments << QStringLiteral("sh") << QStringLiteral("-c")
              << QStringLiteral("mount -t tmpfs -o size=\"$1\" cvxtest \"$2\" && shift 2 && exec \"$@\"")
              << QStringLiteral("sh") << QString::number(bytes) << folder << QCoreApplication::applicationFilePath()
              << childArguments(name);
    return execute(QStringLiteral("unshare"), arguments);
}

// As on the small disk, but the folder is closed to writing before the child starts. setup is
// shell text run while it can still be written, with its path in DISK; if it fails, the child
// doesn't start.
ProgramRun runChildOnClosedDisk(const char* name, const QString& folder, qint64 bytes, const QString& setup)
{
    QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    // Mode 0555 doesn't hold back a root that has its capabilities, and the shell runs as root of
    // its namespace. The bounding set is emptied too, or exec would give them back to user 0.
    arguments << QStringLiteral("sh") << QStringLiteral("-c")
              << QStringLiteral("mount -t tmpfs -o size=\"$1\" cvxtest \"$2\" && DISK=\"$2\" && eval \"$3\" && "
                                "chmod 0555 \"$2\" && shift 3 && "
                                "exec setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all \"$@\"")
              << QStringLiteral("sh") << QString::number(bytes) << folder
              << (setup.isEmpty() ? QStringLiteral(":") : setup) << QCoreApplication::applicationFilePath()
              << childArguments(name);
    return execute(QStringLiteral("unshare"), arguments);
}

// Lets ctest run the child as a test with this TIMEOUT. The child finds a file's path in
// CVX_TOLD_IN; the lines left there come back beside ctest's output. If a step fails before that,
// the text says why and there are no lines.
PastItsTimeBound runChildPastItsTimeBound(const char* name, int seconds)
{
    const QString ctest = QStandardPaths::findExecutable(QStringLiteral("ctest"));
    if (ctest.isEmpty())
        return {"ctest is needed", {}};
    const QString run = tempPath(QStringLiteral("ctest-run/%1").arg(QLatin1String(name)));
    const QString told = run + QStringLiteral(".told");
    QDir().mkpath(run);
    // CMake expands and escapes nothing between [=[ and ]=], so a path with spaces, quotes or
    // backslashes arrives unchanged.
    QByteArray file = "add_test(killed [=[" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "]=]";
    for (const QString& argument : childArguments(name))
        file += " [=[" + argument.toUtf8() + "]=]";
    file += ")\nset_tests_properties(killed PROPERTIES TIMEOUT " + QByteArray::number(seconds) +
            " ENVIRONMENT [=[CVX_TOLD_IN=" + QFile::encodeName(told) + "]=])\n";
    if (!writeFile(run + QStringLiteral("/CTestTestfile.cmake"), file))
        return {"could not write the CTest file", {}};
    Process tests;
    tests.setWorkingDirectory(run);
    tests.setProcessChannelMode(QProcess::MergedChannels);
    tests.start(ctest, {QStringLiteral("--output-on-failure")});
    // ctest gets two minutes beyond the test's bound: 5 seconds give 5000 + 120000 = 125000 ms.
    if (!tests.waitForFinished(seconds * 1000 + 120'000))
        return {"ctest did not end", {}};
    QByteArrayList lines = readFile(told).split('\n');
    lines.removeAll(QByteArray());
    return {tests.readAll(), lines};
}

namespace {

// This process's group in a hierarchy: the path /proc/self/cgroup gives it, "/" for none.
QString ownGroup(bool v2)
{
    for (const QByteArray& line : readFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const bool memory = fields[1].split(',').contains("memory");
        // The v2 line has number 0 and no controllers, as in "0::/a". The path is cut by length
        // because it may hold colons itself: for "4:memory:/a:b", 1 + 6 + 2 = 9 characters go and
        // "/a:b" stays.
        if (v2 ? fields[0] == "0" && fields[1].isEmpty() : memory)
            return QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
    }
    return QStringLiteral("/");
}

} // namespace

MemoryGroup::MemoryGroup(qint64 limitBytes)
{
    static std::atomic<int> made{0};
    const QString hierarchy = QStringLiteral("/sys/fs/cgroup/memory");
    if (!QFile::exists(hierarchy + QStringLiteral("/memory.limit_in_bytes"))) {
        m_why = QStringLiteral("no v1 memory hierarchy at ") + hierarchy;
        return;
    }
    // The process ID keeps apart test programs running at once, the counter the groups of one
    // program.
    const QString folder =
        QDir::cleanPath(hierarchy + ownGroup(false)) + QStringLiteral("/cvxtest-%1-%2").arg(::getpid()).arg(++made);
    if (!QDir().mkdir(folder)) {
        m_why = QStringLiteral("could not make the group ") + folder;
        return;
    }
    // Kept before the limit is set, so that the destructor removes the group even when setting the
    // limit fails.
    m_folder = folder;
    QFile limit(folder + QStringLiteral("/memory.limit_in_bytes"));
    // QFile buffers the write, so a value the kernel refuses shows only at the flush.
    if (!limit.open(QIODevice::WriteOnly) || limit.write(QByteArray::number(limitBytes)) <= 0 || !limit.flush())
        m_why = QStringLiteral("could not set the limit of ") + folder;
}

MemoryGroup::~MemoryGroup()
{
    // The kernel keeps a group that still has a process in it, so the children must have ended by
    // now.
    if (!m_folder.isEmpty())
        (void)QDir().rmdir(m_folder);
}

// Sets no real limit: the child sees plain files with these two numbers, on a tmpfs that covers
// the cgroup2 mount in its own namespace, at the path of this process's group. An exit code of -2
// with a reason in the errors means that this could not be set up.
ProgramRun runChildUnderV2MemoryFiles(const char* name, qint64 max, qint64 current,
                                      const QHash<QString, QString>& variables)
{
    QString mount;
    // Where v1 and v2 live side by side, v2 is commonly mounted at unified; otherwise it may be
    // the root itself. The file system's type decides.
    for (const char* point : {"/sys/fs/cgroup/unified", "/sys/fs/cgroup"}) {
        struct statfs fs
        {
        };
        if (::statfs(point, &fs) == 0 && fs.f_type == CGROUP2_SUPER_MAGIC) {
            mount = QLatin1String(point);
            break;
        }
    }
    if (mount.isEmpty())
        return {-2, {}, "no cgroup2 hierarchy mounted"};
    const QString folder = QDir::cleanPath(mount + ownGroup(true));
    // Root makes the namespace itself; anyone else as root of a user namespace of their own.
    QStringList arguments{QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private")};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--user") << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("env");
    for (auto it = variables.begin(); it != variables.end(); ++it)
        arguments << it.key() + QLatin1Char('=') + it.value();
    arguments << QStringLiteral("sh") << QStringLiteral("-c")
              << QStringLiteral(
                     "mount -t tmpfs cvxtest \"$1\" && mkdir -p \"$2\" && echo \"$3\" > \"$2/memory.max\" && "
                     "echo \"$4\" > \"$2/memory.current\" && echo cvx-limit-made >&2 && shift 4 && exec \"$@\"")
              << QStringLiteral("sh") << mount << folder << QString::number(max) << QString::number(current)
              << QCoreApplication::applicationFilePath() << childArguments(name);
    ProgramRun run = execute(QStringLiteral("unshare"), arguments);
    // A user the system lets make no namespace of their own, or no mount in one, has no such limit.
    constexpr char kMade[] = "cvx-limit-made\n";
    // The marker is echoed only once the mount and both files are made, and the child starts after
    // it. Without it the child never ran.
    const qsizetype made = run.errors.indexOf(kMade);
    if (made < 0)
        return {-2, {}, "no mount namespace of the child's own: " + run.errors.trimmed()};
    // sizeof counts the closing NUL, hence the - 1. Only the marker's line goes; the child's own
    // errors stay.
    run.errors.remove(made, qsizetype(sizeof kMade - 1));
    return run;
}

bool threadCanStart()
{
    try {
        // std::thread throws when the system refuses a thread. The join is needed: destroying a
        // joinable thread ends the program.
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

qint64 mappedBytes()
{
    const QList<QByteArray> statm = readFile(QStringLiteral("/proc/self/statm")).split(' ');
    // statm begins with the total mapped size in pages: 2500 pages of 4096 bytes give 10240000.
    return statm.first().toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// The key needs its colon, or the rest of the line starts with it and reads as 0. The file counts
// in kB, so "VmRSS: 2048 kB" gives 2. Without such a line the result is -1.
double statusMb(const char* key)
{
    for (const QByteArray& line : readFile(QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

bool resetPeakMemory()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 here sets the peak resident size back to the present one.
    return reset.open(QIODevice::WriteOnly) && reset.write("5") == 1 && reset.flush();
}

qsizetype threadsNow()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

double toldValue(const QByteArray& output, const char* name)
{
    // With the equals sign in the match, "peak" doesn't take the line "peakMb=3".
    const QByteArray start = QByteArray(name) + '=';
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(start))
            return line.mid(start.size()).toDouble();
    return -1;
}

std::vector<CappedRun> cappedRuns(std::initializer_list<int> spareMb)
{
    std::vector<CappedRun> runs;
    // {64, 128} gives four runs: 64 with one arena, 64 without, then 128 likewise.
    for (const int mb : spareMb)
        for (const bool oneArena : {true, false})
            runs.push_back({mb, oneArena});
    return runs;
}

QHash<QString, QString> cappedVariables(const CappedRun& run)
{
    // The null string makes runChildren remove MALLOC_ARENA_MAX, even when this process has it
    // set.
    return {{QStringLiteral("CVX_SPARE_MB"), QString::number(run.spareMb)},
            {QStringLiteral("MALLOC_ARENA_MAX"), run.oneArena ? QStringLiteral("1") : QString()}};
}

QString describe(const CappedRun& run)
{
    return QStringLiteral("%1 MB to spare%2").arg(run.spareMb).arg(QLatin1String(run.oneArena ? " and one arena" : ""));
}

bool capAddressSpace()
{
    // Whatever is mapped already is added, so only the spare part is left to take: 64 MB, shifted
    // by 20, is 67108864 bytes. An unset variable counts as 0.
    const rlim_t cap = rlim_t(mappedBytes()) + (rlim_t(qEnvironmentVariableIntValue("CVX_SPARE_MB")) << 20);
    // Only the soft limit is lowered; the hard one stays unlimited, so liftAddressSpaceCap can
    // raise the soft one again.
    const rlimit capped{cap, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_AS, &capped) == 0;
}

bool liftAddressSpaceCap()
{
    const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
    return ::setrlimit(RLIMIT_AS, &lifted) == 0;
}

namespace {

// How a child that did not end well ended, for its test's message.
QByteArray howItEnded(const QProcess& child, bool ended)
{
    // Asked first, because a child killed at the deadline also counts as a crash.
    if (!ended)
        return "\n[killed at the deadline]\n";
    if (child.exitStatus() == QProcess::CrashExit)
        return QByteArray("\n[ended by signal ") + QByteArray::number(child.exitCode()) + " (" +
               ::strsignal(child.exitCode()) + ")]\n";
    return QByteArray("\n[exit ") + QByteArray::number(child.exitCode()) + "]\n";
}

} // namespace

// Starts one child per set of variables, kAtOnce at a time, and waits for the whole batch before
// the next: with 4 at once, 10 sets run as 4, 4 and 2. The ends keep the order of the sets.
std::vector<ChildEnd> runChildren(const char* name, const std::vector<QHash<QString, QString>>& variables,
                                  int deadlineMs)
{
    constexpr size_t kAtOnce = CVX_CHILDREN_AT_ONCE;
    // CTest counts a case as one processor unless told; its children would take the run's cores
    // from the cases beside it, and theirs from it.
    if (variables.size() > 1 && qEnvironmentVariableIsSet("CVX_CTEST") &&
        qEnvironmentVariableIntValue("CVX_TEST_PROCESSORS") < int(kAtOnce)) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        ADD_FAILURE() << "this case runs " << kAtOnce << " children at once: name "
                      << (test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string("it"))
                      << " in CHILDREN_AT_ONCE of its folder's tests (CMakeLists.txt)";
    }
    std::vector<ChildEnd> ends(variables.size());
    for (size_t first = 0; first < variables.size(); first += kAtOnce) {
        // Killed on the way out, whatever happens to the test.
        std::vector<std::unique_ptr<QProcess>> children;
        for (size_t r = first; r < std::min(first + kAtOnce, variables.size()); ++r) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (auto it = variables[r].cbegin(); it != variables[r].cend(); ++it) {
                // Removed first, so a null value leaves the variable unset, while an empty one
                // that isn't null is still passed.
                environment.remove(it.key());
                if (!it.value().isNull())
                    environment.insert(it.key(), it.value());
            }
            auto& child = children.emplace_back(std::make_unique<cvxTest::Process>());
            child->setProcessEnvironment(environment);
            child->start(QCoreApplication::applicationFilePath(), childArguments(name));
        }
        for (size_t k = 0; k < children.size(); ++k) {
            QProcess& child = *children[k];
            ChildEnd& end = ends[first + k];
            // The deadline counts from this wait, not from the start, so a later child of the
            // batch may have run longer.
            end.ended = child.waitForFinished(deadlineMs);
            if (!end.ended) {
                child.kill();
                child.waitForFinished();
            }
            end.normal = end.ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            end.output = child.readAllStandardOutput();
            end.errors = child.readAllStandardError();
            // A child that ended by a signal often says nothing: its end says how.
            if (!end.normal)
                end.errors += howItEnded(child, end.ended);
        }
    }
    return ends;
}

// Changes this process's own environment, which children started later inherit. At the test's end
// the variable is removed, not set back to an earlier value. Only the pointer to the name is kept,
// so the name must live until then, as a literal does.
void setChildVariable(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
    atTestEnd([name] { qunsetenv(name); });
}

// Gives -1 when no child is asked for, 2 when the name is unknown or the memory group can't be
// joined, and otherwise 1 or 0 for a body with or without a failed check.
int runChildIfAsked(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kSwitch, sizeof(kSwitch) - 1) != 0)
            continue;
        const QByteArray name(argv[i] + sizeof(kSwitch) - 1);
        const auto body = children().value(name);
        if (body == nullptr) {
            std::fprintf(stderr, "no child named %s in this test program\n", name.constData());
            return 2;
        }
        startFreshFolders();
        // Joined before the body runs, so that the memory it takes counts against the group's
        // limit.
        if (const QString group = qEnvironmentVariable("CVX_MEMORY_GROUP"); !group.isEmpty()) {
            QFile procs(group + QStringLiteral("/cgroup.procs"));
            if (!procs.open(QIODevice::WriteOnly) || procs.write(QByteArray::number(::getpid())) <= 0 ||
                !procs.flush()) {
                std::fprintf(stderr, "could not join the memory group %s\n", qPrintable(group));
                return 2;
            }
        }
        body();
        endFreshFolders();
        // The body runs outside any TEST, where gtest keeps failed checks in the ad hoc result.
        // Unread, a failed ASSERT would still end with 0.
        return ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed() ? 1 : 0;
    }
    return -1;
}

} // namespace cvxTest
