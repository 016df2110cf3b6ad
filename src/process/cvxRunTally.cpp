#include "cvxRunTally.h"

void cvxRunTally::Stop(const cvxError& failure)
{
    if (mStopped)
        return;
    mStopped = true;
    mFailure = failure;
}

cvxError cvxRunTally::StopMessage(const QString& counts) const
{
    cvxError message = mFailure;
    // Below what the server, the disk or the site said, where the error window puts the detail.
    message.detail = message.detail.isEmpty() ? counts : message.detail + QLatin1String("\r\r") + counts;
    return message;
}
