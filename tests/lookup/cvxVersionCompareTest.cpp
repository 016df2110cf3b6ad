/*
 * Runs pairs of version strings through cvxVersionCompare::IsNewer and expects true where the
 * first is strictly newer.
 */
#include "cvxVersionCompare.h"

#include <gtest/gtest.h>

TEST(VersionCompare, ComparesTheFirstThreeFieldsAsNumbers)
{
    struct Case
    {
        const char* offered;
        const char* current;
        bool newer;
    };
    // A field left out or without leading digits counts as 0, so "3.10" equals "3.10.0" and
    // "3.x.1" beats "3.0.0"; a suffix as in "3beta" is dropped.
    const Case cases[] = {
        {"3.10.0", "3.9.9", true},   {"3.9.10", "3.10.0", false},   {"1.3.0", "1.2.10", true},
        {"1.2.10", "1.3.0", false},  {"2.0", "1.9.9", true},        {"4", "3.10.0", true},
        {"3.10", "3.10.0", false},   {"3.10.0.7", "3.10.0", false}, {"3.x.1", "3.0.0", true},
        {"1.0.0", "1.0.0", false},   {"", "0.0.0", false},          {"1.0.0", "", true},
        {"1.2.3abc", "1.2.2", true}, {"1.2.3", "1.2.3beta", false}, {"99999999999999999999999.0", "1.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offered) + " vs " + c.current);
        EXPECT_EQ(cvxVersionCompare::IsNewer(QString::fromLatin1(c.offered), QString::fromLatin1(c.current)), c.newer);
    }
}
