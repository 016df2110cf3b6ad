#pragma once

#include "cvxError.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class cvxDatabase;

// What a run over many films (a copy, a move, an import, an export, a publishing) did with each
// film, and the failure that ended it early. A failure that would come again for every film left
// (a server connection that is lost and won't open again, a full disk, a busy file, a site that is
// gone) ends the run at once: it is told in one message with the films done and not done, never
// once per film. The films not done are what the run again should take; a film kept apart (a
// write whose outcome could not be seen, a move that left a copy on both sides) is told by name
// and never handed to a run again, which could make it twice.
class cvxRunTally
{
public:
    cvxRunTally() = default;
    // A run over these films (their IDs, or their numbers in what is imported), in this order.
    explicit cvxRunTally(QList<qint64> films);
    // A run that only counts its films.
    explicit cvxRunTally(qint64 total)
        : mTotal(total)
    {
    }

    // Done for good: committed, written, or sent and answered, or seen there after its answer
    // was lost.
    void MarkDone(qint64 film);
    void MarkDone(const QList<qint64>& films);
    // In a run that only counts.
    void CountDone(qint64 films = 1) { mCounted += films; }
    // Tried and not done; the title, when known, names it in the run's end.
    void MarkNotDone(qint64 film, const QString& title = {});
    // Neither done nor to be done again: told by its title.
    void MarkKeptApart(qint64 film, const QString& title);
    // Ends the run on a failure that will repeat; the first one stays, the films not marked so far
    // stay not done.
    void Stop(const cvxError& failure);

    // Hands on a failure of the run's.
    using Tell = std::function<void(const cvxError&)>;
    // A film's failure on db, told once: one that will come again for every film left
    // (cvxDatabase::FailureLasts: a busy or full file, a server gone) ends the run here, the films
    // not reached left not done; any other goes to tell and the run goes on.
    void Failed(cvxDatabase& db, const cvxError& failure, const Tell& tell);
    // What became of a write on db whose commit's answer was lost, looked for by the film it added
    // once db can be read again; a batch is all or nothing, its last film tells.
    enum class Lost
    {
        Kept,
        // Not kept: failure went through Failed with notKept.
        NotKept,
        // It can't be told: films are kept apart and unseen (the failure saying so) went through
        // Failed with tellUnseen.
        Unseen,
    };
    [[nodiscard]] Lost LookAfterLostAnswer(cvxDatabase& db, qint64 added, const QList<qint64>& films,
                                           const cvxError& failure, const Tell& notKept, const cvxError& unseen,
                                           const Tell& tellUnseen);

    // A film's failure that was not told when it came: the first stays, for the run's end.
    void KeepFailure(const cvxError& failure)
    {
        if (!mFirstFailure)
            mFirstFailure = failure;
    }
    [[nodiscard]] const cvxError& FirstFailure() const { return mFirstFailure; }

    [[nodiscard]] bool Stopped() const { return mStopped; }
    [[nodiscard]] const cvxError& Failure() const { return mFailure; }
    [[nodiscard]] qint64 Total() const { return mTotal; }
    [[nodiscard]] qint64 DoneCount() const { return mCounted + mDone; }
    [[nodiscard]] qint64 KeptApartCount() const { return mKept; }
    [[nodiscard]] qint64 NotDoneCount() const
    {
        const qint64 left = mTotal - DoneCount() - mKept;
        return left > 0 ? left : 0;
    }
    // Every film done, none kept apart.
    [[nodiscard]] bool AllDone() const { return NotDoneCount() == 0 && mKept == 0; }

    // The films in the run's order: done; not done, whether tried or left by a stop; kept apart.
    [[nodiscard]] QList<qint64> Done() const { return InState(State::Done); }
    [[nodiscard]] QList<qint64> NotDone() const { return InState(State::NotDone); }
    [[nodiscard]] QList<qint64> KeptApart() const { return InState(State::KeptApart); }
    // Done or kept apart, in the run's order: the films whose stored state may have changed, which
    // a list shows again as they are stored.
    [[nodiscard]] QList<qint64> MayHaveChanged() const;
    // Where the titles of films the run did not tell come from (the films a stop left).
    void SetTitleOf(std::function<QString(qint64)> titleOf) { mTitleOf = std::move(titleOf); }
    // These films by their titles, quoted, the first `most` of them and "…" for the others: a title
    // the run was told, else the one SetTitleOf gives. A film without either is among the others.
    [[nodiscard]] QString Titles(const QList<qint64>& films, int most = kTitlesTold) const;
    // The end of a run that counts: report (what was done), then, when films were not done, their
    // count in notDone's words ("%1 movie(s) not copied") with their names and `left`, where the
    // caller leaves them, and the films kept apart by name in keptApart's words ("%1 movie(s) to
    // check, …: %2", where the caller leaves them; by default, out of a list's selection); lines
    // ended by `line`.
    [[nodiscard]] QString Counts(const QString& report, const QString& notDone, const QString& left, QChar line,
                                 const QString& keptApart = {}) const;
    static constexpr int kTitlesTold = 5;

    // The one message of a stopped run: its failure as it came (or, for a run not stopped, the
    // first failure it kept), then the counts line the caller made from the counts in its own words.
    [[nodiscard]] cvxError StopMessage(const QString& counts) const;

private:
    enum class State : char
    {
        NotDone,
        Done,
        KeptApart,
    };
    void Mark(qint64 film, State state);
    [[nodiscard]] QList<qint64> InState(State state) const;

    QList<qint64> mFilms;
    QHash<qint64, State> mStates; // films not in it are not done
    QHash<qint64, QString> mTitles;
    std::function<QString(qint64)> mTitleOf;
    qint64 mTotal = 0;
    qint64 mCounted = 0;
    qint64 mDone = 0;
    qint64 mKept = 0;
    bool mStopped = false;
    cvxError mFailure;
    cvxError mFirstFailure;
};
