#include "cvxWidgetGrab.h"
#include "cvxPictureChecks.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QHash>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace cvxTest {

QString menuStructure(const QMenu& menu)
{
    QStringList elements;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            elements << QStringLiteral("|");
        else if (!action->isEnabled())
            elements << u'[' + action->text() + u']';
        else
            elements << (action->isChecked() ? u"*" : u"") + action->text();
    }
    return elements.join(u' ');
}

QImage grab(QWidget* widget)
{
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    if (!widget->isVisible() && !widget->testAttribute(Qt::WA_Resized))
        widget->adjustSize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
    return widget->grab().toImage();
}

QString grabToPng(QWidget* widget, const QString& name)
{
    QString fileName = name;
    fileName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QDir dir(QStringLiteral(CVX_TEST_SCREENSHOT_DIR));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString path = dir.filePath(fileName + QStringLiteral(".png"));
    const QImage image = grab(widget);
    if (image.isNull() || pixelsOffGround(image, groundColour(image), 0) == 0)
        ADD_FAILURE() << "the picture " << fileName.toStdString() << " is of one colour: nothing was painted";
    return image.save(path, "PNG") ? path : QString();
}

QColor groundColour(const QImage& image)
{
    QHash<QRgb, qsizetype> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    QRgb best = 0;
    qsizetype most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

qsizetype pixelsOffGround(const QImage& image, const QColor& ground, int tolerance)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qsizetype off = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = line[x];
            if (std::abs(qRed(p) - ground.red()) > tolerance || std::abs(qGreen(p) - ground.green()) > tolerance ||
                std::abs(qBlue(p) - ground.blue()) > tolerance)
                ++off;
        }
    }
    return off;
}

qsizetype warningRedPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qsizetype red = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            red += qRed(line[x]) > 140 && qGreen(line[x]) < 90 && qBlue(line[x]) < 90 ? 1 : 0;
    }
    return red;
}

QString grabToPngChecked(QWidget* widget, const QString& name, bool dark, qsizetype minimumDrawn)
{
    const QImage image = grab(widget);
    const QColor ground = groundColour(image);
    if (dark)
        EXPECT_LT(ground.lightness(), 100) << name.toStdString() << ": " << ground.name().toStdString();
    else
        EXPECT_GT(ground.lightness(), 150) << name.toStdString() << ": " << ground.name().toStdString();
    EXPECT_GE(pixelsOffGround(image, ground), minimumDrawn) << name.toStdString() << ": little is drawn";
    return grabToPng(widget, name);
}

QStringList wavyUnderlined(const QPlainTextEdit& edit)
{
    QStringList pieces;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                pieces << block.text().mid(range.start, range.length);
    return pieces;
}

} // namespace cvxTest
