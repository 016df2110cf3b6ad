#pragma once

#include <QString>

// The one lookup of the program's localized texts. Every text constant of a text module is an
// accessor that passes its key ("lsCommuns.kOK") and its English text; the text comes from the
// translation store in the interface language, or is the English text.
namespace cvxTexts {

[[nodiscard]] QString lookup(const char* key, const char* english, const QString& language = {});

// The interface language's code ("en", "fr"); empty means the system's language.
[[nodiscard]] QString interfaceLanguage();
void setInterfaceLanguage(const QString& code);

// Adds a translation of one key for a language code.
void addTranslation(const QString& language, const char* key, const QString& text);

// Reads a translation file, a JSON object of key -> text, into a language. The program's own files
// (":/cvx/translations/<code>.json") are read the first time a language is looked up. False, with
// nothing added, when the file can't be read or is not such an object.
[[nodiscard]] bool loadTranslationFile(const QString& language, const QString& path);

} // namespace cvxTexts

// Declares the accessor of a text constant inside its module's namespace:
//   namespace lsCommuns { CVX_TEXT(lsCommuns, kOK, "OK") }
#define CVX_TEXT(module, name, english)                                                                                \
    [[nodiscard]] inline QString name(const QString& language = {})                                                    \
    {                                                                                                                  \
        return ::cvxTexts::lookup(#module "." #name, english, language);                                               \
    }
