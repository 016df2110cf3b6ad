/*
 * Gives each test its own temporary folder and environment, and holds the helpers tests use to run
 * programs, wait on the event loop and clean up. A listener added to GoogleTest makes the folder
 * and points HOME and the XDG variables into it when a test starts; when the test ends it runs the
 * clean-ups registered meanwhile and then removes the folder. The path helpers resolve against
 * that current folder, so what they answer holds for the running test only. Programs are started
 * through one function, on which the sqlite3 and convert helpers build.
 */
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace cvxTest {

// A test's fresh folders, made and removed around each test, and around a child process's body.
void startFreshFolders();
void endFreshFolders();

namespace {

std::unique_ptr<QTemporaryDir>& currentDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

using Callbacks = std::vector<std::function<void()>>;

Callbacks& testEndCallbacks()
{
    static Callbacks callbacks;
    return callbacks;
}

Callbacks& programEndCallbacks()
{
    static Callbacks callbacks;
    return callbacks;
}

// Runs the latest first and leaves the list empty. Each callback is taken off the list before it
// is called, so it may register another: with A and B registered, B runs first, and a C that B
// adds runs before A.
void runAll(Callbacks& callbacks)
{
    while (!callbacks.empty()) {
        const auto f = std::move(callbacks.back());
        callbacks.pop_back();
        f();
    }
}

QString sub(const char* name)
{
    return tempRoot() + QLatin1Char('/') + QLatin1String(name);
}

// A test's child process makes its folders inside the folder of its parent's running test, which
// goes when that test ends: a child the test killed can't remove its own.
constexpr char kParentFolder[] = "CVX_TEST_PARENT_FOLDER";

QString freshFoldersBase()
{
    // Read once, before startFreshFolders() first overwrites the same variable with this process's
    // own folder. Read again later, it would name this process's folder instead of the parent's.
    static const QString base =
        qEnvironmentVariableIsSet(kParentFolder) ? qEnvironmentVariable(kParentFolder) : QDir::tempPath();
    return base;
}

class PerTestFolders : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { startFreshFolders(); }
    void OnTestEnd(const ::testing::TestInfo&) override { endFreshFolders(); }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { runAll(programEndCallbacks()); }
};

} // namespace

void startFreshFolders()
{
    currentDir() = std::make_unique<QTemporaryDir>(freshFoldersBase() + QStringLiteral("/cvxtest-XXXXXX"));
    if (currentDir()->isValid()) {
        // Programs started from here on inherit this, so a child that uses these helpers makes its
        // folders inside this one.
        qputenv(kParentFolder, QFile::encodeName(tempRoot()));
        removeWithTheTest(tempRoot());
    }
    const char* names[] = {"home", "config", "data", "cache", "runtime"};
    for (const char* n : names)
        QDir().mkpath(sub(n));
    // The XDG rules want the runtime folder open to its owner alone, while mkpath leaves the mode
    // to the umask.
    QFile::setPermissions(sub("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(sub("home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(sub("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(sub("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(sub("cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(sub("runtime")));
    // Qt's own settings (its file dialogs' QtProject.conf) look for their folder once a process:
    // left so, a later test's would bring back the first test's folder after it was removed.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, sub("config"));
}

// The clean-ups run first, while the folder, its files and the environment are still there for
// them. The path is copied before the reset because the QTemporaryDir that knows it goes with its
// folder.
void endFreshFolders()
{
    runAll(testEndCallbacks());
    const QString folder = currentDir() ? currentDir()->path() : QString();
    currentDir().reset();
    // A program of the test still ending may write into the folder while it goes, leaving it behind:
    // tried once more, and when it still stands, left named to the keeper, which removes it once the
    // test's programs have ended.
    if (!folder.isEmpty() && QFileInfo::exists(folder))
        QDir(folder).removeRecursively();
    if (folder.isEmpty() || !QFileInfo::exists(folder))
        folderRemovedByTheTest();
    qunsetenv(kParentFolder);
}

void installPerTestFolders()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestFolders);
}

QString tempRoot()
{
    return currentDir() ? currentDir()->path() : QDir::tempPath();
}

QString homeDir()
{
    return sub("home");
}
QString configDir()
{
    return sub("config");
}
QString dataDir()
{
    return sub("data");
}

// A relative path ending in a slash makes that folder itself: for "program/" the parent of the
// empty file name is .../program. Without the slash only the folder above it is made.
QString tempPath(const QString& relative)
{
    const QString path = tempRoot() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

QString fixturePath(const char* dataDir, const QString& relative)
{
    return QString::fromUtf8(dataDir) + QLatin1Char('/') + relative;
}

// Without exitCode, a failure of sqlite3 fails the running test, with sqlite3's message.
QString sqliteShell(const QString& file, const QString& sql, int* exitCode)
{
    const ProgramRun run = execute(QStringLiteral("sqlite3"), {file}, sql.toUtf8());
    if (exitCode != nullptr)
        *exitCode = run.exitCode;
    else if (run.exitCode != 0)
        // A fixture that was not made would let the test prove nothing.
        ADD_FAILURE() << "sqlite3 " << file.toStdString() << " failed (" << run.exitCode
                      << "): " << run.errors.toStdString() << "\nSQL: " << sql.left(400).toStdString();
    return QString::fromUtf8(run.output);
}

// A write that fails also fails the running test.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QFile buffers what is written, so a full disk or a size limit may show only at the flush.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush())
        return true;
    ADD_FAILURE() << "could not write " << path.toStdString() << ": " << f.errorString().toStdString();
    return false;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

// Waits in a real event loop, which can block between events, and looks at the condition every 10
// ms. The condition is also asked before the loop and once more after it, so it must bear repeated
// calls, and one that comes true right at the time limit still counts.
bool waitResting(const std::function<bool()>& condition, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (condition())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!condition())
        loop.exec();
    return condition();
}

void whenResting(std::function<void()> then)
{
    // Shared with the lambda, which needs the connection to undo it but is created before
    // connect() returns it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
        [connection, then = std::move(then)] {
            // Queued calls already on their way find it done.
            if (!*connection)
                return;
            // Undone before the call, since then() may run an event loop of its own that blocks
            // again and would otherwise call it a second time.
            QObject::disconnect(*connection);
            *connection = {};
            then();
        },
        Qt::QueuedConnection);
}

// Has no time limit, unlike waitResting(): it returns once the event loop has run out of work and
// is about to sleep.
void untilResting()
{
    QEventLoop loop;
    whenResting([&loop] { loop.quit(); });
    loop.exec();
}

int locksHeldOn(const QString& file)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    // The kernel writes the device as two hexadecimal numbers of at least two digits and the inode
    // in decimal: major 8, minor 1 and inode 131 give "08:01:131".
    const QByteArray device = QByteArray::number(major(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(minor(st.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(quint64(st.st_ino));
    int held = 0;
    for (const QByteArray& line : readFile(QStringLiteral("/proc/locks")).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A held lock reads like "1: POSIX ADVISORY WRITE 4242 08:01:131 0 EOF". A waiting one has
        // "->" as its second field, so it isn't counted. Each locked range has its own line and
        // counts once.
        if (fields.size() >= 6 && fields[1] == "POSIX" && fields[4] == QByteArray::number(::getpid()) &&
            fields[5] == device)
            ++held;
    }
    return held;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits up to waitMs after each signal, so at most about twice that in all.
void endProcess(QProcess& process, int waitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished(waitMs);
    }
}

ProgramRun execute(const QString& program, const QStringList& arguments, const QByteArray& input,
                   WhileRunning whileRunning)
{
    constexpr int timeoutMs = 120000;
    ProgramRun run;
    cvxTest::Process p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return run;
    if (!input.isEmpty())
        p.write(input);
    // Ends the program's standard input once the written bytes are through; a program that reads
    // to the end, as sqlite3 does with its SQL, would otherwise wait for more.
    p.closeWriteChannel();
    if (whileRunning == WhileRunning::ServeEvents) {
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        // The program may have ended before the connection was made; its signal would then never
        // come, and the loop would run until the timeout.
        if (p.state() != QProcess::NotRunning)
            loop.exec();
    } else {
        p.waitForFinished(timeoutMs);
    }
    // After a timeout or a crash exitCode stays -1, but whatever the program printed until then is
    // still returned.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        run.exitCode = p.exitCode();
    }
    run.output = p.readAllStandardOutput();
    run.errors = p.readAllStandardError();
    return run;
}

QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode, const QByteArray& input)
{
    const ProgramRun run = execute(program, arguments, input);
    if (exitCode)
        *exitCode = run.exitCode;
    return run.output;
}

int convertPicture(const QStringList& arguments, const QString& output, QByteArray* printed)
{
    const auto convert = [&arguments](const QString& to, QByteArray* out) {
        const ProgramRun run = execute(QStringLiteral("convert"), arguments + QStringList{to});
        if (out)
            *out = run.output + run.errors;
        return run.exitCode;
    };
    if (qEnvironmentVariableIsEmpty("CVX_CTEST"))
        return convert(output, printed);
    // "PNG24:/a/b.png": the format before the path, which names none of the folder's.
    const qsizetype colon = output.indexOf(u':');
    // "PNG24:/a/b.png" has its colon at 5 and splits into "PNG24:" and "/a/b.png". In "/a:b.png" a
    // slash stands before the colon, so the whole is a path.
    const QString format = colon > 1 && !output.left(colon).contains(u'/') ? output.left(colon + 1) : QString();
    const QString path = output.mid(format.size());
    const QString suffix = QFileInfo(path).suffix();
    // The output's path is left out of the key, so tests that want the same picture in different
    // places share one; format and suffix are in it because they decide what convert writes.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash((arguments.join(u'\n') + u'\n' + format + suffix).toUtf8(), QCryptographicHash::Sha1)
            .toHex());
    const QString folder = QDir::tempPath() + QStringLiteral("/cvx-pictures");
    const QString made = folder + u'/' + key + u'.' + suffix;
    if (!QFileInfo::exists(made)) {
        // Made beside it and renamed: a test beside this one copies it only whole.
        if (!QDir().mkpath(folder))
            return convert(output, printed);
        // The process id keeps two tests making the same picture out of each other's file, and the
        // suffix stays last because convert chooses the format by it.
        const QString part = folder + QStringLiteral("/%1-%2.part.%3").arg(key).arg(::getpid()).arg(suffix);
        const int exit = convert(format + part, printed);
        // A failing convert is answered with its own exit code; when only the rename fails, the
        // picture is made straight at the output.
        if (exit != 0 || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(made).constData()) != 0) {
            QFile::remove(part);
            return exit != 0 ? exit : convert(output, printed);
        }
    } else if (printed) {
        printed->clear();
    }
    // QFile::copy refuses to overwrite a file that exists.
    QFile::remove(path);
    return QFile::copy(made, path) ? 0 : convert(output, printed);
}

void atTestEnd(std::function<void()> f)
{
    // GoogleTest still names the test while its end is being told to listeners, so a clean-up
    // registered by another clean-up joins the same test's list.
    if (::testing::UnitTest::GetInstance()->current_test_info())
        testEndCallbacks().push_back(std::move(f));
    else
        atProgramEnd(std::move(f));
}

void atProgramEnd(std::function<void()> f)
{
    programEndCallbacks().push_back(std::move(f));
}

} // namespace cvxTest
