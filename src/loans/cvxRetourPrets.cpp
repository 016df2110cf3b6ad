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

qint64 Rendre(cvxDatabase& db, const QList<qint64>& ids, const QString& date, const QString& format,
              const std::function<void(const cvxDBRecord&)>& filmRendu, QList<Echec>& echecs)
{
    const QString retour = Commun::ConversionDate(date, QLatin1String(Commun::kLOC2SQL), format);
    qint64 rendus = 0;
    for (const qint64 id : ids) {
        cvxDBRecord& film = db.ReadID(id, true);
        if (db.errorCode() != 0) {
            echecs.append({id, db.SQLError()});
            continue;
        }
        film.SetValue(QStringLiteral("DateRetour"), retour);
        film.SetValue(QStringLiteral("PretEnCours"), QStringLiteral("NON"));
        db.UpdateRecord(film);
        if (db.errorCode() != 0) {
            echecs.append({id, db.SQLError()});
            continue;
        }
        ++rendus;
        if (filmRendu)
            filmRendu(film);
    }
    return rendus;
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
