#include "cvxFilmTransfer.h"

#include "CommunTextes.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lscvxDB.h"

namespace {

using Outcome = cvxFilmRun::Outcome;

// After a failed add to the target. An add whose commit went unanswered is looked for first: Done,
// with its ID in newID, when the target kept it after all.
Outcome addFailed(cvxDatabase& target, qint64& newID, cvxFilmRun& run)
{
    if (!target.WriteOutcomeUnknown())
        return run.Failed(target);
    const qint64 id = target.UnansweredAddID();
    const Outcome outcome = run.LostAnswer(target, id, lsPrincipal::kAjoutInconnu());
    if (outcome == Outcome::Done)
        newID = id;
    return outcome;
}

// Each film through the run; the progress follows each film.
template <typename Handle>
cvxFilmTransfer::Result eachFilm(const QList<qint64>& ids, const cvxFilmTransfer::Progress& progress,
                                 const cvxFilmRun::Telling& telling, Handle handle)
{
    cvxFilmTransfer::Result result;
    cvxFilmRun run(
        ids, [&](qint64 id, cvxFilmRun& r) { return handle(id, r, result); }, telling);
    run.Run(progress);
    result.tally = run.Tally();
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

cvxFilmTransfer::Result cvxFilmTransfer::Copy(const QList<qint64>& ids, const QString& day,
                                              const cvxFilmRun::Telling& telling, const Progress& progress)
{
    if (!mTarget)
        return {};
    return eachFilm(ids, progress, telling, [&](qint64 id, cvxFilmRun& run, Result& result) {
        cvxDBRecord& rec = mSource.ReadID(id, true);
        if (mSource.errorCode() != 0)
            return run.Failed(mSource);
        run.Title(rec.TitreVF);
        ResetForCopy(rec, day);
        qint64 newID = mTarget->AddRecord(rec);
        const Outcome outcome = mTarget->errorCode() == 0 ? Outcome::Done : addFailed(*mTarget, newID, run);
        if (outcome == Outcome::Done && mSameDatabase)
            ++result.addedToOpenDatabase;
        return outcome;
    });
}

cvxFilmTransfer::Result cvxFilmTransfer::Move(const QList<qint64>& ids, const cvxFilmRun::Telling& telling,
                                              const Progress& progress)
{
    if (!mTarget)
        return {};
    return eachFilm(ids, progress, telling, [&](qint64 id, cvxFilmRun& run, Result& result) {
        const auto movedWhole = [&result] {
            ++result.deletedFromOpenDatabase;
            return Outcome::Done;
        };
        cvxDBRecord rec = mSource.ReadID(id, true);
        if (mSource.errorCode() != 0)
            return run.Failed(mSource);
        run.Title(rec.TitreVF);
        const cvxDBBorrowerList loans = mSource.ReadAllBorrowID(id);
        if (mSource.errorCode() != 0)
            return run.Failed(mSource);
        qint64 newID = mTarget->AddRecord(rec, &loans);
        if (mTarget->errorCode() != 0) {
            const Outcome added = addFailed(*mTarget, newID, run);
            if (added != Outcome::Done)
                return added;
        }
        mSource.DeleteID(id);
        if (mSource.errorCode() != 0 && mSource.WriteOutcomeUnknown()) {
            // Never undone on a guess: a film in both profiles can be mended, a lost one can't.
            const cvxError failure = mSource.SQLError();
            const std::optional<bool> stayed = mSource.HoldsFilm(id);
            if (stayed == false)
                return movedWhole();
            return run.KeptApart(mSource, failure,
                                 stayed == true ? lsPrincipal::kDeplacementDansLesDeux()
                                                : lsPrincipal::kDeplacementInconnu());
        }
        if (mSource.errorCode() != 0) {
            (void)run.Failed(mSource);
            mTarget->DeleteID(newID);
            if (mTarget->errorCode() != 0)
                return run.KeptApart(*mTarget, mTarget->SQLError(), lsPrincipal::kDeplacementDansLesDeux());
            return Outcome::NotDone;
        }
        return movedWhole();
    });
}
