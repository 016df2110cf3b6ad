/*
 * Checks that interface texts with a place for a value come out as whole sentences once
 * Commun::LibelleDynamique has filled them in.
 */
#include "MPref2Texts.h"
#include "Commun.h"
#include "MPref2TestSupport.h"

#include <gtest/gtest.h>

TEST(SettingsTexts, FilledTextsKeepTheirWordsAroundTheValue)
{
    // The expected sentences are English, so the language is set before the table below is built,
    // because its rows fetch the texts at once.
    cvxTexts::setInterfaceLanguage(QStringLiteral("xx"));
    const struct
    {
        QString filled;
        const char* expected;
    } cases[] = {
        {Commun::LibelleDynamique(MPref2::kReduireLaLargeur(), QStringLiteral("800")), "Reduce width to 800 pixels"},
        {Commun::LibelleDynamique(MPref2::kCreationDatabaseEffectuee(), QStringLiteral("films")),
         "Creation of database 'films' completed"},
        {Commun::LibelleDynamique(MPref2::kProfilDejaUtilise(), QStringLiteral("Default")),
         "The profile name 'Default' is already used.\nPlease choose another name."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filled, QString::fromUtf8(c.expected));
}
