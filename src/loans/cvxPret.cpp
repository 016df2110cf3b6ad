#include "cvxPret.h"

#include "CommunConversions.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"

namespace cvxPret {

QString DateAffichee(const QDate& date, const QString& format)
{
    return Commun::ConversionDate(date.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(Commun::kSQL2LOC),
                                  format);
}

bool SaisieValide(const QString& emprunteur, const QString& date, const QString& format)
{
    if (emprunteur.isEmpty())
        return false;
    // ControleDate also accepts "no date", which a loan can't have.
    const QString stored = Commun::ConversionDate(date, QLatin1String(Commun::kLOC2SQL), format);
    return !stored.startsWith(QLatin1String("0000-00-00")) && Commun::ControleDate(date, format);
}

Resultat PreterFilm(cvxDatabase& db, qint64 filmID, const QString& emprunteur, const QString& date,
                    const QString& format)
{
    cvxDBRecord& record = db.ReadID(filmID, false);
    if (db.errorCode() == cvxDatabase::kCodeFilmNotFound)
        return Resultat::Introuvable;
    if (db.errorCode() != 0)
        return Resultat::Echec;
    if (record.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
        return Resultat::DejaPrete;
    record.SetValue(QStringLiteral("Emprunteur"), emprunteur);
    record.SetValue(QStringLiteral("DateEmprunt"),
                    Commun::ConversionDate(date, QLatin1String(Commun::kLOC2SQL), format).left(10));
    record.SetValue(QStringLiteral("DateRetour"), QStringLiteral("0000-00-00"));
    record.SetValue(QStringLiteral("PretEnCours"), QStringLiteral("OUI"));
    db.UpdateRecord(record);
    return db.errorCode() == 0 ? Resultat::Prete : Resultat::Echec;
}

} // namespace cvxPret
