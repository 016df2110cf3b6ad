/*
 * Puts up to four values into a text by plain replacement: a marker found several times is
 * replaced each time, and an empty value erases it.
 */
#include "CommunTextes.h"

namespace Commun {

QString LibelleDynamique(const QString& texte, const QString& valeur1, const QString& valeur2, const QString& valeur3,
                         const QString& valeur4)
{
    QString resultat = texte;
    resultat.replace(QLatin1String("%1"), valeur1);
    resultat.replace(QLatin1String("%2"), valeur2);
    resultat.replace(QLatin1String("%3"), valeur3);
    resultat.replace(QLatin1String("%4"), valeur4);
    return resultat;
}

} // namespace Commun
