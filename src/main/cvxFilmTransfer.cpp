#include "cvxFilmTransfer.h"

#include "CommunTextes.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lscvxDB.h"

#include <QCoreApplication>

namespace {

// What became of one film.
enum class Outcome
{
    Done,
    Failed,
    Stopped, // a failure that will repeat: the films left are not tried
};

// A film failed on db, as the failure says: told to the sink, or the end of the run when every
// film left would fail the same way.
Outcome failed(cvxDatabase& db, const cvxError& failure, cvxFilmTransfer::Result& result,
               const cvxFilmTransfer::ErrorSink& onError)
{
    if (db.FailureLasts()) {
        result.tally.Stop(failure);
        return Outcome::Stopped;
    }
    if (onError)
        onError(failure);
    return Outcome::Failed;
}

Outcome failed(cvxDatabase& db, cvxFilmTransfer::Result& result, const cvxFilmTransfer::ErrorSink& onError)
{
    return failed(db, db.SQLError(), result, onError);
}

Outcome movedWhole(qint64 id, cvxFilmTransfer::Result& result)
{
    ++result.deletedFromOpenDatabase;
    result.moved.append(id);
    return Outcome::Done;
}

void step(const cvxFilmTransfer::Progress& progress, qint64 handled)
{
    if (progress)
        progress(handled);
    QCoreApplication::processEvents();
}

// Hands each film to `handle`, which answers what became of it, and counts it; the progress
// follows each film.
template <typename Handle>
cvxFilmTransfer::Result eachFilm(const QList<qint64>& ids, const cvxFilmTransfer::Progress& progress, Handle handle)
{
    cvxFilmTransfer::Result result;
    result.tally = cvxRunTally(ids.size());
    qint64 handled = 0;
    for (const qint64 id : ids) {
        const Outcome outcome = handle(id, result);
        if (outcome == Outcome::Stopped) {
            result.notDone << ids.mid(handled);
            break;
        }
        if (outcome == Outcome::Done) {
            ++result.done;
            result.tally.MarkDone();
        } else {
            ++result.failed;
            result.notDone << id;
        }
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
    return eachFilm(ids, progress, [&](qint64 id, Result& result) {
        cvxDBRecord& rec = mSource.ReadID(id, true);
        if (mSource.errorCode() != 0)
            return failed(mSource, result, onError);
        ResetForCopy(rec, day);
        (void)mTarget->AddRecord(rec);
        if (mTarget->errorCode() != 0)
            return failed(*mTarget, result, onError);
        if (mSameDatabase)
            ++result.addedToOpenDatabase;
        return Outcome::Done;
    });
}

cvxFilmTransfer::Result cvxFilmTransfer::Move(const QList<qint64>& ids, const ErrorSink& onError,
                                              const Progress& progress)
{
    if (!mTarget)
        return {};
    return eachFilm(ids, progress, [&](qint64 id, Result& result) {
        cvxDBRecord rec = mSource.ReadID(id, true);
        if (mSource.errorCode() != 0)
            return failed(mSource, result, onError);
        const cvxDBBorrowerList loans = mSource.ReadAllBorrowID(id);
        if (mSource.errorCode() != 0)
            return failed(mSource, result, onError);
        const qint64 newID = mTarget->AddRecord(rec, &loans);
        if (mTarget->errorCode() != 0)
            return failed(*mTarget, result, onError);
        mSource.DeleteID(id);
        if (mSource.errorCode() != 0 && mSource.WriteOutcomeUnknown()) {
            // Never undone on a guess: a film in both profiles can be mended, a lost one can't.
            cvxError failure = mSource.SQLError();
            const std::optional<bool> stayed = mSource.HoldsFilm(id);
            if (stayed == false)
                return movedWhole(id, result);
            result.copyKept << id;
            failure.detail = Commun::LibelleDynamique(stayed == true ? lsPrincipal::kDeplacementDansLesDeux()
                                                                     : lsPrincipal::kDeplacementInconnu(),
                                                      rec.TitreVF) +
                             QLatin1String("\r\r") + failure.detail;
            return failed(mSource, failure, result, onError);
        }
        if (mSource.errorCode() != 0) {
            const Outcome outcome = failed(mSource, result, onError);
            mTarget->DeleteID(newID);
            if (mTarget->errorCode() != 0 && failed(*mTarget, result, onError) == Outcome::Stopped)
                return Outcome::Stopped;
            return outcome;
        }
        return movedWhole(id, result);
    });
}
