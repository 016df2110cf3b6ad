/*
 * Runs a table of settings, last-backup dates and frequency texts against one fixed moment, so the
 * answers never depend on the machine's clock.
 */
#include "cvxBackupReminder.h"

#include <gtest/gtest.h>

TEST(BackupReminder, DueWhenNeverMadeOrOlderThanTheFrequency)
{
    const QDateTime now =
        QDateTime::fromString(QStringLiteral("2024-03-10 12:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(now.isValid());
    struct Case
    {
        bool on;
        const char* last;
        const char* frequency;
        bool due;
    };
    // From 5 March 00:00 to 10 March 12:00 is 5.5 days: due at "5.5", not yet at "5.6". "30 jours"
    // counts as 30, since nine days are not enough, while "days" has no number and is due after
    // one hour.
    const Case cases[] = {
        {false, "0000-00-00 00:00:00", "7", false},
        {false, "2020-01-01 00:00:00", "7", false},
        {true, "0000-00-00 00:00:00", "7", true},
        {true, "2024-03-03 12:00:00", "7", true},  // exactly seven days
        {true, "2024-03-03 13:00:00", "7", false}, // six days and 23 hours
        {true, "2024-03-20 12:00:00", "7", false}, // dated after the clock went back
        {true, "2024-03-10 12:00:00", "0", true},
        {true, "2024-03-10 11:00:00", "days", true},
        {true, "2024-03-05 00:00:00", "5.5", true},
        {true, "2024-03-05 00:00:00", "5.6", false},
        {true, "2024-03-01 12:00:00", "30 jours", false},
        {true, "not a date", "7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " / " + c.frequency);
        EXPECT_EQ(
            cvxBackupReminder::IsBackupDue(c.on, QString::fromLatin1(c.last), QString::fromLatin1(c.frequency), now),
            c.due);
    }
}
