/*
 * Checks, formats and stores a single loan. Dates reach the user in the display format and the
 * database in the stored one, with Commun::ConversionDate translating both ways. PreterFilm reads
 * the film's record, changes its loan fields and writes it back, telling the outcome by the error
 * code db holds after each call.
 */
#include "cvxPret.h"

#include "CommunConversions.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxTexts.h"

namespace cvxPret {

QString DateAffichee(const QDate& date, const QString& format)
{
    // Goes through the stored form, so the display format is applied by the same conversion as for
    // dates read from the database.
    return Commun::ConversionDate(date.toString(QStringLiteral("yyyy-MM-dd")), QLatin1String(Commun::kSQL2LOC), format);
}

bool SaisieValide(const QString& emprunteur, const QString& date, const QString& format)
{
    return !emprunteur.isEmpty() && Commun::ControleDate(date, format);
}

bool RenommageValide(const QString& ancienNom, const QString& nouveauNom)
{
    return !ancienNom.isEmpty() && !nouveauNom.isEmpty();
}

LBHistoriqueRowClass LigneHistorique(const QString& emprunteur, const QString& titre, const QString& dateEmprunt,
                                     const QString& dateRetour, const QString& format)
{
    LBHistoriqueRowClass row;
    row.Emprunteur = emprunteur;
    row.EmprunteurTag = emprunteur;
    row.TitreVF = titre;
    row.TitreVFTag = titre;
    row.DateEmprunt = Commun::ConversionDate(dateEmprunt, QLatin1String(Commun::kSQL2LOC), format);
    row.DateEmpruntTag = dateEmprunt;
    const QString retour = Commun::ConversionDate(dateRetour, QLatin1String(Commun::kSQL2LOC), format);
    // Tests the converted text, not the stored one, so any date that converts to nothing counts as
    // a running loan.
    if (!retour.isEmpty()) {
        row.DateRetour = retour;
        row.DateRetourTag = dateRetour;
    } else {
        row.DateRetour = cvxTexts::lookup("lsImpression.kEmpruntEnCours", "Lend");
        row.DateRetourTag = QStringLiteral("0000-00-00");
    }
    return row;
}

Resultat PreterFilm(cvxDatabase& db, qint64 filmID, const QString& emprunteur, const QString& date,
                    const QString& format)
{
    cvxDBRecord& record = db.ReadID(filmID, false);
    if (db.errorCode() == cvxDatabase::kCodeFilmNotFound)
        return Resultat::Introuvable;
    if (db.errorCode() != 0)
        return Resultat::Echec;
    // Tested before any field is set, so a refusal leaves the record untouched.
    if (record.PretEnCours.compare(QLatin1String("OUI"), Qt::CaseInsensitive) == 0)
        return Resultat::DejaPrete;
    record.SetValue(QStringLiteral("Emprunteur"), emprunteur);
    record.SetValue(QStringLiteral("DateEmprunt"),
                    Commun::ConversionDate(date, QLatin1String(Commun::kLOC2SQL), format));
    // The record may still carry the return date of an earlier loan; the new one must start
    // without it.
    record.SetValue(QStringLiteral("DateRetour"), QStringLiteral("0000-00-00"));
    record.SetValue(QStringLiteral("PretEnCours"), QStringLiteral("OUI"));
    db.UpdateRecord(record);
    return db.errorCode() == 0 ? Resultat::Prete : Resultat::Echec;
}

} // namespace cvxPret
