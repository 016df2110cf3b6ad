/*
 * Checks that a text key gives its built-in English unless the asked language has a translation.
 * Translations are filed under the full key, such as lsSample.kFond, so two keys sharing the
 * English "Back" can still part in French.
 */
#include "cvxTexts.h"

#include <gtest/gtest.h>

namespace lsSample {
CVX_TEXT(lsSample, kBonjour, "Hello")
CVX_TEXT(lsSample, kFond, "Back")
CVX_TEXT(lsSample, kVerso, "Back")
} // namespace lsSample

TEST(Texts, EnglishIsTheDefaultAndKeysAreTranslatedApart)
{
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    EXPECT_EQ(lsSample::kBonjour(), QStringLiteral("Hello"));

    cvxTexts::addTranslation(QStringLiteral("fr"), "lsSample.kFond", QStringLiteral("Fond"));
    cvxTexts::addTranslation(QStringLiteral("fr"), "lsSample.kVerso", QStringLiteral("Verso"));
    EXPECT_EQ(lsSample::kFond(QStringLiteral("fr")), QStringLiteral("Fond"));
    // The region is dropped: fr_FR finds what was added under fr.
    EXPECT_EQ(lsSample::kVerso(QStringLiteral("fr_FR")), QStringLiteral("Verso"));
    EXPECT_EQ(lsSample::kBonjour(QStringLiteral("fr")), QStringLiteral("Hello"));

    cvxTexts::setInterfaceLanguage(QStringLiteral("fr"));
    EXPECT_EQ(lsSample::kFond(), QStringLiteral("Fond"));
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    EXPECT_EQ(lsSample::kFond(), QStringLiteral("Back"));
}
