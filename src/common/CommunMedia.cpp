#include "CommunMedia.h"

#include <QFileInfo>

namespace Commun {
namespace {

QUrl fichierLocal(const QString& chemin)
{
    const QFileInfo info(chemin);
    if (chemin.isEmpty() || !info.isAbsolute() || !info.exists())
        return {};
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

} // namespace

QUrl MediaFileUrl(const QString& type, const QString& chemin)
{
    // Links come from imports and lookups too: only web addresses go to the browser, and only
    // files that exist go to the application the system associates with them.
    if (type.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0) {
        const QUrl adresse(chemin.trimmed(), QUrl::StrictMode);
        const QString schema = adresse.scheme();
        const bool web = schema == u"http" || schema == u"https";
        return adresse.isValid() && web && !adresse.host().isEmpty() ? adresse : QUrl();
    }
    if (const QUrl natif = fichierLocal(chemin); natif.isValid())
        return natif;
    // The second reading: the path written as a "file:" address.
    const QUrl adresse(chemin.trimmed(), QUrl::StrictMode);
    return adresse.isLocalFile() ? fichierLocal(adresse.toLocalFile()) : QUrl();
}

} // namespace Commun
