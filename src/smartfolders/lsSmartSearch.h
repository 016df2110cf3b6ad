#pragma once

#include "cvxTexts.h"

// Texts of the smart folder editor: its operator labels and its name line.
namespace lsSmartSearch {

CVX_TEXT(lsSmartSearch, kCommencePar, "begins with")
CVX_TEXT(lsSmartSearch, kcontient, "contains")
CVX_TEXT(lsSmartSearch, kEstCompriseEntre, "is between")
CVX_TEXT(lsSmartSearch, kEstDifferenteDe, "is different from")
CVX_TEXT(lsSmartSearch, kEstEgalA, "is equal to")
CVX_TEXT(lsSmartSearch, kEstEgaleA, "is equal to")
CVX_TEXT(lsSmartSearch, kEstFaux, "is false")
CVX_TEXT(lsSmartSearch, kEstPlusGrandeQue, "is greater or equal to")
CVX_TEXT(lsSmartSearch, kEstPlusPetiteQue, "is less than or equal to")
CVX_TEXT(lsSmartSearch, kEstVide, "is empty")
CVX_TEXT(lsSmartSearch, kEstVrai, "is true")
CVX_TEXT(lsSmartSearch, kNeContientPas, "does not contain")
CVX_TEXT(lsSmartSearch, kNEstPAsVide, "is not empty")
CVX_TEXT(lsSmartSearch, kNomDeLaRecherche, "Name this search")
CVX_TEXT(lsSmartSearch, kSeTerminePar, "ends with")

} // namespace lsSmartSearch

// The save's message for an empty name is the publishing run's text of the same key; the accessor
// lives here so that the editor needs nothing of the publishing library.
namespace lsSmartSearch {
[[nodiscard]] inline QString kLeNomDuModeleNePeutEtreVide(const QString& language = {})
{
    return ::cvxTexts::lookup("lsPublication.kLeNomDuModeleNePeutEtreVide", "Template name cannnot be empty", language);
}
} // namespace lsSmartSearch
