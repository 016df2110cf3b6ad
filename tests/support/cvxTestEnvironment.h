#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

#include <csignal>
#include <functional>

class QProcess;

// Every test runs with HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR
// pointing into a fresh temporary folder, removed when the test ends, by the test's keeper when the
// test process is killed (cvxTestProcess.h); a child process of the test (cvxChildProcess.h) has its
// own inside it.
namespace cvxTest {

// The temporary folder of the running test (it holds home/, config/, data/, cache/, runtime/).
[[nodiscard]] QString tempRoot();
[[nodiscard]] QString homeDir();
[[nodiscard]] QString configDir();
[[nodiscard]] QString dataDir();

// A path inside the running test's temporary folder; parent folders are created.
[[nodiscard]] QString tempPath(const QString& relative);

// A fixture file of the calling test's folder (tests/<folder>/data/...).
[[nodiscard]] QString fixturePath(const char* dataDir, const QString& relative);

// Runs SQL through the sqlite3 command-line shell on a file and returns what it prints (fixtures
// are also made with it, so the output may be ignored).
QString sqliteShell(const QString& file, const QString& sql, int* exitCode = nullptr);

// The POSIX record locks this process holds on the file (SQLite's are such), as the kernel lists
// them in /proc/locks; -1 when the file is not there.
[[nodiscard]] int locksHeldOn(const QString& file);

// Writes bytes to a file, creating the parent folders; true on success.
bool writeFile(const QString& path, const QByteArray& bytes);
[[nodiscard]] QByteArray readFile(const QString& path);

// Runs a program and returns its standard output; exit code through the pointer when given.
[[nodiscard]] QByteArray runProgram(const QString& program, const QStringList& arguments, int* exitCode = nullptr,
                                    const QByteArray& input = {});

// Runs ImageMagick's convert with the arguments and the output last (which may start with a format,
// "PNG24:<path>"); its exit code, what it printed through the pointer. Under CTest a picture is made
// once for the run, in the run's temporary folder, and copied from there: the same large pictures
// cost many tests seconds of convert each.
int convertPicture(const QStringList& arguments, const QString& output, QByteArray* printed = nullptr);

struct ProgramRun
{
    int exitCode = -1; // -1: did not start, crashed or timed out
    QByteArray output;
    QByteArray errors;
};

// With ServeEvents, this thread's event loop keeps running while the program runs, so that a
// server of the test in this thread (HttpFixtureServer, the program's own servers) can answer it.
enum class WhileRunning
{
    Block,
    ServeEvents
};

// Asks a child process of the test to end, and kills it when it does not within the time.
void endProcess(QProcess& process, int waitMs = 5000);

[[nodiscard]] ProgramRun execute(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                                 WhileRunning whileRunning = WhileRunning::Block);

// Runs f when the running test ends (when called outside a test: when the program ends), latest
// first. For clean-ups that must happen even when the test fails half-way.
void atTestEnd(std::function<void()> f);
void atProgramEnd(std::function<void()> f);

// Writes fail past that many bytes, even for root, while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

} // namespace cvxTest

// Fixture files of the test's own folder, as CVX_FIXTURE("name.xml").
#define CVX_FIXTURE(relative) ::cvxTest::fixturePath(CVX_TEST_DATA_DIR, QStringLiteral(relative))
