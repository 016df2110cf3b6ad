#include "CommunValeurs.h"

#include <cmath>
#include <limits>

namespace Commun {

QString LignesCR(QString texte)
{
    texte.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    texte.replace(u'\n', u'\r');
    return texte;
}

qint64 EntierBorne(double valeur)
{
    // Past 2^63 a conversion to an integer is undefined: clamp first.
    constexpr double limite = 9.2e18;
    if (std::isnan(valeur))
        return 0;
    if (valeur >= limite)
        return std::numeric_limits<qint64>::max();
    if (valeur <= -limite)
        return std::numeric_limits<qint64>::min();
    return qRound64(valeur);
}

} // namespace Commun
