#include "cvxThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The address space this process has mapped now, in bytes.
rlim_t mappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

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
        const rlimit cap{mappedBytes() + (1 << 20), RLIM_INFINITY};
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
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    // 10: the cap could not be set; 11: a thread started under it; 12: a part did not run once.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
