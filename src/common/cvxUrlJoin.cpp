/*
 * Adds a service's path and parameters to an address taken apart by QUrl, so each addition lands
 * in its own component.
 */
#include "cvxUrlJoin.h"

namespace cvxUrlJoin {

QUrl Joined(const QString& address, const QString& path, const QString& query, Slash slash)
{
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!url.isValid())
        return url;
    QString base = url.path(QUrl::FullyEncoded);
    QString tail = path;
    if (slash == Slash::One) {
        // Slashes on both sides go first: "/api//" and "/v1" join as "/api/v1"; an empty path
        // leaves "/api/".
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        while (tail.startsWith(QLatin1Char('/')))
            tail.remove(0, 1);
        base += QLatin1Char('/');
    }
    url.setPath(base + tail, QUrl::TolerantMode);
    if (!query.isEmpty()) {
        const QString own = url.query(QUrl::FullyEncoded);
        url.setQuery(own.isEmpty() ? query : own + QLatin1Char('&') + query, QUrl::TolerantMode);
    }
    return url;
}

} // namespace cvxUrlJoin
