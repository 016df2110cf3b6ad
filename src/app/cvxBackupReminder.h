#pragma once

#include <QDateTime>
#include <QString>

// Whether a backup is due at launch.
namespace cvxBackupReminder {

// The stored date of the last backup when none was ever made.
inline constexpr char kJamais[] = "0000-00-00 00:00:00";

// The number a text starts with ("7", "7.5", "10 days"); 0 when it starts with none.
[[nodiscard]] double LeadingNumber(const QString& text);

// Due when the reminder is on and either no backup was made, the stored date can't be read, or
// at least "frequency" days (fractions count) have passed since the last one, local time.
[[nodiscard]] bool IsBackupDue(bool reminderOn, const QString& lastBackup, const QString& frequency,
                               const QDateTime& now);

} // namespace cvxBackupReminder
