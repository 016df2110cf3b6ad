/*
 * Turns what a window shows into values a test can check: a menu or an editor's underlines as
 * text, a widget as a picture or a PNG file. The colour counts all read a picture through one walk
 * over its runs of equal pixels. The most frequent colour stands for the ground, and what is drawn
 * is counted as the pixels that differ from it.
 */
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

// An enabled Open, a separator, a disabled Save and a checked Grid give "Open | [Save] *Grid".
// Being disabled is tested before being checked, so a disabled action shows no star; hidden
// actions are listed too.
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
    // A size the test gave explicitly sets WA_Resized and is kept; a hidden widget without one
    // takes its size hint.
    if (!widget->isVisible() && !widget->testAttribute(Qt::WA_Resized))
        widget->adjustSize();
    // Delivers the pending layout and polish events here, since no event loop need run before the
    // picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::Polish);
    return widget->grab().toImage();
}

QString grabToPng(QWidget* widget, const QString& name)
{
    QString fileName = name;
    // Different names can meet in one file: "a b" and "a/b" both become a_b.png, and the later
    // picture replaces the earlier.
    fileName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QDir dir(QStringLiteral(CVX_TEST_SCREENSHOT_DIR));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString path = dir.filePath(fileName + QStringLiteral(".png"));
    const QImage image = grab(widget);
    // A blank picture fails the test without ending it, and is still saved below for a look.
    if (image.isNull() || pixelsOffGround(image, groundColour(image), 0) == 0)
        ADD_FAILURE() << "the picture " << fileName.toStdString() << " is of one colour: nothing was painted";
    return image.save(path, "PNG") ? path : QString();
}

namespace {

// Each run of equal pixels of the picture in RGB32, row by row: (pixel, length). The test programs
// are built without optimisation: a call or a hash lookup for each pixel of a window's grab cost a
// web view's test a third of its time.
template <typename Take> void forEachRun(const QImage& image, Take take)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < width) {
            const QRgb p = line[x];
            int end = x + 1;
            while (end < width && line[end] == p)
                ++end;
            // A run ends with its row, so the lengths add up to width times height: a row A A B
            // gives (A, 2), (B, 1).
            take(p, qsizetype(end - x));
            x = end;
        }
    }
}

} // namespace

QColor groundColour(const QImage& image)
{
    QHash<QRgb, qsizetype> counts;
    // The top byte of RGB32 is no part of the colour; setting it keeps one colour under one key.
    forEachRun(image, [&counts](QRgb p, qsizetype n) { counts[p | 0xFF000000u] += n; });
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
    const int red = ground.red();
    const int green = ground.green();
    const int blue = ground.blue();
    qsizetype off = 0;
    forEachRun(image, [&](QRgb p, qsizetype n) {
        // QRgb is unsigned: without int, 10 - 20 would wrap. With a ground of 240 and a tolerance
        // of 8, a channel of 232 is still ground and 231 is off it.
        if (std::abs(int((p >> 16) & 0xFF) - red) > tolerance || std::abs(int((p >> 8) & 0xFF) - green) > tolerance ||
            std::abs(int(p & 0xFF) - blue) > tolerance)
            off += n;
    });
    return off;
}

qsizetype warningRedPixels(const QImage& image)
{
    qsizetype red = 0;
    forEachRun(image, [&red](QRgb p, qsizetype n) {
        if (((p >> 16) & 0xFF) > 140 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90)
            red += n;
    });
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
    // Paints the widget a second time, so the file is not the very image measured above; failed
    // expectations don't prevent it.
    return grabToPng(widget, name);
}

QStringList wavyUnderlined(const QPlainTextEdit& edit)
{
    QStringList pieces;
    // Reads the formats laid over each block's layout, as a syntax highlighter sets them, not the
    // text's own character formats; their starts count from the block's beginning.
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next())
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                pieces << block.text().mid(range.start, range.length);
    return pieces;
}

} // namespace cvxTest
