#include "cvxRetourPrets.h"

#include "CommunConversions.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "lsEmprunts.h"

namespace cvxRetourPrets {

bool DateValide(const QString& date, const QString& format)
{
    if (date.isEmpty() || !Commun::ControleDate(date, format))
        return false;
    const QString debut = date.left(10);
    return debut != QLatin1String("00/00/0000") && debut != QLatin1String("0000-00-00");
}

Retour Rendre(cvxDatabase& db, const QList<qint64>& ids, const QString& date, const QString& format,
              const std::function<void(const cvxDBRecord&)>& filmRendu, const cvxFilmRun::Telling& telling)
{
    const QString retour = Commun::ConversionDate(date, QLatin1String(Commun::kLOC2SQL), format);
    cvxFilmRun run(
        ids,
        [&](qint64 id, cvxFilmRun& r) {
            cvxDBRecord& film = db.ReadID(id, true);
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
            if (filmRendu)
                filmRendu(film);
            return cvxFilmRun::Outcome::Done;
        },
        telling);
    run.Run();
    return {run.Tally(), run.DoneCount()};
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
