#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace cvxThreads {
class Group;
}

// The icons of a progress message.
namespace Process {
enum Icons : qint64
{
    Alert = 0,
    Info = 1,
    Error = 2,
    OK = 3,
    None = 4,
};
} // namespace Process

// One queued message, with its icon code exactly as the caller gave it.
struct cvxProcessMessage
{
    QString Message;
    qint64 Icon = Process::None;
};

// The progress as a worker last recorded it: a percentage (Max 100) or nothing to show (Max 0).
struct cvxProcessProgress
{
    qint64 Max = 100;
    qint64 Value = 0;
    QString Message;
};

struct cvxProcessShared;

// What a worker gets of its run: a way to report and a way to see that a stop was asked.
// Copies are cheap and stay valid after the run's owner is gone.
class cvxProcessReporter
{
public:
    void ProcessAddMessage(const QString& text, qint64 icon) const;
    void ProcessSetProgression(qint64 value, qint64 max, const QString& text) const;
    [[nodiscard]] bool ProcessCancelled() const;

private:
    friend class cvxProcessRun;
    explicit cvxProcessReporter(std::shared_ptr<cvxProcessShared> shared);
    std::shared_ptr<cvxProcessShared> d;
};

// Runs one long operation on a worker thread, one worker per run, and keeps what the worker
// reports until the owner takes it. Where no thread can start, Start runs the work itself before
// it returns. The owner (a window, or any object with a timer) polls:
//
//     cvxProcessRun run;
//     run.Start([inputs](const cvxProcessReporter& r) {      // inputs copied, never widgets
//         for (int i = 0; i < n && !r.ProcessCancelled(); ++i) {
//             r.ProcessSetProgression(i, n, text);
//             r.ProcessAddMessage(line, Process::Info);
//         }
//     });
//     // every 100 ms on the owner's thread:
//     const bool running = run.Running();                   // read first: then nothing is missed
//     for (const auto& m : run.TakeMessages()) show(m);
//     const cvxProcessProgress p = run.Progress();
//     if (!running) { run.Wait(); ...the run is over }
//
// Messages and progress sit under one lock; the stop request is an atomic count that the worker
// polls between its steps. Inside a step, a wait for a file another program holds or for a MySQL
// server that does not answer ends at once at a stop the worker has not read yet (the statement
// fails); a stop it has read is its own to carry out, and what it does then (the import commits
// the films written) waits for a held file or row as usual, until it is asked again, but not for a
// server that keeps silent past the patience (cvxServerWait). An exception that leaves the work
// becomes an Error message and the run ends as usual, even with no memory left to queue the
// message, which then comes with a later take. Destroying the run asks the worker to stop and
// waits for it. docs/decisions/film-run.md, "A server that does not answer".
class cvxProcessRun
{
public:
    using Work = std::function<void(const cvxProcessReporter&)>;

    cvxProcessRun();
    ~cvxProcessRun();
    cvxProcessRun(const cvxProcessRun&) = delete;
    cvxProcessRun& operator=(const cvxProcessRun&) = delete;

    // Starts a worker for the work, clearing the stop request; false while a worker runs.
    [[nodiscard]] bool Start(Work work);

    // True from Start until the work has returned (its last messages are queued by then).
    [[nodiscard]] bool Running() const;

    // Waits for the worker thread to be gone; at once when none runs.
    void Wait();

    // The stop request: set by Cancel, cleared by the next Start.
    void Cancel();
    [[nodiscard]] bool Cancelled() const;

    // False for a work that must run whole and never reads the stop (a repair in one statement):
    // its waits then go on through a stop. Read by the next Start.
    void SetStopEndsWaits(bool ends);

    // Reporting, from any thread.
    void AddMessage(const QString& text, qint64 icon);
    void SetProgression(qint64 value, qint64 max, const QString& text);

    // While discarding, messages are dropped as they are queued, not kept for later.
    void SetDiscardMessages(bool discard);

    // The messages queued since the last call, oldest first; each is handed out once.
    [[nodiscard]] std::vector<cvxProcessMessage> TakeMessages();

    // The progress record, read as one.
    [[nodiscard]] cvxProcessProgress Progress() const;

    // Every message queued since the last ClearMessages, and how many were handed out.
    [[nodiscard]] qsizetype MessageCount() const;
    [[nodiscard]] qsizetype MessageIndex() const;
    void ClearMessages();

    [[nodiscard]] cvxProcessReporter Reporter() const;

    // The percentage the bar shows for a value out of a maximum: truncated, not clamped; a
    // maximum of 0 or less gives {Max 0, Value 0}.
    [[nodiscard]] static cvxProcessProgress Percent(qint64 value, qint64 max);

private:
    std::shared_ptr<cvxProcessShared> d;
    std::unique_ptr<cvxThreads::Group> mThread;
};
