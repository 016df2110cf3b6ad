// Any bytes through the poster codec's PNG and BMP decoders, whole and as a thumbnail: no crash, no
// read or write out of bounds, and a picture only of the size its header told.
#include "cvxPosterCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray format = cvxPosterCodec::FormatOf(bytes);
    if (format != "png" && format != "bmp")
        return 0;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    const QSize header = cvxPosterCodec::SizeOf(buffer);
    const auto thumbnailOf = [](QSize own) {
        return QSize(std::min(own.width(), 40), std::min(own.height(), 30));
    };
    try {
        buffer.seek(0);
        const QImage picture = cvxPosterCodec::Decode(buffer);
        if (!picture.isNull() && picture.size() != header)
            std::abort();
        buffer.seek(0);
        const QImage thumbnail = cvxPosterCodec::DecodeScaled(buffer, thumbnailOf);
        if (!thumbnail.isNull() && thumbnail.size() != thumbnailOf(header))
            std::abort();
    } catch (const std::bad_alloc&) {
        // A picture the machine has no room for.
    }
    return 0;
}
