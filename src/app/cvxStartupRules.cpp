#include "cvxStartupRules.h"

#include "CommunTextes.h"
#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"
#include "cvxUpdateServer.h"
#include "lsCommuns.h"

#include <QStringList>

namespace cvxStartupRules {

QList<qint64> PosterSizes()
{
    QList<qint64> sizes;
    for (qint64 width = 75; width <= 250; width += 25)
        sizes.append(width);
    for (qint64 width = 300; width <= 800; width += 50)
        sizes.append(width);
    return sizes;
}

QString TitleBase()
{
    return QStringLiteral("Cinovaxel ") + cvxUpdateServer::ProgramShortVersion();
}

QString DevelopmentSuffix()
{
    return cvxUpdateServer::IsDevelopmentBuild() ? QStringLiteral("  ") + lsCommuns::kVersionDeDeveloppement()
                                                 : QString();
}

QString WindowTitle(const QString& base, const QString& profile, const cvxProfileDatabase& db)
{
    const QString title = base + QStringLiteral(" - ") + profile;
    if (!db.isSQLite())
        return title + QStringLiteral(" (") + db.base + QLatin1Char('@') + db.host + QStringLiteral(" )");
    if (db.emplacement != QLatin1String("Externe"))
        return title;
    // The stored path may come from Windows: its name is what follows the last backslash.
    const QString name = db.filename.split(QLatin1Char('\\')).last();
    return title + QStringLiteral(" (") + name + QStringLiteral(" )");
}

cvxError ConnectionFailure(const cvxProfileDatabase& db, qint64 errorCode)
{
    if (!db.isSQLite())
        return {0,
                lsApp::kFichierDeDonneesIntrouvable(),
                Commun::LibelleDynamique(lsApp::kBaseIntrouvableMySQL(), db.base),
                {}};
    if (errorCode == cvxDatabase::kCodeDamagedFile)
        return {0,
                lsApp::kFichierEndommage(),
                Commun::LibelleDynamique(lsApp::kFichierEndommageOuIncorrect(), db.filename),
                {}};
    return {
        0, lsApp::kFichierDeDonneesIntrouvable(), Commun::LibelleDynamique(lsApp::kBaseIntrouvable(), db.filename), {}};
}

} // namespace cvxStartupRules
