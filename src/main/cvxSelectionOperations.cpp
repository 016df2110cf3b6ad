/*
 * Writes a value or a new loan into a list of films, one record at a time. The public functions
 * differ in the change they hand to writeEach, which reads a film, applies the change and writes
 * the record back if the change answers true. A cvxFilmRun goes through the ids and is told the
 * outcome of each film.
 */
#include "cvxSelectionOperations.h"

#include <functional>

namespace cvxSelectionOperations {
namespace {

// For each film read without its poster: change answers whether to write it.
Result writeEach(cvxDatabase& db, const QList<qint64>& ids, const cvxFilmRun::Telling& telling,
                 const cvxFilmRun::Progress& progress, const std::function<bool(cvxDBRecord&)>& change)
{
    using Outcome = cvxFilmRun::Outcome;
    cvxFilmRun run(
        ids,
        [&](qint64 id, cvxFilmRun& r) {
            cvxDBRecord& rec = db.ReadID(id, false);
            // The database reports through errorCode, so it is looked at after the read and again
            // after the write. A film that is gone is told apart from a failure, and rec is not
            // used in either case.
            if (db.errorCode() == cvxDatabase::kCodeFilmNotFound)
                return Outcome::Skipped;
            if (db.errorCode() != 0)
                return r.Failed(db);
            r.Title(rec.TitreVF);
            if (!change(rec))
                return Outcome::Skipped;
            db.UpdateRecord(rec);
            return db.errorCode() == 0 ? Outcome::Done : r.Failed(db);
        },
        telling);
    run.Run(progress);
    // Read after Run has returned, since the outcomes are only known then.
    return {run.Tally(), run.DoneCount(), run.SkippedCount()};
}

} // namespace

Result MarquerSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& vu,
                        const cvxFilmRun::Telling& telling, const cvxFilmRun::Progress& progress)
{
    return writeEach(db, ids, telling, progress, [&vu](cvxDBRecord& rec) {
        rec.SetValue(QStringLiteral("FilmVu"), vu);
        return true;
    });
}

Result NoterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& note,
                      const cvxFilmRun::Telling& telling, const cvxFilmRun::Progress& progress)
{
    return writeEach(db, ids, telling, progress, [&note](cvxDBRecord& rec) {
        rec.SetValue(QStringLiteral("Note"), note);
        return true;
    });
}

Result PreterSelection(cvxDatabase& db, const QList<qint64>& ids, const QString& emprunteur, const QDate& today,
                       const cvxFilmRun::Telling& telling, const cvxFilmRun::Progress& progress)
{
    // Worked out once, so every film lent in the run carries the same text: 5 March 2024 gives
    // "2024-03-05".
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    return writeEach(db, ids, telling, progress, [&](cvxDBRecord& rec) {
        // "oui" counts as "OUI". The test comes before any SetValue, so a film already on loan is
        // neither changed nor written.
        if (rec.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
            return false;
        rec.SetValue(QStringLiteral("Emprunteur"), emprunteur);
        rec.SetValue(QStringLiteral("DateEmprunt"), date);
        rec.SetValue(QStringLiteral("PretEnCours"), QStringLiteral("OUI"));
        return true;
    });
}

} // namespace cvxSelectionOperations
