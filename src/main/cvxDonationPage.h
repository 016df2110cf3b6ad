#pragma once

#include <QUrl>

// The maker's donation pages: one for an English interface, one for every other language.
namespace cvxDonationPage {

inline constexpr char kPageEnglish[] = "https://www.cinovaxel.com/en/donate";
inline constexpr char kPageOther[] = "https://www.cinovaxel.com/fr/don";

// The page for an interface whose language is named so ("English" in any letter case is English).
[[nodiscard]] QUrl ForLanguage(const QString& languageName);

} // namespace cvxDonationPage
