/*
 * Declares the loan texts, each with its English wording, through CVX_TEXT. The %1 and %2 marks
 * are places for values put in at display time, while kDVDRendus has none because
 * cvxRetourPrets::Message puts the number in front of it.
 */
#pragma once

#include "cvxTexts.h"

// Texts of the loan windows and of the rename-borrower dialog.
namespace lsEmprunts {

CVX_TEXT(lsEmprunts, kAncienNom, "Old name")
CVX_TEXT(lsEmprunts, kAucunDVDRendu, "No movie returned.")
CVX_TEXT(lsEmprunts, kDateSaisie, "Date enter :")
CVX_TEXT(lsEmprunts, kDVDRendus, "movies returned.")
CVX_TEXT(lsEmprunts, kEmprunteDepuis, "Lend since %1 day(s)")
CVX_TEXT(lsEmprunts, kErreurDate, "Return date is incorrect.")
CVX_TEXT(lsEmprunts, kFilmsEmpruntesSelectionnes, "%1 movie(s) lent - %2 movie(s) checked.")
CVX_TEXT(lsEmprunts, kFilmsNonRendus, "%1 movie(s) not returned")
CVX_TEXT(lsEmprunts, kNouveauNom, "New name")
CVX_TEXT(lsEmprunts, kRetour, "Return")
CVX_TEXT(lsEmprunts, kRetourEnCours, "Returning…")
CVX_TEXT(lsEmprunts, kUnDVDRendu, "One movie returned.")

} // namespace lsEmprunts
