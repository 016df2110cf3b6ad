// Pictures encoded in JPEG by the plugin's own handler.

#include "cvxPosterCodec.h"

#include "cvxMemory.h"
#include "cvxPosterCodecDetail.h"
#include "lsCommuns.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageIOPlugin>

#include <new>

namespace cvxPosterCodec {

using detail::pluginOf;
using detail::throwIfNoRoomFor;

namespace {

constexpr int kJpegSide = 65500;

} // namespace

bool JpegHolds(QSize size)
{
    return size.width() <= kJpegSide && size.height() <= kJpegSide;
}

QByteArray EncodeJpeg(const QImage& picture)
{
    QImageIOPlugin* plugin = pluginOf(QByteArrayLiteral("jpeg"));
    // A null picture has a size of 0 x 0, which JpegHolds accepts, so it is tested for itself.
    if (plugin == nullptr || picture.isNull() || !JpegHolds(picture.size()))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    const std::unique_ptr<QImageIOHandler> handler(plugin->create(&buffer, QByteArrayLiteral("jpeg")));
    if (!handler || !handler->write(picture))
        return {};
    return bytes;
}

JpegEncoder::JpegEncoder()
{
    m_buffer.open(QIODevice::WriteOnly);
    if (QImageIOPlugin* plugin = pluginOf(QByteArrayLiteral("jpeg")))
        m_handler.reset(plugin->create(&m_buffer, QByteArrayLiteral("jpeg")));
}

JpegEncoder::~JpegEncoder() = default;

QByteArray JpegEncoder::Encode(const QImage& picture, QString& failure)
{
    cvxMemory::ThrowIfShort();
    if (!m_handler)
        throw std::bad_alloc(); // its plugin found no room to load
    // The buffer and the handler serve again for each picture, so the last one's bytes go and the
    // position returns to 0; otherwise this picture would be written from where the last one
    // ended.
    m_buffer.buffer().clear();
    m_buffer.seek(0);
    if (!JpegHolds(picture.size())) {
        failure = lsCommuns::kAfficheTropGrandePourJpeg();
        return {};
    }
    // A shortage of memory leaves as an exception, from either check below, before failure is set:
    // the text is only for a picture refused while there was room.
    if (!m_handler->write(picture) || m_buffer.data().isEmpty()) {
        m_buffer.buffer().clear();
        cvxMemory::ThrowIfShort();
        throwIfNoRoomFor(picture.sizeInBytes());
        failure = lsCommuns::kAfficheRefuseeParJpeg();
        return {};
    }
    // Both arrays share the same data, so clearing the buffer's lets go of its reference and
    // copies nothing. The last check drops even a finished picture if memory ran short meanwhile.
    QByteArray bytes = m_buffer.data();
    m_buffer.buffer().clear();
    cvxMemory::ThrowIfShort();
    return bytes;
}

} // namespace cvxPosterCodec
