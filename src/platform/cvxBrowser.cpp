/*
 * Checks an address's scheme before handing it to another program: openLink passes web addresses
 * to openUrl, and sends local files and mail addresses straight to the desktop.
 */
#include "cvxBrowser.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace cvxBrowser {

bool openUrl(const QUrl& url)
{
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (schema != QLatin1String("http") && schema != QLatin1String("https")))
        return false;
    const QString navigateurs = qEnvironmentVariable("BROWSER");
    if (!navigateurs.isEmpty()) {
        // "a:b" gives "a"; ":b" gives an empty first entry, so the desktop's handler is used
        // instead.
        const QString navigateur = navigateurs.section(QLatin1Char(':'), 0, 0);
        // True here means only that the program started.
        if (!navigateur.isEmpty())
            return QProcess::startDetached(navigateur, {url.toString(QUrl::FullyEncoded)});
    }
    return QDesktopServices::openUrl(url);
}

bool openLink(const QUrl& url)
{
    const QString schema = url.scheme().toLower();
    if (schema == QLatin1String("http") || schema == QLatin1String("https"))
        return openUrl(url);
    if (!url.isValid() || (!url.isLocalFile() && schema != QLatin1String("mailto")))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace cvxBrowser
