#pragma once

#include "cvxRunTally.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class cvxDatabase;

// A run over films, one step per film: the one loop every command on many films goes through (a
// copy, a move, a mark as seen, a rating, a lend, a return, a multiple edit, a take-out, a delete
// for good). Each step answers what became of its film; a failure that will come again for every
// film left (cvxDatabase::FailureLasts: a busy file, a full disk, a server gone) ends the run at
// once, the films not reached left not done; any other failure is handed to the error sink with
// the film's title and the run goes on. The tally then holds exactly the films to do again.
// A run is driven either whole (Run) or a film at a time (Next, from a window's timer).
// docs/decisions/film-run.md
class cvxFilmRun
{
public:
    enum class Outcome
    {
        Done,
        NotDone,
        // Nothing to do for this film (deleted meanwhile, already lent): neither done nor to do again.
        Skipped,
        KeptApart,
    };
    // Is handed each film in turn; it tells its title (Title) and its failures (Failed) to the run.
    using Step = std::function<Outcome(qint64 film, cvxFilmRun& run)>;
    // A film's failure when the run goes on; its detail names the film. Without one, the run keeps
    // the first for its end.
    using ErrorSink = std::function<void(const cvxError&)>;
    // The number of films handled so far, after each one.
    using Progress = std::function<void(qint64 handled)>;
    // What a run tells on its way, from the window that runs it: a film's failure when the run goes
    // on, and the titles of films as the window shows them, for the films the run could not read.
    struct Telling
    {
        ErrorSink onError{};
        std::function<QString(qint64 film)> titleOf{};
        // Read after each film of a run driven whole: true is the user's Stop.
        std::function<bool()> stopAsked{};
    };

    cvxFilmRun(QList<qint64> films, Step step, const Telling& telling);
    cvxFilmRun(QList<qint64> films, Step step)
        : cvxFilmRun(std::move(films), std::move(step), Telling{})
    {
    }

    // In a step: the current film's title, for what is told of it.
    void Title(const QString& title) { mTitle = title; }
    // In a step: the current film failed on db. A failure that lasts ends the run; any other is
    // handed to the sink. A file's wait that the user's Stop ended is that Stop. NotDone.
    Outcome Failed(cvxDatabase& db, const cvxError& failure);
    Outcome Failed(cvxDatabase& db);
    // In a step: the film is neither done nor safe to do again; the failure is told, with why, by
    // its title.
    Outcome KeptApart(cvxDatabase& db, cvxError failure, const QString& why);
    // In a step: a failure, not the database's, that every film left would meet ends the run here.
    // NotDone.
    Outcome Stop(const cvxError& failure)
    {
        mTally.Stop(failure);
        return Outcome::NotDone;
    }
    // In a step, after a write on db whose commit's answer was lost: the film it added looked for.
    // Seen there, Done; seen absent, the failure told, NotDone; not seen, told with why,
    // KeptApart.
    Outcome LostAnswer(cvxDatabase& db, qint64 added, const QString& why);

    // The next film's step; false once the run is over.
    bool Next();
    // Every film left, the run's turn given (cvxBusyWait::GiveTurn) and progress told after each.
    void Run(const Progress& progress = {});
    // Stop asked by the user: the films left stay not done.
    void Cancel() { mCancelled = true; }

    [[nodiscard]] bool Over() const { return mCancelled || mTally.Stopped() || mNext >= mFilms.size(); }
    [[nodiscard]] bool Cancelled() const { return mCancelled; }
    [[nodiscard]] qint64 Handled() const { return mNext; }
    [[nodiscard]] qint64 Total() const { return mFilms.size(); }
    // Films done, those skipped not counted.
    [[nodiscard]] qint64 DoneCount() const { return mTally.DoneCount() - mSkipped; }
    [[nodiscard]] qint64 SkippedCount() const { return mSkipped; }
    // Done, not done (tried, or left by a stop or a cancel) and kept apart; a film skipped is done:
    // the run again has nothing to do for it.
    [[nodiscard]] const cvxRunTally& Tally() const { return mTally; }

private:
    // A lasting failure stops the run; another goes to the sink or is kept, the film named unless it
    // is already.
    void Tell(cvxDatabase& db, const cvxError& failure, bool named);
    // A failure that does not last: to the sink, or kept.
    void Told(const cvxError& failure, bool named);
    // The current film's title: the step's, or the one the window shows.
    [[nodiscard]] QString currentTitle() const;
    // The failure of a film kept apart, with why by its title.
    [[nodiscard]] cvxError keptApart(cvxError failure, const QString& why) const;

    QList<qint64> mFilms;
    Step mStep;
    ErrorSink mOnError;
    cvxRunTally mTally;
    std::function<QString(qint64)> mTitleOf;
    std::function<bool()> mStopAsked;
    QString mTitle;
    qsizetype mNext = 0;
    qint64 mSkipped = 0;
    bool mCancelled = false;
};
