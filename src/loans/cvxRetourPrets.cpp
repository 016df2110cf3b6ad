/*
 * Records the return of lent films and words the result. The main Rendre hands cvxFilmRun a step
 * that reads, changes and writes one film, then returns the run's tally with the number written.
 * The other overload opens a connection and delegates to it, or builds a stopped tally when the
 * connection fails.
 */
#include "cvxRetourPrets.h"

#include "CommunConversions.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"
#include "lsEmprunts.h"

namespace cvxRetourPrets {

bool DateValide(const QString& date, const QString& format)
{
    // Emptiness is tested apart because the date check lets an empty date through, which a loan
    // may have but a return may not.
    if (date.isEmpty() || !Commun::ControleDate(date, format))
        return false;
    const QString debut = date.left(10);
    return debut != QLatin1String("00/00/0000") && debut != QLatin1String("0000-00-00");
}

Retour Rendre(cvxDatabase& db, const QList<qint64>& ids, const QString& date, const QString& format,
              const std::function<void(const cvxDBRecord&)>& filmRendu, const cvxFilmRun::Telling& telling,
              const cvxFilmRun::Progress& progress)
{
    // Converted once, before the run, so every film gets the same stored date.
    const QString retour = Commun::ConversionDate(date, QLatin1String(Commun::kLOC2SQL), format);
    cvxFilmRun run(
        ids,
        [&](qint64 id, cvxFilmRun& r) {
            // Not read, the poster is left as it is stored.
            cvxDBRecord& film = db.ReadID(id, false);
            // A film deleted since it was ticked is no failure: it is skipped and the run goes on.
            if (db.errorCode() == cvxDatabase::kCodeFilmNotFound)
                return cvxFilmRun::Outcome::Skipped;
            if (db.errorCode() != 0)
                return r.Failed(db);
            r.Title(film.TitreVF);
            film.SetValue(QStringLiteral("DateRetour"), retour);
            film.SetValue(QStringLiteral("PretEnCours"), QStringLiteral("NON"));
            db.UpdateRecord(film);
            if (db.errorCode() != 0)
                return r.Failed(db);
            // Reached only after a successful write, so the callback never hears of a film whose
            // return was not stored.
            if (filmRendu)
                filmRendu(film);
            return cvxFilmRun::Outcome::Done;
        },
        telling);
    run.Run(progress);
    // The two can differ: a skipped film is done in the tally but was not written.
    return {run.Tally(), run.DoneCount()};
}

Retour Rendre(const cvxProfileDatabase& base, const QString& tempFolder, const QList<qint64>& ids, const QString& date,
              const QString& format, const std::function<void(const cvxDBRecord&)>& filmRendu,
              const cvxFilmRun::Telling& telling, const cvxFilmRun::Progress& progress)
{
    cvxDatabase db;
    db.SetTempFolder(tempFolder);
    if (base.Connect(db) != cvxDatabase::DBOpenError)
        return Rendre(db, ids, date, format, filmRendu, telling, progress);
    // No film can be returned without the database: told once, as a run stopped before its first.
    Retour retour{cvxRunTally(ids)};
    retour.bilan.SetTitleOf(telling.titleOf);
    // db is still alive here, so its error can be passed on as the reason for the stop.
    retour.bilan.Stop(db.SQLError());
    return retour;
}

QString Message(qint64 rendus)
{
    if (rendus == 0)
        return lsEmprunts::kAucunDVDRendu();
    if (rendus == 1)
        return lsEmprunts::kUnDVDRendu();
    return QString::number(rendus) + QLatin1Char(' ') + lsEmprunts::kDVDRendus();
}

} // namespace cvxRetourPrets
