#include "cvxThreads.h"

#include "cvxChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A part that throws, on the calling thread or on a thread of its own, reaches the caller once
// every other part has run; the program goes on.
TEST(Threads, AnExceptionOfAPartReachesTheCallerAfterTheOthersRan)
{
    for (const size_t thrower : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(thrower);
        std::vector<std::atomic<int>> done(6);
        try {
            cvxThreads::run(done.size(), [&](size_t i) {
                if (i == thrower)
                    throw std::runtime_error("part " + std::to_string(i));
                ++done[i];
            });
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "part " + std::to_string(thrower));
        }
        for (size_t i = 0; i < done.size(); ++i)
            EXPECT_EQ(done[i].load(), i == thrower ? 0 : 1) << i;
    }
}

// With the address space capped just above what the process holds, no thread stack can be
// mapped: every part still runs once, on the calling thread, in a child process that the cap
// can't harm.
TEST(Threads, WhereNoThreadCanStartThePartsRunOnTheCallingThread)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<int> done(5, 0);
        std::vector<std::thread::id> on(5);
        const rlimit cap{rlim_t(cvxTest::mappedBytes()) + (1 << 20), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &cap) != 0)
            ::_exit(10);
        // The cap must really keep threads from starting, or this proves nothing.
        try {
            std::thread([] {}).join();
            ::_exit(11);
        } catch (const std::system_error&) {
        }
        cvxThreads::run(done.size(), [&](size_t i) {
            ++done[i];
            on[i] = std::this_thread::get_id();
        });
        for (size_t i = 0; i < done.size(); ++i)
            if (done[i] != 1 || on[i] != std::this_thread::get_id())
                ::_exit(12);
        // A queue's jobs and an aside's run when their results are taken; a group's work at once.
        cvxThreads::Queue<std::thread::id> queue(4);
        std::vector<cvxThreads::Queue<std::thread::id>::Ticket> tickets;
        for (int i = 0; i < 3; ++i)
            tickets.push_back(queue.push([] { return std::this_thread::get_id(); }));
        for (const auto ticket : tickets)
            if (queue.take(ticket) != std::this_thread::get_id())
                ::_exit(13);
        cvxThreads::Aside<std::thread::id> aside([] { return std::this_thread::get_id(); });
        if (aside.get() != std::this_thread::get_id())
            ::_exit(13);
        std::thread::id worked;
        cvxThreads::Group group;
        if (group.startOrRunHere([&worked] { worked = std::this_thread::get_id(); }) ||
            worked != std::this_thread::get_id())
            ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    // 10: the cap could not be set; 11: a thread started under it; 12: a part did not run once;
    // 13: a queued job or an aside did not run on the taker; 14: the group's work did not run here.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A job that throws on a queue's thread, out of memory as under an address-space cap, reaches the
// one who takes its result; the other jobs' results are whole and the program goes on.
TEST(Threads, AnExceptionOfAQueuedJobReachesItsTaker)
{
    cvxThreads::Queue<int> queue(2);
    std::atomic<bool> begun{false};
    std::atomic<bool> onAThread{false};
    const std::thread::id here = std::this_thread::get_id();
    const auto thrower = queue.push([&]() -> int {
        onAThread = std::this_thread::get_id() != here;
        begun = true;
        throw std::bad_alloc();
    });
    std::vector<cvxThreads::Queue<int>::Ticket> others;
    for (int i = 0; i < 20; ++i)
        others.push_back(queue.push([i] { return i * i; }));
    // The first job is a thread's before anyone asks for it.
    while (!begun)
        std::this_thread::yield();
    EXPECT_TRUE(onAThread);
    EXPECT_THROW((void)queue.take(thrower), std::bad_alloc);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(queue.take(others[size_t(i)]), i * i);
}

constexpr size_t kMb = size_t(1) << 20;

// Eight threads, each holding 48 MB of its own three times over, with a budget of 64 MB: the peak
// of the process's resident memory, its high-water mark reset first, and the budget's own. A
// picture past the whole budget is had alone.
namespace {

// Eight threads, each holding 48 MB of its own three times over within the budget; the peak of the
// process's resident memory past what it held before ("peak="), its high-water mark reset first.
void holdWithin(cvxThreads::Budget& budget)
{
    if (!cvxTest::resetPeakMemory())
        std::printf("no reset\n");
    const double before = cvxTest::statusMb("VmRSS:");
    cvxThreads::run(8, [&](size_t) {
        for (int i = 0; i < 3; ++i) {
            const cvxThreads::Budget::Hold hold = budget.take(48 * kMb);
            auto* bytes = static_cast<char*>(std::malloc(48 * kMb));
            for (int pass = 0; pass < 4; ++pass)
                std::memset(bytes, pass + 1, 48 * kMb);
            std::free(bytes);
        }
    });
    std::printf("peak=%.1f\n", cvxTest::statusMb("VmHWM:") - before);
}

} // namespace

CVX_TEST_CHILD(BudgetChild)
{
    cvxThreads::Budget budget([] { return size_t(64) * kMb; });
    holdWithin(budget);
    std::printf("high=%.1f\n", double(budget.highWater()) / kMb);
    const cvxThreads::Budget::Hold alone = budget.take(200 * kMb);
    std::printf("alone=%.1f\n", double(budget.highWater()) / kMb);
}

TEST(Threads, ThePicturesOfAPoolHoldNoMoreThanTheirBudgetAtOnce)
{
    const cvxTest::ProgramRun child =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("BudgetChild"));
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    SCOPED_TRACE(child.output.toStdString());
    // One job's 48 MB at a time, and what the threads and the allocator hold beside; eight at once
    // held 384.
    EXPECT_GE(cvxTest::toldValue(child.output, "peak"), 40);
    EXPECT_LE(cvxTest::toldValue(child.output, "peak"), 64 + 16);
    EXPECT_EQ(cvxTest::toldValue(child.output, "high"), 48);
    EXPECT_EQ(cvxTest::toldValue(child.output, "alone"), 200);
}

// holdWithin the pictures' budget, the process's own.
CVX_TEST_CHILD(PicturesBudgetChild)
{
    holdWithin(cvxThreads::pictures());
}

// The pictures' budget under a cgroup's memory limit of 160 MB: in a group of v1, where the kernel
// kills the process past it, and under a limit of v2 read from memory.max, here a file of the
// child's own (this machine's v2 hierarchy has no memory controller). Each run ends by itself,
// one job's 48 MB held at a time. The budget read the system's memory alone: five jobs held 240 MB
// at once, and the exports of large posters were killed at 150 MB, never told "Out of memory".
// Without a limit, several are held at once: the jobs do ask more than one at a time.
TEST(Threads, ThePicturesBudgetKeepsWithinACgroupsMemoryLimit)
{
    constexpr qint64 kLimit = qint64(160) << 20;
    cvxTest::MemoryGroup group(kLimit);
    const cvxTest::ProgramRun free =
        cvxTest::execute(QCoreApplication::applicationFilePath(), cvxTest::childArguments("PicturesBudgetChild"));
    ASSERT_EQ(free.exitCode, 0) << free.output.toStdString() << free.errors.toStdString();
    EXPECT_GE(cvxTest::toldValue(free.output, "peak"), 2 * 48) << free.output.toStdString();
    std::vector<std::pair<const char*, cvxTest::ChildEnd>> ends;
    QStringList missing;
    if (group.made())
        ends.emplace_back(
            "a group of v1",
            cvxTest::runChildren("PicturesBudgetChild", {{{QStringLiteral("CVX_MEMORY_GROUP"), group.folder()}}})
                .front());
    else
        missing << QStringLiteral("no group of v1 here: ") + group.why();
    const cvxTest::ProgramRun v2 = cvxTest::runChildUnderV2MemoryFiles("PicturesBudgetChild", kLimit, 0);
    if (v2.exitCode != -2)
        ends.emplace_back("a limit of v2", cvxTest::ChildEnd{true, v2.exitCode == 0, v2.output, v2.errors});
    else
        missing << QStringLiteral("no limit of v2 here: ") + QString::fromUtf8(v2.errors);
    for (const QString& why : missing)
        std::printf("%s\n", qPrintable(why));
    if (ends.empty())
        GTEST_SKIP() << "no cgroup hierarchy to run in: " << missing.join(QStringLiteral("; ")).toStdString();
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(end.ended && end.normal) << end.output.toStdString() << end.errors.toStdString();
        EXPECT_LE(cvxTest::toldValue(end.output, "peak"), 48 + 32) << end.output.toStdString();
    }
}

// Takes CVX_HOLD_MB alone from the pictures' budget and fills as much ("held"), or is told it is a
// shortage ("refused"). CVX_CACHE_MB of a file written first and synced, its clean pages left in
// the page cache, where the child's group counts them.
CVX_TEST_CHILD(PictureAloneChild)
{
    if (const int cacheMb = qEnvironmentVariableIntValue("CVX_CACHE_MB"); cacheMb > 0) {
        QFile file(cvxTest::tempPath(QStringLiteral("cache-%1").arg(QCoreApplication::applicationPid())));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(int(kMb), 'c');
        for (int i = 0; i < cacheMb; ++i)
            ASSERT_EQ(file.write(block), block.size());
        ASSERT_TRUE(file.flush());
        ASSERT_EQ(::fsync(file.handle()), 0);
    }
    const size_t bytes = size_t(qEnvironmentVariableIntValue("CVX_HOLD_MB")) * kMb;
    try {
        const cvxThreads::Budget::Hold hold = cvxThreads::pictures().take(bytes);
        auto* held = static_cast<char*>(std::malloc(bytes));
        ASSERT_NE(held, nullptr);
        std::memset(held, 1, bytes);
        std::free(held);
        std::printf("held\n");
    } catch (const std::bad_alloc&) {
        std::printf("refused\n");
    }
}

// A picture alone past what a cgroup's memory limit leaves is a shortage, told, where the kernel
// would kill the process for it: in a group of v1, where it does, and under a limit of v2 read
// from a memory.max of the child's own. The files the group holds in the page cache are room, as
// the kernel takes them back first; without a limit, the picture is held whatever its size. A
// picture alone went past any budget: the child was killed, and the exports of posters stored in
// PNG and the import of such pictures with it, never told "Out of memory".
TEST(Threads, APictureAlonePastWhatAMemoryGroupLeavesIsAShortage)
{
    struct Row
    {
        const char* where; // "v1", "v2" or "none"
        int limitMb;
        int cacheMb;
        int holdMb;
        const char* told;
    };
    const Row rows[] = {
        {"v1", 96, 0, 128, "refused"}, {"v1", 96, 0, 32, "held"}, {"v1", 128, 64, 80, "held"},
        {"v2", 96, 0, 128, "refused"}, {"v2", 96, 0, 32, "held"}, {"none", 0, 0, 128, "held"},
    };
    QStringList skipped;
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 of %2 MB, %3 MB in the page cache, %4 MB held")
                         .arg(QLatin1String(row.where))
                         .arg(row.limitMb)
                         .arg(row.cacheMb)
                         .arg(row.holdMb)
                         .toStdString());
        const QHash<QString, QString> set{{QStringLiteral("CVX_HOLD_MB"), QString::number(row.holdMb)},
                                          {QStringLiteral("CVX_CACHE_MB"), QString::number(row.cacheMb)}};
        cvxTest::ChildEnd end;
        if (std::strcmp(row.where, "v2") == 0) {
            const cvxTest::ProgramRun v2 =
                cvxTest::runChildUnderV2MemoryFiles("PictureAloneChild", qint64(row.limitMb) << 20, 0, set);
            if (v2.exitCode == -2) {
                skipped << QStringLiteral("no limit of v2 here: ") + QString::fromUtf8(v2.errors);
                continue;
            }
            end = {true, v2.exitCode == 0, v2.output, v2.errors};
        } else {
            std::unique_ptr<cvxTest::MemoryGroup> group;
            QHash<QString, QString> variables = set;
            if (std::strcmp(row.where, "v1") == 0) {
                group = std::make_unique<cvxTest::MemoryGroup>(qint64(row.limitMb) << 20);
                if (!group->made()) {
                    skipped << QStringLiteral("no group of v1 here: ") + group->why();
                    continue;
                }
                variables.insert(QStringLiteral("CVX_MEMORY_GROUP"), group->folder());
            }
            end = cvxTest::runChildren("PictureAloneChild", {variables}).front();
        }
        EXPECT_TRUE(end.ended && end.normal) << end.output.toStdString() << end.errors.toStdString();
        EXPECT_EQ(end.output.trimmed().toStdString(), row.told);
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << skipped.join(u'\n').toStdString();
}

// The cores taskset leaves the process, and the threads a pool of work starts there, counted in
// /proc.
CVX_TEST_CHILD(CoresChild)
{
    const qsizetype before = cvxTest::threadsNow();
    cvxThreads::Queue<int> queue(cvxThreads::count(1000, 1));
    std::printf("cores=%zu\nthreads=%lld\n", cvxThreads::cores(), qlonglong(cvxTest::threadsNow() - before));
}

// A pool follows the cores the process may use, not the machine's: under taskset -c 0 a pool of
// many jobs started as many threads as the machine has cores, eight at most.
TEST(Threads, APoolHasAThreadForEachCoreTheProcessMayUse)
{
    const int machine = int(std::thread::hardware_concurrency());
    for (const QString& cpus : {QStringLiteral("0"), QStringLiteral("0,1"), QStringLiteral("0-2")}) {
        const int n = int(cpus == QLatin1String("0") ? 1 : cpus == QLatin1String("0,1") ? 2 : 3);
        if (n > machine)
            continue;
        SCOPED_TRACE(cpus.toStdString());
        const cvxTest::ProgramRun child =
            cvxTest::execute(QStringLiteral("taskset"),
                             QStringList{QStringLiteral("-c"), cpus, QCoreApplication::applicationFilePath()} +
                                 cvxTest::childArguments("CoresChild"));
        ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
        EXPECT_EQ(cvxTest::toldValue(child.output, "cores"), n) << child.output.toStdString();
        EXPECT_EQ(cvxTest::toldValue(child.output, "threads"), n) << child.output.toStdString();
    }
}
