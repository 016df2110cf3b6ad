#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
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

// job(i) for each i below parts, the first on the calling thread and each other on a thread of
// its own; returns once all are done.
template <typename Job> void run(size_t parts, const Job& job)
{
    std::vector<std::thread> workers;
    for (size_t i = 1; i < parts; ++i)
        workers.emplace_back([&job, i] { job(i); });
    if (parts > 0)
        job(size_t(0));
    for (std::thread& worker : workers)
        worker.join();
}

} // namespace cvxThreads
