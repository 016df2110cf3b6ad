#include "cvxFilmTransfer.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "cvxSuperJournal.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"
#include "lscvxDB.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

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

// Each film through the run; the progress follows each film. A run refused before its first film
// leaves them all not done.
template <typename Handle>
cvxFilmTransfer::Result eachFilm(const QList<qint64>& ids, const cvxFilmTransfer::Progress& progress,
                                 const cvxFilmRun::Telling& telling, cvxFilmTransfer::Result result,
                                 const cvxError& refused, Handle handle)
{
    cvxFilmRun run(
        ids,
        [&](qint64 id, cvxFilmRun& r) {
            if (refused)
                return r.Stop(refused);
            return handle(id, r, result);
        },
        telling);
    run.Run(progress);
    result.tally = run.Tally();
    result.skipped = run.SkippedCount();
    return result;
}

// Settings as the record of a move keeps them: never a password; a file in the data folder by its
// place there.
cvxProfileDatabase withoutPassword(cvxProfileDatabase p)
{
    p.password.clear();
    return p;
}

// Whether one connection to target reaches source too, so that a move is one commit: two SQLite
// files (the target's connection attaches the source's), or two prefixes of one MySQL base seen by
// one login.
bool oneCommitReaches(const cvxProfileDatabase& source, const cvxProfileDatabase& target)
{
    if (source.isSQLite() || target.isSQLite())
        return source.isSQLite() && target.isSQLite();
    cvxProfileDatabase samePrefix = source;
    samePrefix.prefix = target.prefix;
    return samePrefix.SameDatabase(target);
}

// What a database holds under a film's ID, against what a move recorded of it.
enum class Seen
{
    Unread,
    Absent,
    AsRecorded,
    // A film under that ID, with another title or change stamp: the one moved, changed since,
    // or another; no one can tell which.
    Other
};

Seen seen(cvxDatabase& db, qint64 film, const QString& title, const QString& stamp)
{
    const cvxDBRecord& rec = db.ReadID(film, false);
    if (db.errorCode() == cvxDatabase::kCodeFilmNotFound)
        return Seen::Absent;
    if (db.errorCode() != 0)
        return Seen::Unread;
    return rec.TitreVF == title && rec.DateHeureMAJ == stamp ? Seen::AsRecorded : Seen::Other;
}

// A profile's SQLite file that is no longer there: what it held went with it.
bool fileGone(const cvxProfileDatabase& p)
{
    return p.isSQLite() && !QFileInfo(p.filename).exists() && !QFileInfo(p.filename).isSymLink();
}

// The other profiles' databases a finishing reads, each connected once.
class Targets
{
public:
    Targets(QString tempFolder, cvxDatabase* known, const cvxProfileDatabase* knownSettings)
        : mTempFolder(std::move(tempFolder))
        , mKnown(known)
        , mKnownSettings(knownSettings)
    {
    }

    // Whether a profile's settings reach that database.
    bool Named(const cvxProfileDatabase& target) const
    {
        if (mKnownSettings && mKnownSettings->SameConnection(target))
            return true;
        for (const QString& profile : MPref2::PreferencesGetProfilList())
            if (cvxProfileDatabase::FromPreferences(profile).SameConnection(target))
                return true;
        return false;
    }

    // The database of a profile whose settings reach that one; none when no profile does or it
    // won't open.
    cvxDatabase* Of(const cvxProfileDatabase& target)
    {
        if (mKnown && mKnownSettings && mKnownSettings->SameConnection(target))
            return mKnown;
        for (auto& [settings, db] : mOpened)
            if (settings.SameConnection(target))
                return db.get();
        for (const QString& profile : MPref2::PreferencesGetProfilList()) {
            const cvxProfileDatabase settings = cvxProfileDatabase::FromPreferences(profile);
            if (!settings.SameConnection(target))
                continue;
            auto db = std::make_unique<cvxDatabase>();
            db->SetTempFolder(mTempFolder);
            // A profile that won't open is tried once per finishing.
            const bool open = settings.Connect(*db) != cvxDatabase::DBOpenError;
            mOpened.emplace_back(target, open ? std::move(db) : nullptr);
            return mOpened.back().second.get();
        }
        return nullptr;
    }

private:
    QString mTempFolder;
    cvxDatabase* mKnown;
    const cvxProfileDatabase* mKnownSettings;
    std::vector<std::pair<cvxProfileDatabase, std::unique_ptr<cvxDatabase>>> mOpened;
};

// Each recorded move out of source taken up. An entry goes only on what is known: the film gone
// from here, or its copy not there (the add never kept, or deleted since), or the other profile's
// file gone and no profile naming it any more; where the other profile holds the film as added and
// this one as moved, the move is finished first. Whatever can't be read or told apart (a film
// changed on either side since) stays recorded and named.
cvxFilmTransfer::CutMoves finishCut(cvxDatabase& source, const cvxProfileDatabase& sourceSettings,
                                    cvxFilmTransferJournal& journal, Targets& targets)
{
    cvxFilmTransfer::CutMoves cut;
    if (!journal.Active())
        return cut;
    if ((cut.failure = journal.Read()))
        return cut;
    // A super-journal a killed move left beside its target is proven the program's by the entry
    // alone: it goes while the entry is there, whatever this run is and wherever it goes.
    QStringList targetFiles;
    for (const cvxFilmTransferJournal::Entry& e : journal.Of(sourceSettings))
        if (e.target.isSQLite() && !targetFiles.contains(e.target.filename))
            targetFiles << e.target.filename;
    for (const QString& file : targetFiles)
        cvxSuperJournal::RemoveLeft(file);
    const auto drop = [&](const cvxFilmTransferJournal::Entry& e) {
        if (const cvxError failed = journal.Remove(sourceSettings, e.film); failed && !cut.failure)
            cut.failure = failed;
    };
    for (const cvxFilmTransferJournal::Entry& e : journal.IntoItself(sourceSettings)) {
        cut.intoItself << e.title;
        const QString name = QDir::toNativeSeparators(e.target.filename);
        if (!cut.otherNames.contains(name))
            cut.otherNames << name;
    }
    if (const cvxError failed = journal.DropIntoItself(sourceSettings))
        cut.failure = failed;
    for (const cvxFilmTransferJournal::Entry& e : journal.Of(sourceSettings)) {
        const Seen here = seen(source, e.film, e.title, e.stamp);
        if (here == Seen::Unread) {
            cut.unfinished << e.title;
            continue;
        }
        if (here == Seen::Absent) {
            drop(e);
            continue;
        }
        cvxDatabase* target = targets.Of(e.target);
        if (!target && fileGone(e.target)) {
            // Its copy went with the file: once no profile names that file, the film here is the
            // only one.
            if (targets.Named(e.target)) {
                cut.onlyHere << e.title;
                if (!cut.goneFiles.contains(e.target.filename))
                    cut.goneFiles << e.target.filename;
            } else {
                drop(e);
            }
            continue;
        }
        const Seen there = target ? seen(*target, e.newFilm, e.title, e.newStamp) : Seen::Unread;
        if (there == Seen::Absent) {
            drop(e);
            continue;
        }
        if (there != Seen::AsRecorded || here != Seen::AsRecorded) {
            cut.unfinished << e.title;
            continue;
        }
        source.DeleteID(e.film);
        const bool deleted =
            source.errorCode() == 0 || (source.WriteOutcomeUnknown() && source.HoldsFilm(e.film) == false);
        if (!deleted) {
            qWarning().noquote() << "move cut short not finished:" << source.errorMessage();
            cut.unfinished << e.title;
            continue;
        }
        cut.finished << e.film;
        drop(e);
    }
    return cut;
}

} // namespace

cvxError cvxFilmTransfer::CutMoves::Message() const
{
    if (failure)
        return failure;
    const auto quoted = [](const QStringList& titles) {
        QStringList q;
        for (const QString& title : titles)
            q << QLatin1Char('"') + title + QLatin1Char('"');
        return q.join(QLatin1String(", "));
    };
    QStringList told;
    if (!unfinished.isEmpty())
        told << Commun::LibelleDynamique(lsPrincipal::kDeplacementsAFinir(), QString::number(unfinished.size()),
                                         quoted(unfinished));
    if (!onlyHere.isEmpty())
        told << Commun::LibelleDynamique(lsPrincipal::kDeplacementsIciSeulement(), QString::number(onlyHere.size()),
                                         quoted(onlyHere), goneFiles.join(QLatin1String(", ")));
    if (!intoItself.isEmpty())
        told << Commun::LibelleDynamique(lsPrincipal::kDeplacementsVersLuiMeme(), QString::number(intoItself.size()),
                                         otherNames.join(QLatin1String(", ")), quoted(intoItself));
    if (told.isEmpty())
        return {};
    return {0, lsPrincipal::kDeplacementsInterrompus(), told.join(QLatin1String("\n\n")), {}};
}

cvxFilmTransfer::CutMoves cvxFilmTransfer::FinishCutMoves(cvxDatabase& source, const cvxProfileDatabase& sourceSettings,
                                                          const QString& tempFolder)
{
    // What killed moves left beside the profiles' files, the targets of one-commit moves, and what
    // a killed bring-in left in the data folder.
    for (const QString& profile : MPref2::PreferencesGetProfilList())
        if (const cvxProfileDatabase p = cvxProfileDatabase::FromPreferences(profile); p.isSQLite())
            cvxSuperJournal::RemoveLeft(p.filename);
    cvxFilmTransferJournal journal;
    journal.RemoveLeftByKilledBringIns();
    Targets targets(tempFolder, nullptr, nullptr);
    return finishCut(source, withoutPassword(sourceSettings), journal, targets);
}

cvxError cvxFilmTransfer::FinishCutMoves(Result& result)
{
    Targets targets(mTempFolder, mTarget.get(), &mTargetSettings);
    const CutMoves cut = finishCut(mSource, mSourceSettings, mJournal, targets);
    result.finishedMoves = cut.finished;
    result.deletedFromOpenDatabase += cut.finished.size();
    return cut.failure;
}

cvxFilmTransfer::cvxFilmTransfer(cvxDatabase& source, cvxProfileDatabase target, bool sameDatabase, QString tempFolder,
                                 const std::optional<cvxProfileDatabase>& sourceSettings)
    : mSource(source)
    , mSourceSettings(withoutPassword(sourceSettings.value_or(cvxProfileDatabase::FromPreferences())))
    , mTargetSettings(std::move(target))
    , mSameDatabase(sameDatabase)
    , mInOneCommit(!sameDatabase && oneCommitReaches(mSourceSettings, mTargetSettings))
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
        if (mTargetSettings.isSQLite())
            cvxSuperJournal::RemoveLeft(mTargetSettings.filename);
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
    Result start;
    const cvxError refused = FinishCutMoves(start);
    return eachFilm(ids, progress, telling, start, refused, [&](qint64 id, cvxFilmRun& run, Result& result) {
        cvxDBRecord& rec = mSource.ReadID(id, true);
        if (mSource.errorCode() == cvxDatabase::kCodeFilmNotFound)
            return Outcome::Skipped;
        if (mSource.errorCode() != 0)
            return run.Failed(mSource);
        run.Title(rec.TitreVF);
        // A move of it was cut short and could not be finished: it may be in the other profile.
        if (mJournal.Holds(mSourceSettings, id))
            return Outcome::KeptApart;
        ResetForCopy(rec, day);
        qint64 newID = mTarget->AddRecord(rec);
        const Outcome outcome = mTarget->errorCode() == 0 ? Outcome::Done : addFailed(*mTarget, newID, run);
        if (outcome == Outcome::Done && mSameDatabase)
            ++result.addedToOpenDatabase;
        return outcome;
    });
}

cvxFilmRun::Outcome cvxFilmTransfer::AddRecorded(qint64 film, const cvxDBRecord& read, const cvxDBBorrowerList& loans,
                                                 qint64& newID, cvxFilmRun& run)
{
    // The add writes the target's IDs into the record it is given: a copy of its own.
    cvxDBRecord rec = read;
    if (!mJournal.Active()) {
        newID = mTarget->AddRecord(rec, &loans);
        return mTarget->errorCode() == 0 ? Outcome::Done : addFailed(*mTarget, newID, run);
    }
    cvxFilmTransferJournal::Entry entry = EntryOf(film, read);
    // The film's new ID and stamp are known only inside the add's transaction: the record is
    // written there, before the commit.
    const auto failedInside = [&] {
        const cvxError failure = mTarget->SQLError();
        mTarget->RollbackTransaction();
        return run.Failed(*mTarget, failure);
    };
    if (!mTarget->StartTransaction())
        return run.Failed(*mTarget);
    newID = mTarget->AddRecord(rec, &loans);
    if (mTarget->errorCode() != 0)
        return failedInside();
    entry.newFilm = newID;
    entry.newStamp = mTarget->ReadID(newID, false).DateHeureMAJ;
    if (mTarget->errorCode() != 0)
        return failedInside();
    if (const cvxError unrecorded = mJournal.Add(entry)) {
        mTarget->RollbackTransaction();
        // Every film would fail the same way: without the record, no move is safe.
        (void)mJournal.Remove(mSourceSettings, entry.film);
        return run.Stop(unrecorded);
    }
    if (mTarget->CommitTransaction())
        return Outcome::Done;
    const Outcome outcome = mTarget->WriteOutcomeUnknown()
                                ? run.LostAnswer(*mTarget, newID, lsPrincipal::kAjoutInconnu())
                                : run.Failed(*mTarget);
    // Kept apart, the entry stays: the next run looks there again.
    if (outcome == Outcome::NotDone)
        (void)mJournal.Remove(mSourceSettings, entry.film);
    return outcome;
}

cvxFilmTransferJournal::Entry cvxFilmTransfer::EntryOf(qint64 film, const cvxDBRecord& rec) const
{
    cvxFilmTransferJournal::Entry entry;
    entry.source = mSourceSettings;
    entry.target = withoutPassword(mTargetSettings);
    entry.film = film;
    entry.title = rec.TitreVF;
    entry.stamp = rec.DateHeureMAJ;
    return entry;
}

bool cvxFilmTransfer::AttachSource()
{
    if (mAttached || !mSourceSettings.isSQLite())
        return true;
    mAttached = mTarget->AttachFile(mSourceSettings.filename);
    return mAttached;
}

void cvxFilmTransfer::DetachSource()
{
    if (mAttached)
        mTarget->DetachFile();
    mAttached = false;
}

std::optional<cvxFilmRun::Outcome> cvxFilmTransfer::MoveInOneCommit(qint64 id, const cvxDBRecord& read,
                                                                    const cvxDBBorrowerList& loans, cvxFilmRun& run)
{
    // The add writes the target's IDs into the record it is given, and the film may go the
    // two-commit way after this try: a copy of its own.
    cvxDBRecord rec = read;
    const bool file = mSourceSettings.isSQLite();
    const auto failed = [&] {
        const cvxError failure = mTarget->SQLError();
        mTarget->RollbackTransaction();
        return run.Failed(*mTarget, failure);
    };
    // Attached once the open database's own connection has read the first film: a file another
    // program holds is met there, under its own name.
    if (!AttachSource())
        return run.Failed(*mTarget);
    if (!mTarget->StartTransaction())
        return failed();
    const qint64 newID = mTarget->AddRecord(rec, &loans);
    if (mTarget->errorCode() != 0)
        return failed();
    mTarget->DeleteOtherID(id, mSourceSettings.prefix);
    if (mTarget->errorCode() != 0)
        return failed();
    // Both files written, so both held: no other program can put either in WAL before the commit.
    // One found there makes this film and the rest of the run two commits.
    if (file) {
        const std::optional<bool> one = mTarget->AttachedCommitIsOne();
        if (!one)
            return failed();
        if (!*one) {
            mTarget->RollbackTransaction();
            DetachSource();
            mInOneCommit = false;
            return std::nullopt;
        }
    }
    // Between two files the record covers the commit too: SQLite ties the two files' journals by
    // their full paths, so a commit cut short, its folder then found at another path, recovers in
    // each file apart where its journals could not be freed first (cvxSuperJournal::
    // FreeFoundElsewhere), and the record then finishes the move.
    std::optional<cvxFilmTransferJournal::Entry> entry;
    if (file && mJournal.Active()) {
        entry = EntryOf(id, read);
        entry->newFilm = newID;
        entry->newStamp = mTarget->ReadID(newID, false).DateHeureMAJ;
        if (mTarget->errorCode() != 0)
            return failed();
        if (const cvxError unrecorded = mJournal.Add(*entry)) {
            mTarget->RollbackTransaction();
            (void)mJournal.Remove(mSourceSettings, id);
            return run.Stop(unrecorded);
        }
    }
    const auto unrecord = [&] {
        if (entry)
            (void)mJournal.Remove(mSourceSettings, id);
    };
    // A failed commit is rolled back, over both.
    const bool committed = mTarget->CommitTransaction();
    const cvxError failure = mTarget->SQLError();
    const bool unknown = !committed && mTarget->WriteOutcomeUnknown();
    if (committed)
        return Outcome::Done;
    if (!unknown) {
        unrecord();
        return run.Failed(*mTarget, failure);
    }
    // One whose answer was lost did both or neither: the copy it added tells which, looked for on
    // the connection that met the silence, in what is left of that step's wait. The open
    // database's connection goes to the same server, and would wait on it again.
    const Outcome outcome = run.LostAnswer(*mTarget, newID, lsPrincipal::kDeplacementUnCommitInconnu());
    // Kept apart, the entry stays: the next run looks there again.
    if (outcome == Outcome::NotDone)
        unrecord();
    return outcome;
}

cvxFilmTransfer::Result cvxFilmTransfer::Move(const QList<qint64>& ids, const cvxFilmRun::Telling& telling,
                                              const Progress& progress)
{
    if (!mTarget)
        return {};
    Result start;
    cvxError refused = FinishCutMoves(start);
    // Two names of one file: the target's connection would meet its own lock on every film.
    if (!refused && !mSameDatabase && mSourceSettings.isSQLite() && mTargetSettings.isSQLite() &&
        mSourceSettings.SameFile(mTargetSettings))
        refused = {0,
                   lsCommuns::kErreur(),
                   Commun::LibelleDynamique(lsPrincipal::kDeplacementUnSeulFichier(),
                                            QDir::toNativeSeparators(mTargetSettings.filename),
                                            QDir::toNativeSeparators(mSourceSettings.filename)),
                   {}};
    Result ran = eachFilm(ids, progress, telling, start, refused, [&](qint64 id, cvxFilmRun& run, Result& result) {
        // Once the open database no longer holds the film, the record of its move goes.
        const auto movedWhole = [&] {
            if (const cvxError failed = mJournal.Remove(mSourceSettings, id))
                qWarning().noquote() << "move recorded still:" << failed.text();
            ++result.deletedFromOpenDatabase;
            return Outcome::Done;
        };
        const cvxDBRecord rec = mSource.ReadID(id, true);
        if (mSource.errorCode() == cvxDatabase::kCodeFilmNotFound)
            return Outcome::Skipped;
        if (mSource.errorCode() != 0)
            return run.Failed(mSource);
        run.Title(rec.TitreVF);
        if (mJournal.Holds(mSourceSettings, id))
            return Outcome::KeptApart;
        const cvxDBBorrowerList loans = mSource.ReadAllBorrowID(id);
        if (mSource.errorCode() != 0)
            return run.Failed(mSource);
        if (mInOneCommit) {
            if (const std::optional<Outcome> moved = MoveInOneCommit(id, rec, loans, run))
                return *moved == Outcome::Done ? movedWhole() : *moved;
        }
        qint64 newID = -1;
        if (const Outcome added = AddRecorded(id, rec, loans, newID, run); added != Outcome::Done)
            return added;
        mSource.DeleteID(id);
        if (mSource.errorCode() != 0 && mSource.WriteOutcomeUnknown()) {
            // Never undone on a guess: a film in both profiles can be mended, a lost one can't. The
            // record stays, for the next run to finish the move.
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
            (void)mJournal.Remove(mSourceSettings, id);
            return Outcome::NotDone;
        }
        return movedWhole();
    });
    DetachSource();
    return ran;
}
