#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Work shared among a few threads: tens of thousands of films are read, keyed and sorted in
// parts at once.
namespace cvxThreads {

// How many threads share n items: one for each perThread items, at most one per core and never
// more than 8.
inline size_t count(size_t n, size_t perThread)
{
    return std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), 8), 1,
                              std::max<size_t>(n / perThread, 1));
}

// Threads started for one piece of work and joined when it ends. A thread may fail to start (the
// address space or the process count is at its limit): start() then says so and the caller does
// the work itself. An exception may not leave a thread, where it would end the program: the first
// one a worker throws is kept for join().
class Group
{
public:
    Group() = default;
    ~Group() { (void)wait(); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;

    // work() on a thread of its own; false when no thread could be started.
    template <typename Work> [[nodiscard]] bool start(Work work)
    {
        try {
            m_threads.emplace_back([this, work = std::move(work)]() mutable {
                try {
                    work();
                } catch (...) {
                    const std::lock_guard lock(m_mutex);
                    if (!m_error)
                        m_error = std::current_exception();
                }
            });
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Waits for every thread, then throws the first exception a worker threw.
    void join()
    {
        if (const std::exception_ptr error = wait())
            std::rethrow_exception(error);
    }

private:
    std::exception_ptr wait()
    {
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
        return std::exchange(m_error, nullptr);
    }

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::exception_ptr m_error;
};

// job(i) for each i below parts, the first on the calling thread and each other on a thread of
// its own, or on the calling thread when its thread can't start; returns once all are done, and
// throws the first exception a part threw.
template <typename Job> void run(size_t parts, const Job& job)
{
    Group group;
    std::vector<size_t> here;
    for (size_t i = 1; i < parts; ++i)
        if (!group.start([&job, i] { job(i); }))
            here.push_back(i);
    std::exception_ptr error;
    try {
        if (parts > 0)
            job(size_t(0));
        for (const size_t i : here)
            job(i);
    } catch (...) {
        error = std::current_exception();
    }
    try {
        group.join();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace cvxThreads
