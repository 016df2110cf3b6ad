#pragma once

#include "cvxHttpSocket.h"

#include <QVariant>

// The HTTP socket whose two answer events reach the owner one turn of the event loop later, so
// that the owner's handler runs after the socket has finished its own work and may send again.
// Error, progress, header and authentication events arrive at once.
class XFHTTPSocket : public cvxHttpSocket
{
    Q_OBJECT

public:
    using cvxHttpSocket::cvxHttpSocket;

    // True when the owner listens to this class's answer event of that name.
    [[nodiscard]] bool IsEventImplemented(const QString& eventName) const;

protected:
    void Event_FileReceived(const QString& url, qint64 httpStatus, const QString& file) override;
    void Event_PageReceived(const QString& url, qint64 httpStatus, const QByteArray& content) override;

private:
    void mFileReceived(const QVariant& value);
    void mPageReceived(const QVariant& value);
};
