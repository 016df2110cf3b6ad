/*
 * Composes the poster picture in memory. compose() fills a buffer, adds a reflection if asked,
 * fits and centres the result, and draws the border last, over the picture. reflection() works in
 * straight ARGB32, where gradient() writes the alpha first and the mirror loop then replaces the
 * colours only. Images that cannot be allocated come back null, which compose() turns into an
 * outcome.
 */
#include "cvxPictureRules.h"

#include "CommunImages.h"

#include <QPainter>

namespace cvxPictureRules {
namespace {

// Opacity grey 0 (black) is opaque, 255 (white) transparent.
void setGrey(QImage& image, int y, int grey)
{
    // The row is read as QRgb, so the image must have 32 bits a pixel; the colours stay and only
    // the alpha changes.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
        line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 255 - grey);
}

} // namespace

void gradient(QImage& mask, qint64 start, qint64 length, QColor c1, QColor c2)
{
    // Both ends count, so length + 1 rows are visited; a negative length visits none.
    for (qint64 i = start; i <= start + length; ++i) {
        if (i < 0 || i >= mask.height())
            continue;
        int grey = c1.red();
        // Only the red parts are read, as the colours are greys. From 0 to 255 over a length of
        // 30, row start + 10 gets 255 * 10 / 30 = 85, hence alpha 170.
        if (length != 0)
            grey = int(double(c2.red()) * double(i - start) / double(length) +
                       double(c1.red()) * double(start + length - i) / double(length));
        setGrey(mask, int(i), grey);
    }
}

QImage reflection(const QImage& picture, float percentage, float startingOpacity)
{
    const float pct = percentage == 0 ? kOneThird : percentage;
    const int w = picture.width();
    const int h = picture.height();
    const int r = int(double(h) * double(pct));
    QImage composite(QSize(w, h + r), QImage::Format_ARGB32);
    if (composite.isNull())
        return composite;
    composite.fill(Qt::white);

    const int shade = int(float(255.0 - 255.0 * double(startingOpacity)));
    gradient(composite, h, r, QColor(shade, shade, shade), QColor(0xFF, 0xFF, 0xFF));

    {
        QPainter painter(&composite);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QPoint(0, 0), picture);
    }
    // Row h + k copies row h - k: with h 90 and r 30, row 91 takes row 89 and row 119 takes row
    // 61. The k <= h test stops at the picture's top row when the percentage exceeds 1.
    for (int k = 1; k < r && k <= h; ++k) {
        const auto* source = reinterpret_cast<const QRgb*>(composite.constScanLine(h - k));
        auto* target = reinterpret_cast<QRgb*>(composite.scanLine(h + k));
        for (int x = 0; x < w; ++x)
            target[x] = qRgba(qRed(source[x]), qGreen(source[x]), qBlue(source[x]), qAlpha(target[x]));
    }
    // Drawn after the mirroring, so the outline does not show up in the reflection.
    QPainter painter(&composite);
    painter.setPen(QColor(0xAA, 0xAA, 0xAA));
    painter.drawRect(QRect(0, 0, w - 1, h - 1));
    return composite;
}

Composition compose(const QImage& picture, QSize size, const Settings& settings)
{
    Composition c;
    // An empty size returns a null buffer with the outcome still Composed.
    if (size.isEmpty())
        return c;
    c.buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (c.buffer.isNull()) {
        c.outcome = Composition::NoMemory;
        return c;
    }
    // Without a background only what is drawn is opaque.
    c.buffer.fill(settings.hasBackground ? settings.backgroundColor : QColor(Qt::transparent));

    c.image = picture;
    if (settings.reflection && !picture.isNull()) {
        c.image = reflection(picture, settings.reflectionPercentage, settings.startingOpacity);
        if (c.image.isNull()) {
            c.outcome = Composition::NoMemory;
            return c;
        }
    }

    QPainter painter(&c.buffer);
    if (!c.image.isNull()) {
        const QImage fitted = Commun::ModifierEchelleImage(c.image, size.width(), size.height());
        if (fitted.isNull()) {
            c.outcome = Composition::NoMemoryForCopy;
        } else {
            // A control 101 wide and a fitted copy 60 wide give a left edge of 20.5.
            c.pictureRect =
                QRectF(QPointF((size.width() - fitted.width()) / 2.0, (size.height() - fitted.height()) / 2.0),
                       QSizeF(fitted.size()));
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(c.pictureRect.topLeft(), fitted);
        }
    }
    if (settings.hasBorder) {
        painter.setPen(settings.borderColor);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    }
    return c;
}

} // namespace cvxPictureRules
