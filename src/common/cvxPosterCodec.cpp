#include "cvxPosterCodec.h"

#include "cvxMemory.h"

#include <QCoreApplication>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPluginLoader>

#include <limits>
#include <new>

namespace cvxPosterCodec {

namespace {

// A format's plugin by its file's name, loaded without the lookup QImageReader makes.
QImageIOPlugin* load(const QString& name)
{
    const cvxMemory::Room room;
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        QPluginLoader loader(folder + QLatin1String("/imageformats/") + name);
        if (auto* plugin = qobject_cast<QImageIOPlugin*>(loader.instance()))
            return plugin;
    }
    return nullptr;
}

// Null for a format whose plugin is missing, or that QtGui reads itself.
QImageIOPlugin* pluginOf(const QByteArray& format)
{
    if (format == "jpeg") {
        static QImageIOPlugin* const jpeg = load(QStringLiteral("qjpeg"));
        return jpeg;
    }
    if (format == "gif") {
        static QImageIOPlugin* const gif = load(QStringLiteral("qgif"));
        return gif;
    }
    return nullptr;
}

constexpr int kJpegSide = 65500;

} // namespace

QByteArray FormatOf(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return {};
}

qsizetype PictureBytes(QSize size, QImage::Format format)
{
    const qsizetype depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0 || size.width() > (std::numeric_limits<int>::max() - 31) / depth)
        return 0;
    return qsizetype((size.width() * depth + 31) >> 5 << 2) * size.height();
}

QImage Decode(QIODevice& device)
{
    const QByteArray format = FormatOf(device.peek(8));
    if (format.isEmpty())
        return {};
    // PNG and BMP have no plugin: their reader's lookup can't be spared, only its probing, and it
    // is given room.
    std::unique_ptr<QImageIOHandler> handler;
    std::unique_ptr<QImageReader> reader;
    if (format == "jpeg" || format == "gif") {
        QImageIOPlugin* plugin = pluginOf(format);
        if (plugin == nullptr)
            return {};
        handler.reset(plugin->create(&device, format));
        if (!handler || !handler->canRead())
            return {};
    } else {
        reader = std::make_unique<QImageReader>(&device, format);
        reader->setAutoDetectImageFormat(false);
    }
    QSize size;
    QImage::Format pixels = QImage::Format_Invalid;
    if (handler) {
        size = handler->option(QImageIOHandler::Size).toSize();
        pixels = QImage::Format(handler->option(QImageIOHandler::ImageFormat).toInt());
    } else {
        // The reader's lookup is made here, with room to make it in.
        const cvxMemory::Room room;
        size = reader->size();
        pixels = reader->imageFormat();
    }
    if (size.isEmpty())
        return {};
    const qsizetype bytes = PictureBytes(size, pixels);
    const qsizetype limit = qsizetype(QImageReader::allocationLimit()) << 20;
    QImage picture;
    if (bytes > 0 && (limit == 0 || bytes <= limit)) {
        picture = QImage(size, pixels);
        if (picture.isNull())
            throw std::bad_alloc();
    }
    if (!(handler ? handler->read(&picture) : reader->read(&picture)))
        picture = QImage();
    return picture;
}

QImage Decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return Decode(buffer);
}

QByteArray EncodeJpeg(const QImage& picture)
{
    QImageIOPlugin* plugin = pluginOf(QByteArrayLiteral("jpeg"));
    if (plugin == nullptr || picture.isNull() || picture.width() > kJpegSide || picture.height() > kJpegSide)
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

QByteArray JpegEncoder::Encode(const QImage& picture)
{
    cvxMemory::ThrowIfShort();
    m_buffer.buffer().clear();
    m_buffer.seek(0);
    // JPEG holds sides up to 65,500 pixels: a larger picture is a failure of its own. One it
    // holds fails to encode into memory only for want of memory.
    if (!m_handler || picture.width() > kJpegSide || picture.height() > kJpegSide)
        return {};
    if (!m_handler->write(picture) || m_buffer.data().isEmpty())
        throw std::bad_alloc();
    QByteArray bytes = m_buffer.data();
    m_buffer.buffer().clear();
    cvxMemory::ThrowIfShort();
    return bytes;
}

} // namespace cvxPosterCodec
