#pragma once

#include "cvxBuildInfo.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

// Requests to the maker's update server: the script catalogue and the version file. Its address
// is a setting; each request names the program in its Referer and User-Agent headers and goes
// through the proxy of the settings when one is set.
namespace cvxUpdateServer {

inline constexpr char kCatalogueDistant[] = "cvx_scripts.xml";
inline constexpr char kCatalogueLocal[] = "cinovaxel_scripts.xml";
inline constexpr char kVersionDistant[] = "cvx_version.xml";
inline constexpr char kVersionDistantDeveloppement[] = "cvx_version_DEVELOPPEMENT.xml";
inline constexpr char kVersionLocal[] = "cinovaxel_version.xml";

// What a request needs from the settings and the build.
struct Settings
{
    QString address; // scheme and host, optionally a path: "https://host" or "http://127.0.0.1:8080"
    bool useProxy = false;
    QString proxyHost;
    qint64 proxyPort = 0;
    QString versionText;           // VersionText() of the running program
    QString shortVersion;          // the three-field version the published one is compared with
    bool developmentBuild = false; // asks for the beta version file
};

// The global settings of the server's address and the proxy, and the version of a build.
[[nodiscard]] Settings FromPreferences(const cvxBuildInfo& build = {});

// The short version, followed in a development build (stage 2) by "." and the build number.
[[nodiscard]] QString VersionText(const QString& shortVersion, int stage, qint64 build);
[[nodiscard]] QString ProgramVersionText();
// The running program's three-field version, without stage or build.
[[nodiscard]] QString ProgramShortVersion();
[[nodiscard]] bool IsDevelopmentBuild();

// "Cinovaxel_PC_1_2_3" and "Windows; CINOVAXEL; 1.2.3" for the version text 1.2.3.
[[nodiscard]] QByteArray Referer(const QString& versionText);
[[nodiscard]] QByteArray UserAgent(const QString& versionText);

// The file at the root of the server's address, whatever the address: the sender alone tells which
// addresses can be requested, and names the one it refuses.
[[nodiscard]] QUrl FileUrl(const QString& address, const QString& fileName);

// A GET of the file with the two headers, Referer first.
[[nodiscard]] QNetworkRequest Request(const Settings& settings, const QString& fileName);

// The settings' proxy, or an explicit "no proxy" so that nothing of the environment applies.
[[nodiscard]] QNetworkProxy Proxy(const Settings& settings);

} // namespace cvxUpdateServer
