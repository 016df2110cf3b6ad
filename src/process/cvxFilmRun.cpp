#include "cvxFilmRun.h"

#include "CommunTextes.h"
#include "cvxBusyWait.h"
#include "cvxDatabase.h"
#include "lsCommuns.h"

cvxFilmRun::cvxFilmRun(QList<qint64> films, Step step, const Telling& telling)
    : mFilms(std::move(films))
    , mStep(std::move(step))
    , mOnError(telling.onError)
    , mTally(mFilms)
    , mTitleOf(telling.titleOf)
    , mStopAsked(telling.stopAsked)
{
    mTally.SetTitleOf(mTitleOf);
    // One wait for a held file, the run's own, however the command met the file before.
    cvxBusyWait::ForgetHeld();
}

void cvxFilmRun::Tell(cvxDatabase& db, const cvxError& failure, bool named)
{
    mTally.Failed(db, failure, [this, named](const cvxError& failed) { Told(failed, named); });
}

void cvxFilmRun::Told(const cvxError& failure, bool named)
{
    cvxError told = failure;
    // The box of a run that goes on says which film it was.
    const QString title = currentTitle();
    if (!named && !title.isEmpty())
        told.detail = QLatin1Char('"') + title + QLatin1String("\"\r\r") + told.detail;
    if (mOnError)
        mOnError(told);
    else
        mTally.KeepFailure(told);
}

cvxFilmRun::Outcome cvxFilmRun::Failed(cvxDatabase& db, const cvxError& failure)
{
    // The server may have kept a write whose answer was lost: told not done, the film would be
    // taken again and could be written twice.
    if (db.WriteOutcomeUnknown())
        return KeptApart(db, failure, lsCommuns::kPeutEtreFait());
    // The user's Stop ended the wait for a file another program holds: the run ends stopped, as a
    // Stop between two films ends it, not as failed on the file.
    if (db.FileHeld() && (mCancelled || (mStopAsked && mStopAsked()))) {
        Cancel();
        return Outcome::NotDone;
    }
    Tell(db, failure, false);
    return Outcome::NotDone;
}

cvxFilmRun::Outcome cvxFilmRun::Failed(cvxDatabase& db)
{
    return Failed(db, db.SQLError());
}

QString cvxFilmRun::currentTitle() const
{
    // A step that read nothing (a delete) gave none: the window's title of the film.
    return !mTitle.isEmpty() || !mTitleOf ? mTitle : mTitleOf(mFilms.at(mNext));
}

cvxError cvxFilmRun::keptApart(cvxError failure, const QString& why) const
{
    failure.detail = Commun::LibelleDynamique(why, currentTitle()) + QLatin1String("\r\r") + failure.detail;
    return failure;
}

cvxFilmRun::Outcome cvxFilmRun::KeptApart(cvxDatabase& db, cvxError failure, const QString& why)
{
    Tell(db, keptApart(std::move(failure), why), true);
    return Outcome::KeptApart;
}

cvxFilmRun::Outcome cvxFilmRun::LostAnswer(cvxDatabase& db, qint64 added, const QString& why)
{
    const cvxError failure = db.SQLError();
    switch (mTally.LookAfterLostAnswer(
        db, added, {}, failure, [this](const cvxError& failed) { Told(failed, false); }, keptApart(failure, why),
        [this](const cvxError& failed) { Told(failed, true); })) {
    case cvxRunTally::Lost::Kept:
        return Outcome::Done;
    case cvxRunTally::Lost::NotKept:
        return Outcome::NotDone;
    case cvxRunTally::Lost::Unseen:
        break;
    }
    return Outcome::KeptApart;
}

bool cvxFilmRun::Next()
{
    if (Over())
        return false;
    const qint64 film = mFilms.at(mNext);
    mTitle.clear();
    const Outcome outcome = mStep(film, *this);
    switch (outcome) {
    case Outcome::Skipped:
        ++mSkipped;
        [[fallthrough]];
    case Outcome::Done:
        mTally.MarkDone(film);
        break;
    case Outcome::NotDone:
        mTally.MarkNotDone(film, mTitle);
        break;
    case Outcome::KeptApart:
        mTally.MarkKeptApart(film, mTitle);
        break;
    }
    ++mNext;
    return !Over();
}

void cvxFilmRun::Run(const Progress& progress)
{
    while (!Over()) {
        (void)Next();
        if (progress && !mTally.Stopped())
            progress(mNext);
        // The one pump: the turn the run's guard gives (cvxRunGuard), which hands the user's input
        // to the run's Stop only. Without one, nothing is handed on.
        (void)cvxBusyWait::GiveTurn();
        if (mStopAsked && mStopAsked())
            Cancel();
    }
}
