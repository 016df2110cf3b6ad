#include "cvxProcessRun.h"

#include "cvxThreads.h"

#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cmath>
#include <exception>

struct cvxProcessShared
{
    mutable QMutex lock;
    std::vector<cvxProcessMessage> stack; // guarded by lock
    qsizetype index = 0;                  // guarded by lock
    cvxProcessProgress progress;          // guarded by lock
    std::atomic<bool> cancelled{false};
    std::atomic<bool> running{false};
    std::atomic<bool> discard{false};

    void add(const QString& text, qint64 icon)
    {
        if (discard.load())
            return;
        QMutexLocker locker(&lock);
        stack.push_back({text, icon});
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
    return d->cancelled.load();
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
    d->cancelled.store(false);
    d->running.store(true);
    auto shared = d;
    mThread = std::make_unique<cvxThreads::Group>();
    mThread->startOrRunHere([shared, work = std::move(work)] {
        const cvxProcessReporter reporter(shared);
        // An exception may not leave a thread: it would end the program.
        try {
            work(reporter);
        } catch (const std::exception& e) {
            shared->add(QString::fromUtf8(e.what()), Process::Error);
        } catch (...) {
            shared->add(QStringLiteral("Unknown error"), Process::Error);
        }
        shared->running.store(false);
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
    d->cancelled.store(true);
}

bool cvxProcessRun::Cancelled() const
{
    return d->cancelled.load();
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
