#include "cvxPosterCodec.h"

#include "cvxMemory.h"
#include "lsCommuns.h"

#include <QCoreApplication>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPluginLoader>

#include <cstdlib>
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
    // Known by its start of image alone, as the JPEG reader knows it.
    if (head.startsWith("\xFF\xD8"))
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
    if (size.isEmpty() || format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return 0;
    const qsizetype depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (depth <= 0 || size.width() > (std::numeric_limits<int>::max() - 31) / depth)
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
    // The format is asked only of a header the reader took: after one it refused, the JPEG
    // reader's format is left unset.
    if (handler) {
        size = handler->option(QImageIOHandler::Size).toSize();
        if (size.isEmpty())
            return {};
        pixels = QImage::Format(handler->option(QImageIOHandler::ImageFormat).toInt());
    } else {
        // The reader's lookup is made here, with room to make it in.
        const cvxMemory::Room room;
        size = reader->size();
        if (size.isEmpty())
            return {};
        pixels = reader->imageFormat();
    }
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

bool JpegShows(QIODevice& device, QSize size)
{
    if (!device.seek(0))
        return false;
    QImageIOPlugin* plugin = pluginOf(QByteArrayLiteral("jpeg"));
    if (plugin == nullptr)
        return true;
    const std::unique_ptr<QImageIOHandler> handler(plugin->create(&device, QByteArrayLiteral("jpeg")));
    if (!handler)
        return true;
    handler->setOption(QImageIOHandler::ScaledSize, QSize((size.width() + 7) / 8, (size.height() + 7) / 8));
    QImage picture;
    return handler->read(&picture) && !picture.isNull();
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

QByteArray JpegEncoder::Encode(const QImage& picture, QString& failure)
{
    cvxMemory::ThrowIfShort();
    if (!m_handler)
        throw std::bad_alloc(); // its plugin found no room to load
    m_buffer.buffer().clear();
    m_buffer.seek(0);
    if (picture.width() > kJpegSide || picture.height() > kJpegSide) {
        failure = lsCommuns::kAfficheTropGrandePourJpeg();
        return {};
    }
    if (!m_handler->write(picture) || m_buffer.data().isEmpty()) {
        m_buffer.buffer().clear();
        cvxMemory::ThrowIfShort();
        // The encoder's own allocations don't go through the reserve: where room the size of the
        // picture can't be had, the failure was a shortage.
        if (void* room = std::malloc(size_t(picture.sizeInBytes())); room != nullptr)
            std::free(room);
        else
            throw std::bad_alloc();
        failure = lsCommuns::kAfficheRefuseeParJpeg();
        return {};
    }
    QByteArray bytes = m_buffer.data();
    m_buffer.buffer().clear();
    cvxMemory::ThrowIfShort();
    return bytes;
}

} // namespace cvxPosterCodec
