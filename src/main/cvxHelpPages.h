#pragma once

#include <QString>
#include <QUrl>

// The maker's web pages that the Help menu opens, chosen by the interface language's name.
namespace cvxHelpPages {

inline constexpr char kSiteWebEnglish[] = "https://www.cinovaxel.com/en/";
inline constexpr char kSiteWebFrench[] = "https://www.cinovaxel.com/fr/";
inline constexpr char kForumEnglish[] = "https://www.cinovaxel.com/en/forum";
inline constexpr char kForumFrench[] = "https://www.cinovaxel.com/fr/forum";

// English only for an English interface; French for every other language.
[[nodiscard]] QUrl SiteWeb(const QString& languageName);
// French only for a French interface; English for every other language.
[[nodiscard]] QUrl Forum(const QString& languageName);

} // namespace cvxHelpPages
