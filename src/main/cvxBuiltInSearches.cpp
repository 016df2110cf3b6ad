/*
 * Builds the ready-made film searches, each one a single criterion passed through a shared helper
 * that also sets the name and the includeOut choice.
 */
#include "cvxBuiltInSearches.h"

namespace cvxBuiltInSearches {
namespace {

// The searches that test for empty, true or false pass an empty value, as the operator says it
// all.
cvxDBSearch make(const QString& type, const char* column, const QString& op, const QString& value, bool includeOut,
                 const QString& name)
{
    cvxDBSearch search;
    (void)search.AddCriteria(type, QLatin1String(column), op, value, {});
    search.SetIncludeOut(includeOut);
    search.SetName(name);
    return search;
}

} // namespace

using namespace cvxSearchKeys;

cvxDBSearch TousMesFilms(bool includeOut)
{
    return make(kTexte, "TitreVF", kNEstPasVide, {}, includeOut, QStringLiteral("//Tous mes films"));
}

cvxDBSearch FilmsNonVus(bool includeOut)
{
    return make(kBooleen, "FilmVu", kEstFaux, {}, includeOut, QStringLiteral("//Films non vus"));
}

cvxDBSearch PretsEnCours(bool includeOut)
{
    return make(kBooleen, "PretEnCours", kEstVrai, {}, includeOut, QStringLiteral("//Prêts en cours"));
}

cvxDBSearch DerniersAjouts(qint64 lastID, bool includeOut)
{
    // The comparison is strict: with lastID 120, films from ID 121 on match and 120 itself does
    // not.
    return make(kNumerique, "ID", kEstPlusGrandQue, QString::number(lastID), includeOut,
                QStringLiteral("//Derniers ajouts"));
}

} // namespace cvxBuiltInSearches
