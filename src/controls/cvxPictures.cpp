#include "cvxPictures.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

#include <cmath>

// The resources of static libraries are registered by hand.
static void initControlsPictures()
{
    Q_INIT_RESOURCE(controlspictures);
}

namespace cvxPictures {
namespace {

Q_LOGGING_CATEGORY(lcPictures, "cvx.controls.pictures", QtInfoMsg)

QPixmap render(const QString& name)
{
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    if (!renderer.isValid()) {
        qCWarning(lcPictures) << "no picture" << name;
        return {};
    }
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QSize size = renderer.defaultSize();
    QImage image(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// Owned by the application, so that no picture outlives it.
class Cache : public QObject
{
public:
    using QObject::QObject;
    QHash<QString, QPixmap> pictures;
};

} // namespace

QPixmap picture(const QString& name)
{
    static const bool registered = (initControlsPictures(), true);
    Q_UNUSED(registered)
    if (!qGuiApp)
        return {};
    static QPointer<Cache> cache;
    if (!cache)
        cache = new Cache(qGuiApp);
    auto it = cache->pictures.constFind(name);
    if (it == cache->pictures.constEnd())
        it = cache->pictures.insert(name, render(name));
    return *it;
}

QPixmap DownArrow()
{
    return picture(QStringLiteral("DownArrow"));
}

QPixmap DownArrow_DM()
{
    return picture(QStringLiteral("DownArrow_DM"));
}

} // namespace cvxPictures
