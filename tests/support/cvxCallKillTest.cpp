#include "cvxChildProcess.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// In the folder CVX_KILL_FOLDER: renames a to b, b to c and c to d, writes 0 into "w", then the
// digits 1 and 2 after it from a thread of its own, each after a byte of "other".
CVX_TEST_CHILD(CallKillChild)
{
    const QByteArray folder = qgetenv("CVX_KILL_FOLDER");
    for (const char* step : {"a:b", "b:c", "c:d"}) {
        const QByteArray from = folder + '/' + step[0];
        const QByteArray to = folder + '/' + step[2];
        ASSERT_EQ(std::rename(from.constData(), to.constData()), 0);
    }
    const int w = ::open(QByteArray(folder + "/w").constData(), O_WRONLY);
    ASSERT_EQ(::pwrite(w, "0", 1, 0), 1);
    std::thread writer([&folder, w] {
        const int other = ::open(QByteArray(folder + "/other").constData(), O_WRONLY | O_CREAT, 0644);
        for (int i = 1; i < 3; ++i) {
            const char digit = char('0' + i);
            if (::pwrite(other, "o", 1, i) != 1 || ::pwrite(w, &digit, 1, i) != 1)
                std::abort();
        }
        ::close(other);
    });
    writer.join();
    ::close(w);
}

// What a run left in the folder: its files, and what "w" and "other" hold.
QString leftIn(const QString& folder)
{
    QStringList parts = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const char* name : {"w", "other"}) {
        QFile file(folder + u'/' + QLatin1String(name));
        parts << QLatin1String(name) + u'=' +
                     QString::fromLatin1(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("-"));
    }
    return parts.join(u' ');
}

} // namespace

// The child killed before the n-th call of a kind ends as under strace, the oracle, with the same
// files left: each call counted on its own, in each thread apart, and with a file named, only the
// calls on it. Where the kill came one call late or early, or was counted across threads, the
// files left differ.
TEST(CallKill, KillsWhereStraceKills)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const QString folder = cvxTest::tempPath(QStringLiteral("kill"));
    cvxTest::setChildVariable("CVX_KILL_FOLDER", folder);
    const QString w = folder + QStringLiteral("/w");
    struct Row
    {
        const char* calls;
        bool onW;
    };
    QStringList seen;
    for (const Row row : {Row{"rename,renameat,renameat2", false}, Row{"pwrite64", true}}) {
        for (int point = 1; point <= 4; ++point) {
            SCOPED_TRACE(QStringLiteral("%1 #%2").arg(QLatin1String(row.calls)).arg(point).toStdString());
            const QStringList files = row.onW ? QStringList{w} : QStringList{};
            QString ends[2];
            for (int run = 0; run < 2; ++run) {
                ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
                ASSERT_TRUE(cvxTest::writeFile(folder + QStringLiteral("/a"), "a"));
                // w is there before the run, so that strace can name it.
                ASSERT_TRUE(cvxTest::writeFile(w, ""));
                const cvxTest::ProgramRun child =
                    run == 0 ? cvxTest::runKilledAtCall(QLatin1String(row.calls), point, "CallKillChild", files)
                             : cvxTest::execute(strace,
                                                cvxTest::stracedChild(QLatin1String(row.calls),
                                                                      QStringLiteral("signal=KILL:when=%1").arg(point),
                                                                      "CallKillChild", files));
                ends[run] = QStringLiteral("exit %1: ").arg(child.exitCode) + leftIn(folder);
            }
            EXPECT_EQ(ends[0].toStdString(), ends[1].toStdString());
            seen << ends[1];
        }
    }
    // Each kill before the run's end left something else: the runs did reach the calls counted.
    // Counted across the threads, the third write into w was the last one.
    seen.removeDuplicates();
    EXPECT_EQ(seen.size(), 6) << seen.join(u'\n').toStdString();
}
