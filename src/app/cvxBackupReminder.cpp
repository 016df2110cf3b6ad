#include "cvxBackupReminder.h"

#include <QRegularExpression>

namespace cvxBackupReminder {

double LeadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

bool IsBackupDue(bool reminderOn, const QString& lastBackup, const QString& frequency, const QDateTime& now)
{
    if (!reminderOn)
        return false;
    if (lastBackup == QLatin1String(kJamais))
        return true;
    const QDateTime last = QDateTime::fromString(lastBackup, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A date the program did not write is treated as no backup at all: better one reminder too many.
    if (!last.isValid())
        return true;
    const double elapsedDays = double(last.secsTo(now)) / 86400.0;
    return elapsedDays >= LeadingNumber(frequency);
}

} // namespace cvxBackupReminder
