#include "cvxProcessRun.h"

#include "cvxBusyWait.h"
#include "cvxServerWait.h"
#include "cvxThreads.h"
#include "lsCommuns.h"

#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <thread>

namespace {

// The run whose worker this thread is: only the worker's own reads of a stop take it.
thread_local const cvxProcessShared* workerOf = nullptr;

} // namespace

struct cvxProcessShared
{
    mutable QMutex lock;
    std::vector<cvxProcessMessage> stack; // guarded by lock
    qsizetype index = 0;                  // guarded by lock
    cvxProcessProgress progress;          // guarded by lock
    // The stop requests since Start, and how many of them the worker had when it last read one.
    std::atomic<unsigned> stops{0};
    std::atomic<unsigned> stopsRead{0};
    std::atomic<bool> stopEndsWaits{true};
    std::atomic<bool> running{false};
    std::atomic<bool> discard{false};
    // The failure that ended the work when there was no memory to queue it, in room of its own:
    // the next take queues it.
    std::array<char, 256> lostFailure{}; // guarded by lock
    bool failureLost = false;            // guarded by lock
    // A work that ran out of memory is told so in the program's words, looked up before it starts.
    QByteArray outOfMemory;

    void add(const QString& text, qint64 icon)
    {
        if (discard.load())
            return;
        QMutexLocker locker(&lock);
        stack.push_back({text, icon});
    }

    // The work's failure is queued whatever memory is left; the message is only ever delayed.
    void addFailure(const char* text)
    {
        try {
            add(QString::fromUtf8(text), Process::Error);
        } catch (const std::bad_alloc&) {
            QMutexLocker locker(&lock);
            std::strncpy(lostFailure.data(), text, lostFailure.size() - 1);
            failureLost = true;
        }
    }

    void setProgression(qint64 value, qint64 max, const QString& text)
    {
        const cvxProcessProgress p = cvxProcessRun::Percent(value, max);
        QMutexLocker locker(&lock);
        progress.Max = p.Max;
        progress.Value = p.Value;
        progress.Message = text;
    }
};

cvxProcessReporter::cvxProcessReporter(std::shared_ptr<cvxProcessShared> shared)
    : d(std::move(shared))
{
}

void cvxProcessReporter::ProcessAddMessage(const QString& text, qint64 icon) const
{
    d->add(text, icon);
}

void cvxProcessReporter::ProcessSetProgression(qint64 value, qint64 max, const QString& text) const
{
    d->setProgression(value, max, text);
}

bool cvxProcessReporter::ProcessCancelled() const
{
    const unsigned asked = d->stops.load();
    if (asked == 0)
        return false;
    // Taken: what the worker does about it (the import commits the films written) waits as usual
    // for a held file or row.
    if (workerOf == d.get())
        d->stopsRead.store(asked);
    return true;
}

cvxProcessRun::cvxProcessRun()
    : d(std::make_shared<cvxProcessShared>())
{
}

cvxProcessRun::~cvxProcessRun()
{
    if (mThread) {
        Cancel();
        Wait();
    }
}

bool cvxProcessRun::Start(Work work)
{
    if (d->running.load())
        return false;
    Wait();
    d->stops.store(0);
    d->stopsRead.store(0);
    d->outOfMemory = lsCommuns::kPlusDeMemoire().toUtf8();
    d->running.store(true);
    auto shared = d;
    mThread = std::make_unique<cvxThreads::Group>();
    mThread->startOrRunHere([shared, work = std::move(work), owner = std::this_thread::get_id()] {
        // The owner waits for this, however the work ended.
        const auto ended = qScopeGuard([&shared] { shared->running.store(false); });
        const cvxProcessReporter reporter(shared);
        // A wait for a held file or a server that does not answer ends at a stop the work has not
        // read yet. One it has read leaves the waits for a held file or row to what the work does
        // then (a commit), but not a wait for a server that keeps silent: a single Stop would sit
        // out the long run's answer timeout, for an answer that is not coming (a server that
        // answers within the patience is not cut). Run on the owner's thread, the owner's own turn
        // (its window's) stays the one given.
        std::optional<cvxBusyWait::TurnScope> stop;
        if (std::this_thread::get_id() != owner && shared->stopEndsWaits.load()) {
            workerOf = shared.get();
            stop.emplace([&shared] {
                const unsigned asked = shared->stops.load();
                return asked == shared->stopsRead.load() && !(asked > 0 && cvxServerWait::WaitingForAnswer());
            });
        }
        const auto noMore = qScopeGuard([] { workerOf = nullptr; });
        // An exception may not leave a thread: it would end the program.
        try {
            work(reporter);
        } catch (const std::bad_alloc&) {
            shared->addFailure(shared->outOfMemory.constData());
        } catch (const std::exception& e) {
            shared->addFailure(e.what());
        } catch (...) {
            shared->addFailure("Unknown error");
        }
    });
    return true;
}

bool cvxProcessRun::Running() const
{
    return d->running.load();
}

void cvxProcessRun::Wait()
{
    mThread.reset();
}

void cvxProcessRun::Cancel()
{
    d->stops.fetch_add(1);
}

bool cvxProcessRun::Cancelled() const
{
    return d->stops.load() > 0;
}

void cvxProcessRun::SetStopEndsWaits(bool ends)
{
    d->stopEndsWaits.store(ends);
}

void cvxProcessRun::AddMessage(const QString& text, qint64 icon)
{
    d->add(text, icon);
}

void cvxProcessRun::SetProgression(qint64 value, qint64 max, const QString& text)
{
    d->setProgression(value, max, text);
}

void cvxProcessRun::SetDiscardMessages(bool discard)
{
    d->discard.store(discard);
}

std::vector<cvxProcessMessage> cvxProcessRun::TakeMessages()
{
    QMutexLocker locker(&d->lock);
    // Still without memory, it waits for the next take.
    if (d->failureLost && !d->discard.load()) {
        try {
            d->stack.push_back({QString::fromUtf8(d->lostFailure.data()), Process::Error});
            d->failureLost = false;
        } catch (const std::bad_alloc&) {
        }
    }
    const auto first = d->stack.begin() + d->index;
    std::vector<cvxProcessMessage> taken(first, d->stack.end());
    d->index = static_cast<qsizetype>(d->stack.size());
    return taken;
}

cvxProcessProgress cvxProcessRun::Progress() const
{
    QMutexLocker locker(&d->lock);
    return d->progress;
}

qsizetype cvxProcessRun::MessageCount() const
{
    QMutexLocker locker(&d->lock);
    return static_cast<qsizetype>(d->stack.size());
}

qsizetype cvxProcessRun::MessageIndex() const
{
    QMutexLocker locker(&d->lock);
    return d->index;
}

void cvxProcessRun::ClearMessages()
{
    QMutexLocker locker(&d->lock);
    d->stack.clear();
    d->index = 0;
}

cvxProcessReporter cvxProcessRun::Reporter() const
{
    return cvxProcessReporter(d);
}

cvxProcessProgress cvxProcessRun::Percent(qint64 value, qint64 max)
{
    if (max <= 0)
        return {0, 0, {}};
    const double percent = static_cast<double>(value) / static_cast<double>(max) * 100.0;
    return {100, static_cast<qint64>(std::trunc(percent)), {}};
}
