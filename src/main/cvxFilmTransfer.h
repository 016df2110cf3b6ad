#pragma once

#include "cvxDatabase.h"
#include "cvxFilmRun.h"
#include "cvxFilmTransferJournal.h"
#include "cvxProfileDatabase.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Copies or moves films of the open database into another profile's database, over a second
// connection of its own, film by film through a cvxFilmRun. A failed film is handed to the error sink and skipped;
// the films before it stay copied or moved. A failure that will repeat for every film left (a
// server gone, a file another program holds) is not handed to the sink: it ends the run, kept in
// the result's tally. An add to the target whose commit went unanswered is looked for there
// before the film is counted: seen there it is done, seen absent not done, and when the target
// can't be read it is kept apart and named to the sink.
// A move is one commit where one connection reaches both databases and its engine makes that one
// commit (two SQLite files in a rollback journal, two prefixes of one MySQL base); otherwise, and
// between two files as well, it is recorded (cvxFilmTransferJournal) from before the
// target's commit until the open database no longer holds the film; every copy or move first finishes the moves out of
// the open database that a crash cut short, and keeps apart the films of those it can't finish. A film deleted
// meanwhile is skipped.
class cvxFilmTransfer
{
public:
    using ErrorSink = cvxFilmRun::ErrorSink;
    // The number of films handled so far, after each one.
    using Progress = std::function<void(qint64 handled)>;

    struct Result
    {
        // Each film copied or moved whole (done), left where it was (not done), or kept apart:
        // a copy in the target while the open database holds the film too, or may; and the failure
        // that ended the run before the last film.
        cvxRunTally tally;
        // The open database's own count changes by these.
        qint64 addedToOpenDatabase = 0;
        qint64 deletedFromOpenDatabase = 0;
        // Films of moves cut short earlier that the run finished: gone from the open database, and
        // counted in deletedFromOpenDatabase.
        QList<qint64> finishedMoves;
        // Films deleted meanwhile, counted done: nothing was left to do for them.
        qint64 skipped = 0;
    };

    // What finishing the moves cut short out of a database did.
    struct CutMoves
    {
        // The films it deleted from that database, their copy being in the other profile.
        QList<qint64> finished;
        // Those it could not finish: a profile that can't be read, a film changed since on either
        // side. They stay recorded, and are kept apart by every copy or move.
        QStringList unfinished;
        // Those held here only, the other profile's file being gone (goneFiles) while a profile
        // still names it. They stay recorded until no profile does.
        QStringList onlyHere;
        QStringList goneFiles;
        // Those recorded as moved into this database itself, by its name or another name of its
        // file (otherNames): no move makes one; each film is left here, and its entry dropped.
        QStringList intoItself;
        QStringList otherNames;
        // The record could not be read or written.
        cvxError failure;
        // The films named, in one message; empty when all went well.
        [[nodiscard]] cvxError Message() const;
    };
    // For the start: the moves out of the open database (source, connected from sourceSettings)
    // that a crash cut short, finished as far as they can be. Each other profile is found among the
    // profiles by its database.
    [[nodiscard]] static CutMoves FinishCutMoves(cvxDatabase& source, const cvxProfileDatabase& sourceSettings,
                                                 const QString& tempFolder = {});

    // sameDatabase: the target designates the open profile's database. The source is connected
    // from sourceSettings, by default the open profile's (the default profile's).
    cvxFilmTransfer(cvxDatabase& source, cvxProfileDatabase target, bool sameDatabase, QString tempFolder = {},
                    const std::optional<cvxProfileDatabase>& sourceSettings = {});
    ~cvxFilmTransfer();
    cvxFilmTransfer(const cvxFilmTransfer&) = delete;
    cvxFilmTransfer& operator=(const cvxFilmTransfer&) = delete;

    // Connects the target. False, with the reason in Refusal(), unless it answers as a current
    // database: an old or damaged one would take films half-written.
    [[nodiscard]] bool OpenTarget();
    [[nodiscard]] const cvxError& Refusal() const { return mRefusal; }

    // Each film again in the target, with its poster's stored bytes, without loans or entry data,
    // in the collection, entered on day ("YYYY-MM-DD").
    Result Copy(const QList<qint64>& ids, const QString& day, const cvxFilmRun::Telling& telling = {},
                const Progress& progress = {});
    // Each film whole into the target, poster and loans in one transaction; only once that has
    // been committed is it deleted from the open database. When the delete fails, the target's
    // copy goes again so that the film is in one place only; but when the open database's server
    // lost its answer to the delete's commit, or the copy can't go again, the copy stays: the
    // film counts as moved once the open database is seen without it, else it is kept apart, the
    // sink told that it may be in both.
    Result Move(const QList<qint64>& ids, const cvxFilmRun::Telling& telling = {}, const Progress& progress = {});

    // What a copy clears on the record read from the open database.
    static void ResetForCopy(cvxDBRecord& rec, const QString& day);

private:
    // Before a run: the moves cut short finished, into the result; the record of moves not read or
    // written is the failure that ends the run before its first film.
    [[nodiscard]] cvxError FinishCutMoves(Result& result);
    // In a move's step, once the film and its loans are read: the film added to the target in a
    // transaction of its own, recorded before the commit. Done with newID, or what became of it.
    // The record is film's as the open database holds it, and stays so.
    cvxFilmRun::Outcome AddRecorded(qint64 film, const cvxDBRecord& rec, const cvxDBBorrowerList& loans, qint64& newID,
                                    cvxFilmRun& run);
    // Between two SQLite files both in a rollback journal, or two prefixes of one MySQL base: the
    // add there and the delete here in one commit on the target's connection (which has the open
    // database's file attached), so that no kill parts them. Done, or the film left where it was;
    // none when a file was found in WAL, the film then to go in two commits as the rest.
    std::optional<cvxFilmRun::Outcome> MoveInOneCommit(qint64 film, const cvxDBRecord& rec,
                                                       const cvxDBBorrowerList& loans, cvxFilmRun& run);
    // Once for a run: the open database's file attached to the target's connection (false, with
    // the target's error, when it could not be); detached at the run's end, or once a file is
    // found in WAL and the rest of the run goes in two commits.
    [[nodiscard]] bool AttachSource();
    void DetachSource();
    // The record of a film's move, before its new ID is known: the film by its ID in the open
    // database, never by one an add wrote into a record.
    [[nodiscard]] cvxFilmTransferJournal::Entry EntryOf(qint64 film, const cvxDBRecord& rec) const;

    cvxDatabase& mSource;
    cvxProfileDatabase mSourceSettings;
    cvxFilmTransferJournal mJournal;
    cvxProfileDatabase mTargetSettings;
    bool mSameDatabase = false;
    bool mInOneCommit = false;
    bool mAttached = false;
    QString mTempFolder;
    std::unique_ptr<cvxDatabase> mTarget;
    cvxError mRefusal;
};
