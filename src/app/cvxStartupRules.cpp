#include "cvxStartupRules.h"

#include "CommunTextes.h"
#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"
#include "cvxUpdateServer.h"
#include "lsCommuns.h"
#include "lsRechercheInternet.h"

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

cvxError ConnectionFailure(const cvxProfileDatabase& db, const cvxError& failure, bool stoppedByUser)
{
    const auto told = [&failure](const QString& title, const QString& message, bool withDetail = true) {
        return cvxError{0, title, message, withDetail ? failure.message : QString()};
    };
    const qint64 code = failure.code;
    if (!db.isSQLite()) {
        const QString server = db.host + QLatin1Char(':') + QString::number(db.port);
        // Stopped, not timed out: the server may be answering, it was not waited for.
        if (stoppedByUser)
            return told(lsRechercheInternet::kTraitementInterrompu(),
                        Commun::LibelleDynamique(lsApp::kAttenteServeurArretee(), server), false);
        // The client's codes: no server at that address (2002, 2003, 2005), or one that stays silent
        // (2013); the server's: a user or password refused (1044, 1045).
        if (code == 2002 || code == 2003 || code == 2005)
            return told(lsApp::kServeurInjoignable(), Commun::LibelleDynamique(lsApp::kServeurNeRepondPas(), server));
        if (code == 2006 || code == 2013)
            return told(lsApp::kServeurInjoignable(), Commun::LibelleDynamique(lsApp::kServeurMuet(), server));
        if (code == 1044 || code == 1045)
            return told(lsApp::kAccesRefuse(), Commun::LibelleDynamique(lsApp::kAccesRefuseMySQL(), db.user, db.base));
        return told(lsApp::kFichierDeDonneesIntrouvable(),
                    Commun::LibelleDynamique(lsApp::kBaseIntrouvableMySQL(), db.base), false);
    }
    if (code == cvxDatabase::kCodeDamagedFile)
        return told(lsApp::kFichierEndommage(),
                    Commun::LibelleDynamique(lsApp::kFichierEndommageOuIncorrect(), db.filename), false);
    if (code == cvxDatabase::kCodeFileNotFound)
        return told(lsApp::kFichierDeDonneesIntrouvable(),
                    Commun::LibelleDynamique(lsApp::kBaseIntrouvable(), db.filename), false);
    // SQLITE_BUSY and SQLITE_LOCKED, extended codes included: another program holds the file. Its
    // wait stopped by the user is told as the Stop, as a server's is.
    if (stoppedByUser)
        return told(lsRechercheInternet::kTraitementInterrompu(),
                    Commun::LibelleDynamique(lsApp::kFichierVerrouilleParUnAutre(), db.filename), false);
    if ((code & 0xff) == 5 || (code & 0xff) == 6)
        return told(lsApp::kFichierVerrouille(),
                    Commun::LibelleDynamique(lsApp::kFichierVerrouilleParUnAutre(), db.filename));
    return told(lsApp::kFichierInaccessible(),
                Commun::LibelleDynamique(lsApp::kFichierNePeutEtreOuvert(), db.filename));
}

} // namespace cvxStartupRules
