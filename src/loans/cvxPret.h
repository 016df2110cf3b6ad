#pragma once

#include "LBHistoriqueRowClass.h"

#include <QDate>
#include <QString>

class cvxDatabase;

// Lending one film: what the lend dialog checks and stores.
namespace cvxPret {

// Today's date in the display format ("JJ/MM/AAAA", "MM/JJ/AAAA" or "AAAA-MM-JJ").
[[nodiscard]] QString DateAffichee(const QDate& date, const QString& format);

// Whether a loan may be recorded: a borrower (blanks count) and a date that the display format
// accepts, or no date.
[[nodiscard]] bool SaisieValide(const QString& emprunteur, const QString& date, const QString& format);

// Whether a borrower may be renamed: an old name and a new one (blanks count).
[[nodiscard]] bool RenommageValide(const QString& ancienNom, const QString& nouveauNom);

// The history row of one loan, its dates as stored; a loan not yet returned shows "Lend".
[[nodiscard]] LBHistoriqueRowClass LigneHistorique(const QString& emprunteur, const QString& titre,
                                                   const QString& dateEmprunt, const QString& dateRetour,
                                                   const QString& format);

enum class Resultat
{
    Prete,     // the loan is stored
    DejaPrete, // the film is out on a loan already, which stays as it is
    Introuvable,
    Echec, // the database refused the write; errorCode/errorMessage tell why
};

// Lends the film from the given date (display format): its borrower, its loan date and its lent
// flag, saved. A film already lent is not lent again, so that its running loan stays in its history.
[[nodiscard]] Resultat PreterFilm(cvxDatabase& db, qint64 filmID, const QString& emprunteur, const QString& date,
                                  const QString& format);

} // namespace cvxPret
