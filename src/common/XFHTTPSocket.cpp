/*
 * Delays the two answer events of the HTTP socket by way of the event loop. Each Event_ override
 * packs its arguments into a map and queues a call on this object; the matching m method later
 * unpacks the map and emits the signal. The key names must agree on both sides, since a missing
 * key reads as an empty value or 0.
 */
#include "XFHTTPSocket.h"

#include <QMetaMethod>
#include <QVariantMap>

bool XFHTTPSocket::IsEventImplemented(const QString& eventName) const
{
    // Names are matched exactly, letter case included; an unknown one gives false.
    if (eventName == u"FileReceived")
        return isSignalConnected(QMetaMethod::fromSignal(&cvxHttpSocket::FileReceived));
    if (eventName == u"PageReceived")
        return isSignalConnected(QMetaMethod::fromSignal(&cvxHttpSocket::PageReceived));
    return false;
}

void XFHTTPSocket::Event_FileReceived(const QString& url, qint64 httpStatus, const QString& file)
{
    QVariantMap answer;
    answer.insert(QStringLiteral("URL"), url);
    answer.insert(QStringLiteral("HTTPStatus"), httpStatus);
    answer.insert(QStringLiteral("File"), file);
    // The lambda holds its own copy of the answer, because the arguments are references that may
    // be gone when it runs. With this object as context, Qt drops the call if the socket is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, answer] { mFileReceived(answer); }, Qt::QueuedConnection);
}

void XFHTTPSocket::Event_PageReceived(const QString& url, qint64 httpStatus, const QByteArray& content)
{
    QVariantMap answer;
    answer.insert(QStringLiteral("URL"), url);
    answer.insert(QStringLiteral("HTTPStatus"), httpStatus);
    answer.insert(QStringLiteral("Content"), content);
    QMetaObject::invokeMethod(
        this, [this, answer] { mPageReceived(answer); }, Qt::QueuedConnection);
}

void XFHTTPSocket::mFileReceived(const QVariant& value)
{
    // Listeners are checked at delivery, so one connected after the answer was queued still
    // receives it.
    if (!IsEventImplemented(QStringLiteral("FileReceived")))
        return;
    const QVariantMap answer = value.toMap();
    emit FileReceived(answer.value(QStringLiteral("URL")).toString(),
                      answer.value(QStringLiteral("HTTPStatus")).toLongLong(),
                      answer.value(QStringLiteral("File")).toString());
}

void XFHTTPSocket::mPageReceived(const QVariant& value)
{
    if (!IsEventImplemented(QStringLiteral("PageReceived")))
        return;
    const QVariantMap answer = value.toMap();
    emit PageReceived(answer.value(QStringLiteral("URL")).toString(),
                      answer.value(QStringLiteral("HTTPStatus")).toLongLong(),
                      answer.value(QStringLiteral("Content")).toByteArray());
}
