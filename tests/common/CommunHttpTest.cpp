/*
 * Checks that GetHTTPStatusCode gives the phrase of its table for a known code and "(unknown)" for
 * the others.
 */
#include "CommunHttp.h"

#include <gtest/gtest.h>

TEST(GetHTTPStatusCode, PhrasesOfTheTableAndUnknownCodes)
{
    // The phrases must match to the letter, including the French "(aucun)" for 306. 103, 419 and
    // 511 lie just past or between known codes, and 100000000404 does not fit in 32 bits, so the
    // code must be compared at full width.
    const std::pair<qint64, QString> cases[] = {
        {100, "Continue"},
        {118, "Connection timed out"},
        {200, "OK"},
        {226, "IM Used"},
        {302, "Moved Temporarily"},
        {306, "(aucun)"},
        {310, "Too many Redirects"},
        {404, "Not Found"},
        {408, "Request Time-out"},
        {418, QStringLiteral("I\u2019m a teapot")},
        {450, "Blocked by Windows Parental Controls"},
        {499, "client has closed connection"},
        {502, "Bad Gateway ou Proxy Error"},
        {506, "Variant also negociate"},
        {510, "Not extended"},
        {0, "(unknown)"},
        {-404, "(unknown)"},
        {103, "(unknown)"},
        {419, "(unknown)"},
        {511, "(unknown)"},
        {600, "(unknown)"},
        {100000000404, "(unknown)"},
    };
    for (const auto& [code, phrase] : cases)
        EXPECT_EQ(Commun::GetHTTPStatusCode(code), phrase) << code;
}
