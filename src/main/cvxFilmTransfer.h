#pragma once

#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"
#include "cvxRunTally.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Copies or moves films of the open database into another profile's database, over a second
// connection of its own, film by film. A failed film is handed to the error sink and skipped;
// the films before it stay copied or moved. A failure that will repeat for every film left (a
// server gone) is not handed to the sink: it ends the run, kept in the result's tally.
class cvxFilmTransfer
{
public:
    // A failed film, with the code and message of the database that failed.
    using ErrorSink = std::function<void(const cvxError&)>;
    // The number of films handled so far, after each one.
    using Progress = std::function<void(qint64 handled)>;

    struct Result
    {
        qint64 done = 0;   // films copied, or moved whole
        qint64 failed = 0; // films tried and left where they were
        // Films done and not done, and the failure that ended the run before the last film.
        cvxRunTally tally;
        // The open database's own count changes by these.
        qint64 addedToOpenDatabase = 0;
        qint64 deletedFromOpenDatabase = 0;
        // The IDs in the open database of the films moved whole, in the order of the selection.
        QList<qint64> moved;
        // The IDs of the films not copied or not moved, failed or not tried, in the same order.
        QList<qint64> notDone;
        // Those of them whose copy stays in the target while the source holds them still, or may:
        // moved again, they would be copied again.
        QList<qint64> copyKept;
    };

    // sameDatabase: the target designates the open profile's database.
    cvxFilmTransfer(cvxDatabase& source, cvxProfileDatabase target, bool sameDatabase, QString tempFolder = {});
    ~cvxFilmTransfer();
    cvxFilmTransfer(const cvxFilmTransfer&) = delete;
    cvxFilmTransfer& operator=(const cvxFilmTransfer&) = delete;

    // Connects the target. False, with the reason in Refusal(), unless it answers as a current
    // database: an old or damaged one would take films half-written.
    [[nodiscard]] bool OpenTarget();
    [[nodiscard]] const cvxError& Refusal() const { return mRefusal; }

    // Each film again in the target, with its poster's stored bytes, without loans or entry data,
    // in the collection, entered on day ("YYYY-MM-DD").
    Result Copy(const QList<qint64>& ids, const QString& day, const ErrorSink& onError = {},
                const Progress& progress = {});
    // Each film whole into the target, poster and loans in one transaction; only once that has
    // been committed is it deleted from the open database. When the delete fails, the target's
    // copy goes again so that the film is in one place only; but when the open database's server
    // lost its answer to the delete's commit, the copy stays: the film counts as moved once the
    // open database is seen without it, else as not moved, the sink told that it may be in both.
    Result Move(const QList<qint64>& ids, const ErrorSink& onError = {}, const Progress& progress = {});

    // What a copy clears on the record read from the open database.
    static void ResetForCopy(cvxDBRecord& rec, const QString& day);

private:
    cvxDatabase& mSource;
    cvxProfileDatabase mTargetSettings;
    bool mSameDatabase = false;
    QString mTempFolder;
    std::unique_ptr<cvxDatabase> mTarget;
    cvxError mRefusal;
};
