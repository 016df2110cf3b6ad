#pragma once

#include "cvxError.h"

// The count of a run over many films (a copy, a move, an import, an export, a publishing), and the
// failure that ended it early. A failure that would come again for every film left (a server
// connection that is lost and won't open again, a full disk, a site that is gone) ends the run at
// once: it is told in one message with the films done and not done, never once per film.
class cvxRunTally
{
public:
    cvxRunTally() = default;
    explicit cvxRunTally(qint64 total)
        : mTotal(total)
    {
    }

    // Films that are done for good: committed, written, or sent and answered.
    void MarkDone(qint64 films = 1) { mDone += films; }
    // Ends the run on a failure that will repeat; the first one stays, the films not done so far
    // stay not done.
    void Stop(const cvxError& failure);

    [[nodiscard]] bool Stopped() const { return mStopped; }
    [[nodiscard]] const cvxError& Failure() const { return mFailure; }
    [[nodiscard]] qint64 Total() const { return mTotal; }
    [[nodiscard]] qint64 DoneCount() const { return mDone; }
    [[nodiscard]] qint64 NotDoneCount() const { return mTotal > mDone ? mTotal - mDone : 0; }

    // The one message of a stopped run: its failure as it came, then the counts line the caller
    // made from DoneCount and NotDoneCount in its own words.
    [[nodiscard]] cvxError StopMessage(const QString& counts) const;

private:
    qint64 mTotal = 0;
    qint64 mDone = 0;
    bool mStopped = false;
    cvxError mFailure;
};
