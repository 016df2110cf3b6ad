#pragma once

#include <QString>
#include <QUrl>

namespace Commun {

// What a film's trailer or media link may open: for the type "URL" (any letter case) an http
// or https address; for a file link an existing local file or folder given by its absolute
// path, or as a "file:" address. An empty QUrl when the link is refused.
[[nodiscard]] QUrl MediaFileUrl(const QString& type, const QString& chemin);

} // namespace Commun
