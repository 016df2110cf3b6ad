#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

// The locale of the interface language, for what orders and checks texts.
namespace cvxTexts {

// The locale of a language code or locale name ("fr", "fr_FR.UTF-8"). C and POSIX name no
// language; the program speaks English there.
[[nodiscard]] QLocale localeOf(const QString& language);
// The language code of a locale name, "en" for C and POSIX.
[[nodiscard]] QString languageOfLocale(const QString& localeName);
// How the film list orders its texts in a language: by that language's alphabet, so that "Étoile"
// goes with the E's, letter case aside. The C locale's own collator would keep the order of
// character codes instead; it reads as English. Whatever prints the list in its order uses it too.
[[nodiscard]] QCollator listCollator(const QString& language);

} // namespace cvxTexts
