/*
 * Checks two static helpers of the look-up form from tables of cases: one makes search keywords
 * from a title, the other recognises an EAN code.
 */
#include "cvxLookupForm.h"

#include <gtest/gtest.h>

TEST(LookupForm, KeywordsProposedFromATitle)
{
    struct Case
    {
        const char* title;
        const char* keywords;
    };
    // Signs become spaces, then pairs of spaces are halved in a single pass. " - " gives three
    // spaces and ends as two, and the four of "Film    Four" also end as two.
    const Case cases[] = {
        {"", ""},
        {"Nuit Blanche (Edition Collector)", "Nuit Blanche"},
        {"Nuit Blanche Edition Collector", "Nuit Blanche Collector"},
        {"Coffret Edition Collector", "Collector"},
        {"Cœur Vaillant", "Coeur Vaillant"},
        {"Cæsar", "Cae sar"},
        {"Nuit - Blanche", "Nuit  Blanche"},
        {"Nuit Blanche (Director's Cut)", "Nuit Blanche Director's Cut"},
        {"Mission: Finale", "Mission Finale"},
        {"NUIT EDITION SPECIALE blanche", "NUIT blanche"},
        {"Le Prix : 10€ / 5% § 2", "Le Prix  10  5  2"},
        {"A#B@C_D!E&F°G?H,I;J.K=L+M$N*O\\P\"Q", "A B C D E F G H I J K L M N O P Q"},
        {"Coffret Prestige Limite", "Limite"},
        {"Director s Cut", "Director s Cut"},
        {"Film director s cut 2", "Film 2"},
        {"Film    Four", "Film  Four"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The titles hold characters such as "œ" and "€", hence fromUtf8.
        EXPECT_EQ(cvxLookupForm::SuggestionMotCle(QString::fromUtf8(c.title)).toStdString(), std::string(c.keywords));
    }
}

TEST(LookupForm, TellsAnEanCode)
{
    struct Case
    {
        const char* text;
        bool ean;
    };
    // Exactly 13 digits are wanted: 12 or 14 digits, 13 letters, or 13 characters with a space
    // among them are refused.
    const Case cases[] = {
        {"3333297202617", true},
        {"0000000000000", true},
        {"333329720261", false},
        {"33332972026170", false},
        {"ABCDEFGHIJKLM", false},
        {"33332972026 7", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cvxLookupForm::isEAN(QString::fromLatin1(c.text)), c.ean);
    }
}
