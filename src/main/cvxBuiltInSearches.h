#pragma once

#include "cvxDBSearch.h"

// The side panel's built-in searches, each with one criterion and its stored name ("//...").
namespace cvxBuiltInSearches {

[[nodiscard]] cvxDBSearch TousMesFilms(bool includeOut);
[[nodiscard]] cvxDBSearch FilmsNonVus(bool includeOut);
[[nodiscard]] cvxDBSearch PretsEnCours(bool includeOut);
// The films whose ID is at least lastID: those added since the connection that read it. Films
// taken out of the collection are included.
[[nodiscard]] cvxDBSearch DerniersAjouts(qint64 lastID, bool includeOut = true);

} // namespace cvxBuiltInSearches
