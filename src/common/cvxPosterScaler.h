#pragma once

#include <QImage>
#include <QList>
#include <QSize>

#include <functional>

// Pictures scaled all on the calling thread, from their lines handed over one at a time, so that a
// picture read line by line is scaled as it is read: cvxPosterCodec::Scaled.
namespace cvxPosterScaler {

// A picture's lines, handed over one at a time from the top, each as the picture holds it and good
// until the next is asked; null when it can't be had.
using Lines = std::function<const uchar*(int)>;

// Lines of a picture known to be alike, from first to last: a file's lines it doesn't hold.
struct Alike
{
    int first = 0;
    int last = -1;
};

// The picture of from's size and format at size, as cvxPosterCodec::Scaled makes it, each line
// asked of lineAt once, in order. Null for an empty size, or when a line or the room can't be had.
[[nodiscard]] QImage ScaledLines(QSize from, QImage::Format format, const QList<QRgb>& table, const Lines& lineAt,
                                 QSize size, Alike alike = {});

} // namespace cvxPosterScaler
