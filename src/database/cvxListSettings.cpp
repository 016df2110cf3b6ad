/*
 * Gathers the active profile's cell forms and its choice of sorting titles without articles into
 * one object.
 */
#include "cvxListSettings.h"

#include "MPref2.h"

cvxListSettings cvxListSettings::FromProfile()
{
    cvxListSettings settings;
    settings.forms = cvxListCellForms::FromProfile();
    settings.sortWithoutArticles =
        MPref2::AsBoolean(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/tri_sans_articles")));
    return settings;
}
