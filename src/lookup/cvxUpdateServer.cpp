/*
 * Collects the update server's address, the proxy and the program's version, and builds the
 * network request and proxy of a download from them. FromPreferences takes a snapshot in Settings;
 * Request and Proxy work from that alone, so a changed preference takes effect only with a new
 * snapshot.
 */
#include "cvxUpdateServer.h"

#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "cvxHttpSender.h"
#include "cvxUrlJoin.h"
#include "cvxVersion.h"

namespace cvxUpdateServer {

Settings FromPreferences(const cvxBuildInfo& build)
{
    Settings settings;
    settings.address = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QLatin1String(MPref2::kUrlServeurMiseAJour)));
    settings.useProxy = MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QStringLiteral("proxy/utiliser_proxy")));
    settings.proxyHost = MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("proxy/URL")));
    settings.proxyPort = MPref2::AsInteger(MPref2::PreferencesGetGlobalValue(QStringLiteral("proxy/port")));
    settings.versionText = build.VersionText();
    settings.shortVersion = build.versionCourte;
    settings.developmentBuild = build.Developpement();
    return settings;
}

QString VersionText(const QString& shortVersion, int stage, qint64 build)
{
    return cvxVersion::VersionText(shortVersion, stage, build);
}

// This and the next two functions use a default cvxBuildInfo, whereas FromPreferences uses the one
// it is given.
QString ProgramVersionText()
{
    return cvxBuildInfo().VersionText();
}

QString ProgramShortVersion()
{
    return cvxBuildInfo().versionCourte;
}

bool IsDevelopmentBuild()
{
    return cvxBuildInfo().Developpement();
}

QByteArray Referer(const QString& versionText)
{
    QString version = versionText;
    // Only dots are replaced: "5.2.1" gives "Cinovaxel_PC_5_2_1".
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QByteArrayLiteral("Cinovaxel_PC_") + version.toUtf8();
}

QByteArray UserAgent(const QString& versionText)
{
    return QByteArrayLiteral("Windows; CINOVAXEL; ") + versionText.toUtf8();
}

QUrl FileUrl(const QString& address, const QString& fileName)
{
    return cvxUrlJoin::Joined(address, fileName, {}, cvxUrlJoin::Slash::One);
}

QNetworkRequest Request(const Settings& settings, const QString& fileName)
{
    QNetworkRequest request(FileUrl(settings.address, fileName));
    // Both headers come from the full version text, not the short one; the Referer carries it with
    // underscores, the User-Agent unchanged.
    request.setRawHeader("Referer", Referer(settings.versionText));
    request.setRawHeader("User-Agent", UserAgent(settings.versionText));
    return request;
}

QNetworkProxy Proxy(const Settings& settings)
{
    return cvxHttpSender::ProxyOf(settings.useProxy, settings.proxyHost, settings.proxyPort);
}

} // namespace cvxUpdateServer
