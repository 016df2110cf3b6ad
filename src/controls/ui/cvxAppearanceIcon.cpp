/*
 * An icon engine that holds two icons and passes drawing and size requests to the one current()
 * picks. The choice isn't stored, so each request asks for the appearance again.
 */
#include "cvxAppearanceIcon.h"

#include "cvxAppearance.h"

#include <QPainter>

cvxAppearanceIcon::cvxAppearanceIcon(const QPixmap& light, const QPixmap& dark)
    : mLight(light)
    , mDark(dark)
{
}

QIcon cvxAppearanceIcon::icon(const QPixmap& light, const QPixmap& dark)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new cvxAppearanceIcon(light, dark));
}

QIcon cvxAppearanceIcon::current() const
{
    return cvxAppearance::isDarkMode() ? mDark : mLight;
}

void cvxAppearanceIcon::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    current().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap cvxAppearanceIcon::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return current().pixmap(size, mode, state);
}

// QIcon::pixmap wants a logical size plus its ratio, hence the division: 32x32 at scale 2 asks for
// 16x16 at ratio 2, again 32 device pixels a side.
QPixmap cvxAppearanceIcon::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // The size comes in device pixels.
    return current().pixmap(size / scale, scale, mode, state);
}

QSize cvxAppearanceIcon::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return current().actualSize(size, mode, state);
}

QIconEngine* cvxAppearanceIcon::clone() const
{
    return new cvxAppearanceIcon(*this);
}

QString cvxAppearanceIcon::key() const
{
    return QStringLiteral("cvxAppearanceIcon");
}
