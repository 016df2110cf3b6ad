#pragma once

#include <QStringList>

struct cvxProfileDatabase;

// The upgrade window's work: the repair of the flag columns on a connection of its own.
namespace cvxFlagRepair {

struct Outcome
{
    // One line per repair statement, only once the repair is committed.
    QStringList lines;
    // The failure that left the database unchanged; 0 and empty when it was repaired.
    qint64 code = 0;
    QString message;

    [[nodiscard]] bool ok() const { return code == 0 && message.isEmpty(); }
    // The one line that tells the failure.
    [[nodiscard]] QString errorLine() const;
};

[[nodiscard]] Outcome Run(const cvxProfileDatabase& profile);

} // namespace cvxFlagRepair
