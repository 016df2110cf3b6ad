// cvx_call_kill <calls> <n> [-P <file>]... -- <program> [<argument>...]
//
// Runs the program and kills it (SIGKILL) right before the n-th call, in one of its threads, of one
// of the system calls named ("rename,renameat"; "openat-creat" for an openat with O_CREAT, which
// strace can't single out), each call counted apart, as strace's
// "-f -e inject=<calls>:signal=KILL:when=<n>" does; given files, only the calls on a descriptor of
// one of them are counted (strace's -P). Ends as the program ended: killed by the same signal, or
// with its exit code.
//
// strace stops the program at every one of its system calls to look at it, which made a run under
// it many times slower; with --seccomp-bpf it stops only at those named, but strace 6.1 then never
// delivers the signal. Here the kernel's seccomp filter hands only the calls named to this process,
// which lets each one go on, or kills the program before it runs. Where the kernel can't do that
// (before 5.5, or seccomp refused), strace runs the program instead.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Call
{
    const char* name;
    long number;
    bool onDescriptor;     // its first argument is the descriptor of the file it works on
    int flagArgument = -1; // counted only when this argument has a bit of flagMask set
    unsigned flagMask = 0;
};

// The calls the tests name, as this machine numbers them; one it lacks is never counted.
constexpr Call kCalls[] = {
#ifdef SYS_rename
    {"rename", SYS_rename, false},
#endif
#ifdef SYS_renameat
    {"renameat", SYS_renameat, false},
#endif
#ifdef SYS_renameat2
    {"renameat2", SYS_renameat2, false},
#endif
#ifdef SYS_link
    {"link", SYS_link, false},
#endif
    {"linkat", SYS_linkat, false},
#ifdef SYS_unlink
    {"unlink", SYS_unlink, false},
#endif
    {"unlinkat", SYS_unlinkat, false},
    {"fsync", SYS_fsync, true},
    {"fdatasync", SYS_fdatasync, true},
#ifdef SYS_mkdir
    {"mkdir", SYS_mkdir, false},
#endif
    {"mkdirat", SYS_mkdirat, false},
    // An openat that may make a file: the moment a new file takes its name.
    {"openat-creat", SYS_openat, false, 2, O_CREAT},
    {"pwrite64", SYS_pwrite64, true},
    {"write", SYS_write, true},
    {"sendto", SYS_sendto, true},
    {"sendmsg", SYS_sendmsg, true},
};

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArch = 0;
#endif

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "cvx_call_kill: %s: %s\n", what, std::strerror(errno));
    std::exit(125);
}

// The filter that hands the calls named to the listener and lets every other call go.
std::vector<sock_filter> filterOf(const std::vector<const Call*>& calls)
{
    std::vector<sock_filter> program;
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    for (const Call* call : calls) {
        if (call->flagArgument >= 0) {
            // The flags' low word; the call goes on when none of the mask is set.
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call->number), 0, 4));
            program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                       unsigned(offsetof(seccomp_data, args) + 8 * size_t(call->flagArgument))));
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, call->flagMask, 0, 1));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
            program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
            continue;
        }
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call->number), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return program;
}

// One byte, and room for a descriptor beside it: the listener passed from the child to its parent.
struct Carrier
{
    char data = 0;
    iovec part{&data, 1};
    msghdr message{};
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};

    explicit Carrier(bool withRoom)
    {
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        if (withRoom) {
            message.msg_control = room;
            message.msg_controllen = sizeof room;
        }
    }
    Carrier(const Carrier&) = delete;
    Carrier& operator=(const Carrier&) = delete;
};

void sendDescriptor(int socket, int fd)
{
    Carrier carrier(fd >= 0);
    carrier.data = fd >= 0 ? 'y' : 'n';
    if (fd >= 0) {
        cmsghdr* header = CMSG_FIRSTHDR(&carrier.message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    while (::sendmsg(socket, &carrier.message, 0) < 0 && errno == EINTR) {
    }
}

int receiveDescriptor(int socket)
{
    Carrier carrier(true);
    ssize_t got;
    while ((got = ::recvmsg(socket, &carrier.message, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (got != 1 || carrier.data != 'y')
        return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&carrier.message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS)
        return -1;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
    return fd;
}

// The file a thread's descriptor is open on.
std::string fileOf(pid_t thread, unsigned long long fd)
{
    const std::string link = "/proc/" + std::to_string(thread) + "/fd/" + std::to_string(fd);
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

[[noreturn]] void endAs(int status)
{
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        std::signal(signal, SIG_DFL);
        ::kill(::getpid(), signal);
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

[[noreturn]] void runUnderStrace(const std::string& calls, long point, const std::vector<std::string>& files,
                                 char** program)
{
    std::vector<std::string> words;
    for (const std::string& file : files)
        words.insert(words.end(), {"-P", file});
    words.insert(words.end(), {"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + calls, "-e",
                               "inject=" + calls + ":signal=KILL:when=" + std::to_string(point)});
    std::vector<char*> arguments{const_cast<char*>("strace")};
    for (std::string& word : words)
        arguments.push_back(word.data());
    for (char** word = program; *word != nullptr; ++word)
        arguments.push_back(*word);
    arguments.push_back(nullptr);
    ::execvp("strace", arguments.data());
    fail("strace");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: cvx_call_kill <calls> <n> [-P <file>]... -- <program> [<argument>...]\n");
        return 125;
    }
    const std::string names = argv[1];
    const long point = std::strtol(argv[2], nullptr, 10);
    std::vector<std::string> files;
    int at = 3;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at)
        if (std::strcmp(argv[at], "-P") == 0 && at + 1 < argc)
            files.emplace_back(argv[++at]);
    if (at + 1 >= argc || point < 1)
        return 125;
    char** program = argv + at + 1;

    std::vector<const Call*> calls;
    bool known = true;
    for (size_t from = 0; from <= names.size();) {
        const size_t to = std::min(names.find(',', from), names.size());
        const std::string name = names.substr(from, to - from);
        bool found = false;
        for (const Call& call : kCalls)
            if (name == call.name) {
                calls.push_back(&call);
                found = true;
                // A file named is a descriptor's: a call on a path is strace's to match.
                known = known && (files.empty() || call.onDescriptor);
            }
        known = known && found;
        from = to + 1;
    }
    if (!known || kArch == 0)
        runUnderStrace(names, point, files, program);

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        fail("socketpair");
    const std::vector<sock_filter> filter = filterOf(calls);
    const pid_t child = ::fork();
    if (child < 0)
        fail("fork");
    if (child == 0) {
        ::close(pair[0]);
        sock_fprog prog{static_cast<unsigned short>(filter.size()), const_cast<sock_filter*>(filter.data())};
        int listener = -1;
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            listener = int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &prog));
        sendDescriptor(pair[1], listener);
        if (listener < 0)
            ::_exit(0);
        ::close(listener);
        // Its calls named would fail once nobody listens: it goes with this process.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
        // Nothing runs before the listener is there: the parent's answer.
        char go = 0;
        ssize_t got;
        while ((got = ::read(pair[1], &go, 1)) < 0 && errno == EINTR) {
        }
        if (got != 1)
            ::_exit(125);
        ::close(pair[1]);
        ::execvp(program[0], program);
        std::fprintf(stderr, "cvx_call_kill: %s: %s\n", program[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(pair[1]);
    const int listener = receiveDescriptor(pair[0]);
    seccomp_notif_sizes sizes{};
    const bool usable = listener >= 0 && ::syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) == 0;
    if (!usable) {
        ::close(pair[0]);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        runUnderStrace(names, point, files, program);
    }
    while (::write(pair[0], "g", 1) < 0 && errno == EINTR) {
    }
    ::close(pair[0]);

    const int pidfd = int(::syscall(SYS_pidfd_open, child, 0));
    std::vector<char> requestRoom(std::max<size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
    std::vector<char> answerRoom(std::max<size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
    std::map<std::pair<pid_t, int>, long> counted;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            endAs(status);
        pollfd events[2] = {{listener, POLLIN, 0}, {pidfd, POLLIN, 0}};
        // Without a pidfd (before 5.3) the end is looked for every 20 ms.
        const int ready = ::poll(events, pidfd >= 0 ? 2 : 1, pidfd >= 0 ? -1 : 20);
        if (ready < 0 && errno != EINTR)
            fail("poll");
        if (ready <= 0 || !(events[0].revents & POLLIN))
            continue;
        auto* request = reinterpret_cast<seccomp_notif*>(requestRoom.data());
        std::memset(requestRoom.data(), 0, requestRoom.size());
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0)
            continue; // the thread went, or a signal came
        bool counts = true;
        if (!files.empty()) {
            const std::string file = fileOf(pid_t(request->pid), request->data.args[0]);
            counts = false;
            for (const std::string& named : files)
                counts = counts || file == named;
        }
        if (counts && ++counted[{pid_t(request->pid), request->data.nr}] == point) {
            // The call waits for the answer: killed now, it never runs.
            ::kill(pid_t(request->pid), SIGKILL);
            continue;
        }
        auto* answer = reinterpret_cast<seccomp_notif_resp*>(answerRoom.data());
        std::memset(answerRoom.data(), 0, answerRoom.size());
        answer->id = request->id;
        answer->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, answer);
    }
}
