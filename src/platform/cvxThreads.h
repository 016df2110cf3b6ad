#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

// Work shared among a few threads: tens of thousands of films are read, keyed and sorted in
// parts at once. Every thread the program starts for its own work starts here, and wherever a
// thread can't start the work runs on the calling thread: docs/decisions/threads.md.
namespace cvxThreads {

// The cores this process may run on: its affinity (taskset, a container's cpuset), which may be
// far fewer than the machine's, whose count std::thread::hardware_concurrency gives.
inline size_t cores()
{
    for (size_t n = CPU_SETSIZE; n <= (size_t(1) << 18); n *= 2) {
        cpu_set_t* set = CPU_ALLOC(n);
        if (set == nullptr)
            break;
        const size_t bytes = CPU_ALLOC_SIZE(n);
        const bool known = ::sched_getaffinity(0, bytes, set) == 0;
        const int error = errno;
        const int count = known ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (known)
            return size_t(std::max(count, 1));
        if (error != EINVAL) // EINVAL: more cores than the set holds
            break;
    }
    return std::max(std::thread::hardware_concurrency(), 1U);
}

// How many threads share n items: one for each perThread items, at most one per core the process
// may use and never more than most.
inline size_t count(size_t n, size_t perThread, size_t most = 8)
{
    return std::clamp<size_t>(std::min(cores(), most), 1, std::max<size_t>(n / perThread, 1));
}

// What the jobs of a pool hold at once, bounded by bytes, not by their count: eight posters decoded
// side by side hold eight times the largest. A job takes the bytes it will hold before it makes
// them and gives them back when it has let them go, waiting while the rest of the budget is held.
// A job alone may take more than the whole budget, so that a picture past it still goes, by
// itself, up to what most() tells, past which it is a shortage. The jobs are served in the order
// they ask, so that a large one is not passed over for good by smaller ones; so a thread asks for
// one hold at a time, or it may wait on itself.
class Budget
{
public:
    // What the process may spend, and the most a job alone may hold (SIZE_MAX: no most).
    struct Limits
    {
        size_t limit = 0;
        size_t most = SIZE_MAX;
    };
    // limit() is asked again whenever nothing is held: what the process may spend then.
    explicit Budget(std::function<size_t()> limit)
        : m_limits([limit = std::move(limit)] {
            return Limits{limit(), SIZE_MAX};
        })
    {
    }
    // limits() likewise, both told by one reading of the system: each take alone asks it.
    explicit Budget(std::function<Limits()> limits)
        : m_limits(std::move(limits))
    {
    }
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept
            : m_budget(std::exchange(other.m_budget, nullptr))
            , m_bytes(other.m_bytes)
        {
        }
        Hold& operator=(Hold&& other) noexcept
        {
            if (this != &other) {
                release();
                m_budget = std::exchange(other.m_budget, nullptr);
                m_bytes = other.m_bytes;
            }
            return *this;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }

        // Gives the bytes back before the hold goes.
        void release()
        {
            if (Budget* budget = std::exchange(m_budget, nullptr))
                budget->give(m_bytes);
        }

    private:
        friend class Budget;
        Hold(Budget* budget, size_t bytes)
            : m_budget(budget)
            , m_bytes(bytes)
        {
        }
        Budget* m_budget = nullptr;
        size_t m_bytes = 0;
    };

    // The bytes, once the rest of the budget holds room for them, or nothing else is held. No bytes
    // wait for nothing. std::bad_alloc where nothing else is held and they are past most().
    [[nodiscard]] Hold take(size_t bytes)
    {
        if (bytes == 0)
            return {};
        std::unique_lock lock(m_mutex);
        const std::uint64_t ticket = m_next++;
        bool pastMost = false;
        m_changed.wait(lock, [&] {
            if (ticket != m_serving)
                return false;
            if (m_held == 0) {
                const Limits now = m_limits();
                m_now = now.limit;
                pastMost = bytes > now.most;
            }
            return m_held == 0 || (bytes <= m_now && m_held <= m_now - bytes);
        });
        ++m_serving;
        if (pastMost) {
            lock.unlock();
            m_changed.notify_all();
            throw std::bad_alloc();
        }
        m_held += bytes;
        m_highWater = std::max(m_highWater, m_held);
        lock.unlock();
        m_changed.notify_all(); // the next in line may fit beside
        return Hold(this, bytes);
    }

    // The most held at once so far.
    [[nodiscard]] size_t highWater() const
    {
        const std::lock_guard lock(m_mutex);
        return m_highWater;
    }

private:
    void give(size_t bytes)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held -= bytes;
        }
        m_changed.notify_all();
    }

    const std::function<Limits()> m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_held = 0;
    size_t m_now = 0; // the limit asked last
    size_t m_highWater = 0;
    std::uint64_t m_next = 0;
    std::uint64_t m_serving = 0;
};

// The budget of the pictures the process's pools decode, one for all of them, so that two runs at
// once share it: a quarter of the memory the system has available, of what the memory limits of
// the process's cgroups leave and of the address space a cap leaves, at most 256 MB, asked again
// whenever no picture is held. A picture alone past what those limits leave, the groups' files
// in the page cache counted as room since the kernel takes them back first, is a shortage: the
// kernel would kill the process for it.
Budget& pictures();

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
        return launch(std::make_shared<Work>(std::move(work)));
    }

    // work() on a thread of its own, or here and now when no thread can start; what it throws is
    // kept for join() either way. True when it went to a thread.
    template <typename Work> bool startOrRunHere(Work work)
    {
        const auto held = std::make_shared<Work>(std::move(work));
        if (launch(held))
            return true;
        try {
            (*held)();
        } catch (...) {
            keep(std::current_exception());
        }
        return false;
    }

    // True while a thread of the group is still in its work.
    [[nodiscard]] bool busy() const { return m_busy.load() > 0; }

    // Waits for every thread, then throws the first exception a worker threw.
    void join()
    {
        if (const std::exception_ptr error = wait())
            std::rethrow_exception(error);
    }

private:
    // The work stays the caller's when its thread can't start.
    template <typename Work> bool launch(const std::shared_ptr<Work>& held)
    {
        ++m_busy;
        try {
            m_threads.emplace_back([this, held] {
                try {
                    (*held)();
                } catch (...) {
                    keep(std::current_exception());
                }
                --m_busy;
            });
            return true;
        } catch (const std::exception&) {
            --m_busy;
            return false;
        }
    }

    void keep(std::exception_ptr error)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error = std::move(error);
    }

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
    std::atomic<int> m_busy{0};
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

// Jobs handed to a few threads that live as long as the queue, each result taken by its ticket.
// A job no thread has taken yet when its result is asked for, or every job when no thread could
// start, runs on the asking thread: a take never waits for a thread that isn't there. What a
// job throws is thrown by its take. Jobs not yet begun when the queue goes never run; those
// under way are waited for.
template <typename T> class Queue
{
public:
    using Ticket = std::uint64_t;

    explicit Queue(size_t threads)
    {
        for (size_t t = 0; t < threads; ++t)
            if (!m_threads.start([this] { work(); }))
                break;
    }

    ~Queue()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
            m_waiting.clear();
        }
        m_queued.notify_all();
    }

    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    [[nodiscard]] Ticket push(std::function<T()> job)
    {
        Ticket ticket = 0;
        {
            const std::lock_guard lock(m_mutex);
            ticket = m_next++;
            m_slots[ticket].job = std::move(job);
            m_waiting.push_back(ticket);
        }
        m_queued.notify_one();
        return ticket;
    }

    // The job's result, once; it is run here when no thread has begun it.
    [[nodiscard]] T take(Ticket ticket)
    {
        std::unique_lock lock(m_mutex);
        Slot& slot = m_slots.at(ticket);
        if (slot.state == State::Queued) {
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), ticket));
            slot.state = State::Running;
            lock.unlock();
            execute(slot);
            lock.lock();
        } else {
            m_done.wait(lock, [&slot] { return slot.state == State::Done; });
        }
        std::optional<T> result = std::move(slot.result);
        const std::exception_ptr error = slot.error;
        m_slots.erase(ticket);
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }

    // Forgets every job whose result is not taken: those not begun never run.
    void drop()
    {
        const std::lock_guard lock(m_mutex);
        m_waiting.clear();
        for (auto it = m_slots.begin(); it != m_slots.end();) {
            if (it->second.state == State::Running) {
                it->second.state = State::Dropped;
                ++it;
            } else {
                it = m_slots.erase(it);
            }
        }
    }

private:
    enum class State
    {
        Queued,
        Running,
        Dropped, // running, its result not wanted
        Done,
    };
    struct Slot
    {
        std::function<T()> job;
        State state = State::Queued;
        std::optional<T> result;
        std::exception_ptr error;
    };

    // Runs the job outside the lock; a slot stays where it is while it runs (std::map).
    static void execute(Slot& slot)
    {
        try {
            slot.result.emplace(slot.job());
        } catch (...) {
            slot.error = std::current_exception();
        }
        slot.job = nullptr;
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_queued.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
            if (m_stop)
                return;
            const Ticket ticket = m_waiting.front();
            m_waiting.pop_front();
            Slot& slot = m_slots.at(ticket);
            slot.state = State::Running;
            lock.unlock();
            execute(slot);
            lock.lock();
            if (slot.state == State::Dropped) {
                m_slots.erase(ticket);
            } else {
                slot.state = State::Done;
                m_done.notify_all();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_queued; // the threads wait for a job
    std::condition_variable m_done;   // a take waits for a job a thread is running
    std::map<Ticket, Slot> m_slots;
    std::deque<Ticket> m_waiting;
    Ticket m_next = 0;
    bool m_stop = false;
    Group m_threads; // last: joined before the members its threads use go
};

// One job's result worked out on a thread of its own while the caller goes on; on the caller's
// thread when get() comes before a thread took it, or when no thread can start.
template <typename T> class Aside
{
public:
    explicit Aside(std::function<T()> job)
        : m_ticket(m_queue.push(std::move(job)))
    {
    }
    [[nodiscard]] T get() { return m_queue.take(m_ticket); }

private:
    Queue<T> m_queue{1};
    typename Queue<T>::Ticket m_ticket;
};

} // namespace cvxThreads
