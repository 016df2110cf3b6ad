#include "cvxFilmTransfer.h"

#include "CommunTextes.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lscvxDB.h"

#include <QCoreApplication>

namespace {

// What became of one film; a failure that will repeat also stops the run's tally.
enum class Outcome
{
    Done,
    NotDone,
    KeptApart, // in the target, or maybe, while the open database holds it too
};

// A film failed on db, as the failure says: told to the sink, or the end of the run when every
// film left would fail the same way.
Outcome failed(cvxDatabase& db, const cvxError& failure, cvxFilmTransfer::Result& result,
               const cvxFilmTransfer::ErrorSink& onError)
{
    if (db.FailureLasts())
        result.tally.Stop(failure);
    else if (onError)
        onError(failure);
    return Outcome::NotDone;
}

Outcome failed(cvxDatabase& db, cvxFilmTransfer::Result& result, const cvxFilmTransfer::ErrorSink& onError)
{
    return failed(db, db.SQLError(), result, onError);
}

// Kept apart, the failure told with why, by the film's title.
Outcome keptApart(cvxDatabase& db, cvxError failure, const QString& why, const QString& title,
                  cvxFilmTransfer::Result& result, const cvxFilmTransfer::ErrorSink& onError)
{
    failure.detail = Commun::LibelleDynamique(why, title) + QLatin1String("\r\r") + failure.detail;
    (void)failed(db, failure, result, onError);
    return Outcome::KeptApart;
}

// After a failed add to the target. An add whose commit went unanswered is looked for first: Done,
// with its ID in newID, when the target kept it after all.
Outcome addFailed(cvxDatabase& target, const QString& title, qint64& newID, cvxFilmTransfer::Result& result,
                  const cvxFilmTransfer::ErrorSink& onError)
{
    if (!target.WriteOutcomeUnknown())
        return failed(target, result, onError);
    const cvxError failure = target.SQLError();
    const qint64 id = target.UnansweredAddID();
    const std::optional<bool> kept = target.HoldsFilm(id);
    if (kept == true) {
        newID = id;
        return Outcome::Done;
    }
    if (kept == false)
        return failed(target, failure, result, onError);
    return keptApart(target, failure, lsPrincipal::kAjoutInconnu(), title, result, onError);
}

Outcome movedWhole(cvxFilmTransfer::Result& result)
{
    ++result.deletedFromOpenDatabase;
    return Outcome::Done;
}

void step(const cvxFilmTransfer::Progress& progress, qint64 handled)
{
    if (progress)
        progress(handled);
    QCoreApplication::processEvents();
}

// Hands each film to `handle`, which answers what became of it and gives its title, and marks it
// in the tally; the progress follows each film.
template <typename Handle>
cvxFilmTransfer::Result eachFilm(const QList<qint64>& ids, const cvxFilmTransfer::Progress& progress, Handle handle)
{
    cvxFilmTransfer::Result result;
    result.tally = cvxRunTally(ids);
    qint64 handled = 0;
    for (const qint64 id : ids) {
        QString title;
        switch (handle(id, title, result)) {
        case Outcome::Done:
            result.tally.MarkDone(id);
            break;
        case Outcome::NotDone:
            result.tally.MarkNotDone(id, title);
            break;
        case Outcome::KeptApart:
            result.tally.MarkKeptApart(id, title);
            break;
        }
        if (result.tally.Stopped())
            break;
        step(progress, ++handled);
    }
    return result;
}

} // namespace

cvxFilmTransfer::cvxFilmTransfer(cvxDatabase& source, cvxProfileDatabase target, bool sameDatabase, QString tempFolder)
    : mSource(source)
    , mTargetSettings(std::move(target))
    , mSameDatabase(sameDatabase)
    , mTempFolder(std::move(tempFolder))
{
}

cvxFilmTransfer::~cvxFilmTransfer() = default;

bool cvxFilmTransfer::OpenTarget()
{
    mTarget = std::make_unique<cvxDatabase>();
    mTarget->SetTempFolder(mTempFolder);
    const cvxDatabase::ErrorCodes answer = mTargetSettings.Connect(*mTarget);
    if (answer == cvxDatabase::DBOpenError) {
        mRefusal = mTarget->SQLError();
    } else if (answer != cvxDatabase::DBOk) {
        mRefusal = {qint64(answer), lsCommuns::kErreurSQL(), lsCommuns::kMessageSQL() + QLatin1String(" : "),
                    lscvxDB::kLaBaseDoitEtreMiseAJour()};
    } else {
        mRefusal = {};
        return true;
    }
    mTarget.reset();
    return false;
}

void cvxFilmTransfer::ResetForCopy(cvxDBRecord& rec, const QString& day)
{
    rec.SetValue(QStringLiteral("IDEmprunt"), qint64(-1));
    rec.SetValue(QStringLiteral("Emprunteur"), QStringLiteral(""));
    rec.SetValue(QStringLiteral("DateEmprunt"), QStringLiteral("0000-00-00"));
    rec.SetValue(QStringLiteral("DateRetour"), QStringLiteral("0000-00-00"));
    rec.SetValue(QStringLiteral("EntreeType"), QStringLiteral(""));
    rec.SetValue(QStringLiteral("EntreeSource"), QStringLiteral(""));
    rec.SetValue(QStringLiteral("EntreeDate"), day);
    rec.SetValue(QStringLiteral("EntreePrix"), QStringLiteral("0"));
    rec.SetValue(QStringLiteral("Sortie"), QStringLiteral("NON"));
    rec.SetValue(QStringLiteral("SortieType"), QStringLiteral(""));
    rec.SetValue(QStringLiteral("SortieDestinataire"), QStringLiteral(""));
    rec.SetValue(QStringLiteral("SortieDate"), QStringLiteral("0000-00-00"));
    rec.SetValue(QStringLiteral("SortiePrix"), QStringLiteral("0"));
}

cvxFilmTransfer::Result cvxFilmTransfer::Copy(const QList<qint64>& ids, const QString& day, const ErrorSink& onError,
                                              const Progress& progress)
{
    if (!mTarget)
        return {};
    return eachFilm(ids, progress, [&](qint64 id, QString& title, Result& result) {
        cvxDBRecord& rec = mSource.ReadID(id, true);
        if (mSource.errorCode() != 0)
            return failed(mSource, result, onError);
        title = rec.TitreVF;
        ResetForCopy(rec, day);
        qint64 newID = mTarget->AddRecord(rec);
        const Outcome outcome =
            mTarget->errorCode() == 0 ? Outcome::Done : addFailed(*mTarget, title, newID, result, onError);
        if (outcome == Outcome::Done && mSameDatabase)
            ++result.addedToOpenDatabase;
        return outcome;
    });
}

cvxFilmTransfer::Result cvxFilmTransfer::Move(const QList<qint64>& ids, const ErrorSink& onError,
                                              const Progress& progress)
{
    if (!mTarget)
        return {};
    return eachFilm(ids, progress, [&](qint64 id, QString& title, Result& result) {
        cvxDBRecord rec = mSource.ReadID(id, true);
        if (mSource.errorCode() != 0)
            return failed(mSource, result, onError);
        title = rec.TitreVF;
        const cvxDBBorrowerList loans = mSource.ReadAllBorrowID(id);
        if (mSource.errorCode() != 0)
            return failed(mSource, result, onError);
        qint64 newID = mTarget->AddRecord(rec, &loans);
        if (mTarget->errorCode() != 0) {
            const Outcome added = addFailed(*mTarget, title, newID, result, onError);
            if (added != Outcome::Done)
                return added;
        }
        mSource.DeleteID(id);
        if (mSource.errorCode() != 0 && mSource.WriteOutcomeUnknown()) {
            // Never undone on a guess: a film in both profiles can be mended, a lost one can't.
            const cvxError failure = mSource.SQLError();
            const std::optional<bool> stayed = mSource.HoldsFilm(id);
            if (stayed == false)
                return movedWhole(result);
            return keptApart(mSource, failure,
                             stayed == true ? lsPrincipal::kDeplacementDansLesDeux()
                                            : lsPrincipal::kDeplacementInconnu(),
                             title, result, onError);
        }
        if (mSource.errorCode() != 0) {
            (void)failed(mSource, result, onError);
            mTarget->DeleteID(newID);
            if (mTarget->errorCode() != 0)
                return keptApart(*mTarget, mTarget->SQLError(), lsPrincipal::kDeplacementDansLesDeux(), title, result,
                                 onError);
            return Outcome::NotDone;
        }
        return movedWhole(result);
    });
}
