#include "cvxThreads.h"

#include "cvxChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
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
