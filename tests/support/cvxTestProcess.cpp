#include "cvxTestProcess.h"

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace cvxTest {

namespace {

// The keeper reads the number of each program started, one a line, and keeps those that lead
// their group, with the time each started (a number used again later is another program). A line
// "+<device>:<inode> <path>" names the running test's folder, "-" says the test removed it. When
// its input ends, the test process is gone: it ends each group still led by its program, then
// removes the folder still named, when the same folder is there. Builtins only while it reads, so
// that a test starting a program a hundred times waits on no fork of it.
constexpr char kKeeper[] = R"sh(
trap '' INT HUP QUIT PIPE
# leads <pid> <start>: the program started there still runs and leads its group.
leads() {
    stat=
    { read -r stat </proc/"$1"/stat; } 2>/dev/null || return 1
    p=$1 s=$2
    set -- ${stat##*")"}
    [ "$1" != Z ] && [ "$3" = "$p" ] && { [ -z "$s" ] || [ "${20}" = "$s" ]; }
}
groups= count=0 folder=
while IFS= read -r pid; do
    case $pid in
    +*) folder=${pid#+}; continue ;;
    -) folder=; continue ;;
    esac
    stat=
    { read -r stat </proc/"$pid"/stat; } 2>/dev/null || continue
    set -- ${stat##*")"}
    [ "$3" = "$pid" ] || continue
    groups="$groups $pid:${20}" count=$((count + 1))
    if [ "$count" -ge 200 ]; then
        kept= count=0
        for g in $groups; do
            leads "${g%:*}" "${g#*:}" && kept="$kept $g" count=$((count + 1))
        done
        groups=$kept
    fi
done
left=
for g in $groups; do
    if leads "${g%:*}" "${g#*:}"; then
        kill -s TERM -- "-${g%:*}" 2>/dev/null
        left="$left $g"
    fi
done
n=0
while [ -n "$left" ] && [ "$n" -lt 30 ]; do
    sleep 0.1
    n=$((n + 1)) still=
    for g in $left; do
        leads "${g%:*}" "${g#*:}" && still="$still $g"
    done
    left=$still
done
for g in $left; do
    kill -s KILL -- "-${g%:*}" 2>/dev/null
done
# A server of the test's that stops of itself once the test is gone (mariadb-fixture.sh) may still
# write there meanwhile: a removal that found the folder not empty is tried again.
if [ -n "$folder" ]; then
    path=${folder#* } n=0
    while [ "$(stat -c %d:%i -- "$path" 2>/dev/null)" = "${folder%% *}" ] && [ "$n" -lt 100 ]; do
        rm -rf -- "$path" 2>/dev/null && break
        sleep 0.2
        n=$((n + 1))
    done
fi
)sh";

// CTest ends a test past its time bound by killing it and each process whose parent is one of
// them: a keeper among them would go before it cleans up. A first shell starts it in the background,
// tells its number and ends; the keeper, no one's child of the test's, reads the first shell's input.
// Before any redirection, a background command's input is /dev/null: the pipe goes through 3.
constexpr char kStarter[] = R"sh(exec 3<&0
sh -c "$1" cvx-process-keeper <&3 3<&- >/dev/null 2>&1 &
echo $!
)sh";

// The write end of the keeper's input; -1 without a keeper.
int keeperInput = -1;
pid_t keeperId = 0;

void spawnKeeper()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_adddup2(&actions, told[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Nothing of the test's stays open in it: a pipe of CTest's would wait for the keeper's end.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own: the signal that ends a group of the test (a Ctrl-C, the keeper of a
    // test's child ending that child's group) leaves it to end what is left.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigfillset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char shell[] = "sh";
    char command[] = "-c";
    char name[] = "cvx-process-keeper-start";
    char* arguments[] = {shell, command, const_cast<char*>(kStarter), name, const_cast<char*>(kKeeper), nullptr};
    pid_t starter = 0;
    const bool started = ::posix_spawn(&starter, "/bin/sh", &actions, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    ::close(told[1]);
    QByteArray number;
    if (started) {
        char buffer[32];
        for (;;) {
            const ssize_t n = ::read(told[0], buffer, sizeof buffer);
            if (n > 0)
                number.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        while (::waitpid(starter, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(told[0]);
    keeperId = pid_t(number.trimmed().toInt());
    if (keeperId > 0)
        keeperInput = ends[1];
    else
        ::close(ends[1]);
}

// In the parent, as a program starts: once a test process, that its programs are no longer kept.
// A pipe whose reader is gone polls as an error.
void sayWhenTheKeeperIsGone()
{
    static std::atomic_flag told;
    if (keeperInput < 0)
        return;
    pollfd input{keeperInput, POLLOUT, 0};
    if (::poll(&input, 1, 0) != 1 || (input.revents & (POLLERR | POLLHUP)) == 0 || told.test_and_set())
        return;
    std::fprintf(stderr, "cvxTest: the keeper of this test's programs is gone; a program started now is not ended "
                         "should the test be killed\n");
    std::fflush(stderr);
}

// In the child, between fork and exec: only calls that are safe there. With the keeper gone, the
// write fails (EPIPE) where SIGPIPE would have ended the child before its program ran: the child
// ignores the signal for the write and gives it back as it found it, which the program inherits.
void enterKeeping() noexcept
{
    ::setpgid(0, 0);
    if (keeperInput < 0)
        return;
    char digits[24];
    int n = 0;
    for (pid_t pid = ::getpid(); pid > 0; pid /= 10)
        digits[n++] = char('0' + pid % 10);
    char line[24];
    int length = 0;
    while (n > 0)
        line[length++] = digits[--n];
    line[length++] = '\n';
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    const bool ignored = ::sigaction(SIGPIPE, &ignore, &before) == 0;
    // Under PIPE_BUF bytes: written whole or not at all; a keeper gone keeps nothing anyway.
    ssize_t written = 0;
    do
        written = ::write(keeperInput, line, size_t(length));
    while (written < 0 && errno == EINTR);
    if (ignored)
        ::sigaction(SIGPIPE, &before, nullptr);
}

// A line to the keeper from the test process itself. A keeper gone raises SIGPIPE at the write:
// held back on this thread and taken, the write fails instead.
void tellTheKeeper(const QByteArray& line)
{
    if (keeperInput < 0)
        return;
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    if (::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before) != 0)
        return;
    ssize_t written = 0;
    do
        written = ::write(keeperInput, line.constData(), size_t(line.size()));
    while (written < 0 && errno == EINTR);
    if (written < 0 && errno == EPIPE) {
        const timespec now{};
        (void)::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

void removeWithTheTest(const QString& folder)
{
    struct stat made = {};
    const QByteArray path = QFile::encodeName(folder);
    // Written at once, under a pipe's atomic size, so that no child's number comes in between.
    if (::stat(path.constData(), &made) == 0 && path.size() < 3000 && !path.contains('\n'))
        tellTheKeeper('+' + QByteArray::number(quint64(made.st_dev)) + ':' + QByteArray::number(quint64(made.st_ino)) +
                      ' ' + path + '\n');
}

void folderRemovedByTheTest()
{
    tellTheKeeper("-\n");
}

void startProcessKeeper()
{
    static std::once_flag once;
    std::call_once(once, spawnKeeper);
}

qint64 processKeeperId()
{
    startProcessKeeper();
    return keeperId;
}

Process::Process(QObject* parent)
    : QProcess(parent)
{
    startProcessKeeper();
    QProcess::setChildProcessModifier(enterKeeping);
    // Told before the fork: the child has no way to say it.
    connect(this, &QProcess::stateChanged, this, [](QProcess::ProcessState state) {
        if (state == QProcess::Starting)
            sayWhenTheKeeperIsGone();
    });
}

Process::~Process()
{
    if (state() == QProcess::NotRunning)
        return;
    if (const qint64 group = processId(); group > 0)
        ::kill(pid_t(-group), SIGKILL);
    (void)waitForFinished(5000);
}

void Process::setChildProcessModifier(const std::function<void()>& step)
{
    QProcess::setChildProcessModifier([step] {
        enterKeeping();
        step();
    });
}

} // namespace cvxTest
