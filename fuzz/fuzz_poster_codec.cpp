// Any bytes through the poster codec, every format it reads (JPEG and GIF by their plugins'
// handlers, PNG and BMP by its own decoders), whole and as a thumbnail: no crash, no read or write
// out of bounds, and a picture only of the size its header told. The readers' bound is set low, so
// that a header telling a large picture costs an input milliseconds, as it is refused or decoded
// within that bound: the bound, not the header, decides what a decoder may hold.
#include "cvxPosterCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    QImageReader::setAllocationLimit(8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (cvxPosterCodec::FormatOf(bytes).isEmpty())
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
        if (cvxPosterCodec::FormatOf(bytes) == "jpeg")
            (void)cvxPosterCodec::JpegShows(buffer);
    } catch (const std::bad_alloc&) {
        // A picture the machine has no room for.
    }
    return 0;
}
