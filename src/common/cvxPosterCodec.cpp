#include "cvxPosterCodec.h"

#include "cvxBmpDecoder.h"
#include "cvxMemory.h"
#include "cvxPngDecoder.h"
#include "cvxPosterCodecDetail.h"
#include "cvxPosterHeader.h"
#include "cvxPosterScaler.h"
#include "cvxThreads.h"
#include "lsCommuns.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPluginLoader>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <utility>

namespace cvxPosterCodec {

using cvxPosterHeader::JpegCost;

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

} // namespace

namespace detail {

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

void throwIfNoRoomFor(qsizetype bytes)
{
    if (bytes <= 0)
        return;
    if (!cvxMemory::RoomFor(size_t(bytes)))
        throw std::bad_alloc();
}

} // namespace detail

using detail::pluginOf;
using detail::throwIfNoRoomFor;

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

namespace {

// The size a plugin's handler reads from the header, with room lent for it: the JPEG handler makes
// its decoder there before it has a point to jump back to on an error, and an allocation that
// fails in it jumps to nowhere.
QSize headerSize(QImageIOHandler& handler)
{
    const cvxMemory::Room room;
    return handler.option(QImageIOHandler::Size).toSize();
}

// What reads one picture: the plugin's own handler for JPEG and GIF, our own decoders for PNG and
// BMP, its header read.
struct Source
{
    QByteArray format;
    std::unique_ptr<QImageIOHandler> handler;
    std::unique_ptr<cvxPngDecoder> png;
    std::unique_ptr<cvxBmpDecoder> bmp;
    QSize size;
    QImage::Format pixels = QImage::Format_Invalid;
    JpegCost jpeg{0, 0}; // what a JPEG's decoder holds beside the picture and goes through
};

// Why a file gave no picture, where the caller asked.
void refuse(QString* refusal, const QString& why)
{
    if (refusal != nullptr)
        *refusal = why;
}

// False for no picture: a format FormatOf doesn't name, or a header its reader refuses.
bool open(QIODevice& device, Source& source, QString* refusal)
{
    const QByteArray head = device.peek(8);
    source.format = FormatOf(head);
    if (source.format.isEmpty()) {
        // An empty file is told so, whichever run reads it.
        refuse(refusal,
               head.isEmpty() && device.atEnd() ? lsCommuns::kAfficheVide() : lsCommuns::kAfficheFormatInconnu());
        return false;
    }
    refuse(refusal, lsCommuns::kAfficheEnTeteRefuse());
    if (source.format == "jpeg" || source.format == "gif") {
        // Read before the handler reads the header, which it keeps reading from where it left.
        if (source.format == "jpeg")
            source.jpeg = cvxPosterHeader::JpegCostOf(device);
        // The GIF handler tells the first frame's size, clipped to the screen, but gives a picture of
        // the screen: a frame of 8 x 6 on a screen of 47,112 x 6, or of 47,112 x 0, is a picture of
        // 47,112 x 6.
        const QSize gif = source.format == "gif" ? cvxPosterHeader::GifSize(device) : QSize();
        if (source.format == "gif" && gif.isEmpty())
            return false;
        QImageIOPlugin* plugin = pluginOf(source.format);
        if (plugin == nullptr)
            return false;
        source.handler.reset(plugin->create(&device, source.format));
        if (!source.handler || !source.handler->canRead())
            return false;
        // The format is asked only of a header the reader took: after one it refused, the JPEG
        // reader's format is left unset.
        source.size = headerSize(*source.handler);
        if (source.size.isEmpty())
            return false;
        if (source.format == "gif")
            source.size = gif;
        source.pixels = QImage::Format(source.handler->option(QImageIOHandler::ImageFormat).toInt());
        return true;
    }
    if (source.format == "png") {
        source.png = std::make_unique<cvxPngDecoder>(device);
        if (!source.png->ReadHeader()) {
            if (source.png->PastBound())
                refuse(refusal, lsCommuns::kAfficheTropGrande());
            return false;
        }
        source.size = source.png->Size();
        source.pixels = source.png->Format();
    } else {
        source.bmp = std::make_unique<cvxBmpDecoder>(device);
        if (!source.bmp->ReadHeader()) {
            if (source.bmp->PastBound())
                refuse(refusal, lsCommuns::kAfficheTropGrande());
            return false;
        }
        source.size = source.bmp->Size();
        source.pixels = source.bmp->Format();
    }
    return !source.size.isEmpty();
}

// Whether a picture of that size and format, what its decoder holds beside it and what it goes
// through are each within the readers' own bound on a picture's bytes: so a file costs no more than
// in Qt's reader, which bounds the picture alone, a JPEG of many scans is refused where its
// coefficients are past it, and one of one scan where its samples are, at any scale.
bool withinBound(QSize size, QImage::Format pixels, JpegCost jpeg = {0, 0})
{
    // Qt's reader reckons a picture of fewer bits a pixel at four bytes each, as it is shown: a grey
    // JPEG of 8,192 x 8,192 is past the bound of 128 MB.
    const int depth = pixels > QImage::Format_Invalid && pixels < QImage::NImageFormats
                          ? QImage::toPixelFormat(pixels).bitsPerPixel()
                          : 0;
    const qsizetype bytes = PictureBytes(size, depth > 0 && depth < 32 ? QImage::Format_ARGB32 : pixels);
    const qsizetype limit = qsizetype(QImageReader::allocationLimit()) << 20;
    return bytes > 0 && jpeg.held >= 0 && jpeg.work >= 0 &&
           (limit == 0 || (bytes <= limit && jpeg.held <= limit && jpeg.work <= limit));
}

// Whether a JPEG of that size read at 1/denominator of each side is within the bound: what libjpeg
// gives and goes through, and, for a file of many scans, whose coefficients are the whole
// picture's, the whole picture too, as Qt's reader refuses it whole.
bool reducedWithinBound(QSize own, QImage::Format pixels, int denominator, JpegCost jpeg)
{
    const QSize reduced((own.width() + denominator - 1) / denominator, (own.height() + denominator - 1) / denominator);
    return withinBound(reduced, pixels, jpeg) && (jpeg.held == 0 || withinBound(own, pixels));
}

// The picture of that size allocated for the decoder to fill, one within the readers' bound;
// std::bad_alloc without room. Zeroed by the allocator, which maps a large one afresh: the pages
// a file cut short never fills are never touched, and cost nothing, as in Qt's reader.
QImage allocated(QSize size, QImage::Format pixels)
{
    const qsizetype bytes = PictureBytes(size, pixels);
    void* data = bytes > 0 ? std::calloc(size_t(bytes), 1) : nullptr;
    if (data == nullptr)
        throw std::bad_alloc();
    QImage picture(
        static_cast<uchar*>(data), size.width(), size.height(), bytes / size.height(), pixels,
        [](void* room) { std::free(room); }, data);
    if (picture.isNull()) {
        std::free(data);
        throw std::bad_alloc();
    }
    return picture;
}

// After a decode into picture that failed: the picture let go, and room its size asked, which
// the decode had. Null, the file's failure, unless that room can't be had now: a shortage.
QImage failed(QImage& picture, QSize size, QImage::Format pixels, QString* refusal)
{
    const qsizetype bytes = PictureBytes(size, pixels);
    picture = QImage();
    throwIfNoRoomFor(bytes);
    refuse(refusal, lsCommuns::kAfficheDonneesRefusees());
    return {};
}

// Null, for a picture past the readers' bound: refused at its header, no room asked. Its size is
// the header's, which SizeOf tells.
QImage tooLarge(QString* refusal)
{
    refuse(refusal, lsCommuns::kAfficheTropGrande());
    return {};
}

QImage read(Source& source, QString* refusal)
{
    // The GIF handler tells no format before its read, and makes the picture itself: judged at
    // four bytes a pixel, the most it gives.
    const bool told = source.pixels != QImage::Format_Invalid;
    if (!withinBound(source.size, told ? source.pixels : QImage::Format_ARGB32, source.jpeg))
        return tooLarge(refusal);
    QImage picture = told ? allocated(source.size, source.pixels) : QImage();
    const bool read = source.handler ? source.handler->read(&picture)
                      : source.png   ? source.png->Read(picture)
                                     : source.bmp->Read(picture);
    if (!read)
        return failed(picture, source.size, source.pixels, refusal);
    return picture;
}

// A JPEG picture of that size read by its handler at 1/denominator of each side (2, 4 or 8), by
// libjpeg's own scaling, every line decoded. The handler takes a scale from the size asked and
// scales what libjpeg gives to that size with QtGui's smooth scaling, shared out to its thread
// pool, unless the size divides: asked inside a clip as many whole blocks wide and high as the
// picture's edge reaches, the picture is what libjpeg gives, and nothing is left to scale. jpeg is
// what libjpeg holds beside it and goes through, whatever the scale.
QImage readReduced(QImageIOHandler& handler, QSize size, QImage::Format pixels, int denominator, JpegCost jpeg,
                   QString* refusal)
{
    const QSize reduced((size.width() + denominator - 1) / denominator,
                        (size.height() + denominator - 1) / denominator);
    if (!reducedWithinBound(size, pixels, denominator, jpeg))
        return tooLarge(refusal);
    handler.setOption(QImageIOHandler::ClipRect,
                      QRect(0, 0, reduced.width() * denominator, reduced.height() * denominator));
    handler.setOption(QImageIOHandler::ScaledSize, reduced);
    QImage picture = allocated(reduced, pixels);
    if (!handler.read(&picture))
        return failed(picture, reduced, pixels, refusal);
    return picture;
}

// A PNG picture not interlaced scaled line by line as it is read, nothing larger than a line of it
// held. Every line is read, and what follows them, so that a file is refused here as by Qt's reader.
QImage scaledAsRead(cvxPngDecoder& png, QSize own, QImage::Format pixels, QSize size, QString* refusal)
{
    QImage line(own.width(), 1, pixels);
    if (line.isNull())
        throw std::bad_alloc();
    bool failed = !png.StartLines(line);
    int next = 0;
    // Scaled asks for its lines in order, each once.
    const auto lineAt = [&](int y) -> const uchar* {
        for (; !failed && next <= y; ++next)
            failed = !png.ReadLine(line);
        return failed || y != next - 1 ? nullptr : line.constScanLine(0);
    };
    QImage scaled = failed ? QImage() : cvxPosterScaler::ScaledLines(own, pixels, line.colorTable(), lineAt, size);
    if (!failed && !scaled.isNull()) {
        for (; !failed && next < own.height(); ++next)
            failed = !png.ReadLine(line);
        failed = failed || !png.Finish();
    }
    if (failed) {
        line = QImage();
        scaled = QImage();
        throwIfNoRoomFor(PictureBytes(size, QImage::Format_RGB32));
        refuse(refusal, lsCommuns::kAfficheDonneesRefusees());
        return {};
    }
    if (scaled.isNull())
        throw std::bad_alloc();
    return scaled;
}

// A picture had leaves no refusal behind.
QImage shown(QImage picture, QString* refusal)
{
    if (!picture.isNull() && refusal != nullptr)
        refusal->clear();
    return picture;
}

QImage decodeScaled(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, QString* refusal);

// The largest of libjpeg's scales (1/denominator of each side) whose picture is no smaller than
// the one asked.
int jpegDenominator(QSize own, QSize size)
{
    int denominator = 8;
    while (denominator > 1 && ((own.width() + denominator - 1) / denominator < size.width() ||
                               (own.height() + denominator - 1) / denominator < size.height()))
        denominator /= 2;
    return denominator;
}

} // namespace

QImage Decode(QIODevice& device, QString* refusal)
{
    Source source;
    if (!open(device, source, refusal))
        return {};
    return shown(read(source, refusal), refusal);
}

QImage DecodeScaled(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, QString* refusal)
{
    return shown(decodeScaled(device, sizeFor, refusal), refusal);
}

namespace {

QImage decodeScaled(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, QString* refusal)
{
    Source source;
    if (!open(device, source, refusal))
        return {};
    const QSize size = sizeFor(source.size);
    if (size.isEmpty())
        return {};
    const QSize& own = source.size;
    const bool smaller = size != own && size.width() <= own.width() && size.height() <= own.height();
    QImage picture;
    if (source.format == "jpeg" && smaller) {
        const int denominator = jpegDenominator(own, size);
        picture = denominator > 1 ? readReduced(*source.handler, own, source.pixels, denominator, source.jpeg, refusal)
                                  : read(source, refusal);
    } else if (source.png && size != own && !source.png->Interlaced()) {
        // Held a line at a time, but refused past the bound as Qt's reader, which reads it whole.
        if (!withinBound(own, source.pixels))
            return tooLarge(refusal);
        return scaledAsRead(*source.png, own, source.pixels, size, refusal);
    } else {
        picture = read(source, refusal);
    }
    if (picture.isNull() || picture.size() == size)
        return picture;
    // The lines of a BMP its file doesn't hold are known alike, and not looked at.
    const auto [blankFirst, blankLast] = source.bmp ? source.bmp->BlankLines() : std::pair(0, -1);
    QImage scaled = cvxPosterScaler::ScaledLines(picture.size(), picture.format(), picture.colorTable(),
                                                 [&picture](int y) { return picture.constScanLine(y); }, size,
                                                 {blankFirst, blankLast});
    if (scaled.isNull())
        throw std::bad_alloc();
    return scaled;
}

} // namespace

qsizetype DecodeBytes(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, QSize* given,
                      QImage::Format* givenFormat)
{
    const qint64 at = device.pos();
    qsizetype bytes = 0;
    Source source;
    if (open(device, source, nullptr)) {
        const QSize& own = source.size;
        const QSize size = sizeFor ? sizeFor(own) : own;
        // The GIF handler tells no format before its read: four bytes a pixel, the most it gives.
        const QImage::Format pixels = source.pixels != QImage::Format_Invalid ? source.pixels : QImage::Format_ARGB32;
        const bool smaller = size != own && size.width() <= own.width() && size.height() <= own.height();
        QSize read = own;
        bool within = withinBound(own, pixels, source.jpeg);
        if (source.format == "jpeg" && smaller) {
            const int d = jpegDenominator(own, size);
            read = QSize((own.width() + d - 1) / d, (own.height() + d - 1) / d);
            within = reducedWithinBound(own, pixels, d, source.jpeg);
        } else if (source.png && size != own && !source.png->Interlaced()) {
            read = QSize(own.width(), 1); // a line at a time, refused as the whole picture is
        }
        if (!size.isEmpty() && within) {
            bytes = source.jpeg.held + PictureBytes(read, pixels) +
                    (size != read ? PictureBytes(size, QImage::Format_RGB32) : 0);
            if (given != nullptr)
                *given = size;
            // What is left to scale is scaled into RGB32.
            if (givenFormat != nullptr)
                *givenFormat = size != read ? QImage::Format_RGB32 : pixels;
        }
    }
    source = {};
    if (!device.isSequential())
        device.seek(at);
    return bytes;
}

QImage DecodeWithinBudget(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, QString* refusal)
{
    const cvxThreads::Budget::Hold place =
        cvxThreads::pictures().take(size_t(std::max<qsizetype>(DecodeBytes(device, sizeFor), 0)));
    return sizeFor ? DecodeScaled(device, sizeFor, refusal) : Decode(device, refusal);
}

QSize SizeOf(QIODevice& device)
{
    Source source;
    if (open(device, source, nullptr))
        return source.size;
    // Qt's reader tells the size of a BMP it refuses for its size, and none of a PNG past libpng's
    // side: the import counts a poster by the size Qt's reader gives.
    return source.bmp && source.bmp->PastBound() ? source.bmp->Size() : QSize();
}

QImage Decode(const QByteArray& bytes, QString* refusal)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return Decode(buffer, refusal);
}

namespace {

// What read gives, null where it finds no room, told as a shortage.
template <typename Read> QImage withoutThrowing(QString* refusal, const Read& read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        refuse(refusal, lsCommuns::kPlusDeMemoire());
        return {};
    }
}

} // namespace

QImage Load(const QString& fileName, QString* refusal)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(refusal, lsCommuns::kFichierVideOuIllisible());
        return {};
    }
    return withoutThrowing(refusal, [&] { return Decode(file, refusal); });
}

QImage Load(const QByteArray& bytes, QString* refusal)
{
    return withoutThrowing(refusal, [&] { return Decode(bytes, refusal); });
}

bool JpegShows(QIODevice& device, QString* refusal)
{
    if (!device.seek(0))
        return false;
    QImageIOPlugin* plugin = pluginOf(QByteArrayLiteral("jpeg"));
    if (plugin == nullptr)
        return true;
    const JpegCost jpeg = cvxPosterHeader::JpegCostOf(device);
    const std::unique_ptr<QImageIOHandler> handler(plugin->create(&device, QByteArrayLiteral("jpeg")));
    if (!handler)
        return true;
    const QSize size = handler->canRead() ? headerSize(*handler) : QSize();
    if (size.isEmpty()) {
        refuse(refusal, lsCommuns::kAfficheEnTeteRefuse());
        return false;
    }
    const auto pixels = QImage::Format(handler->option(QImageIOHandler::ImageFormat).toInt());
    return !shown(readReduced(*handler, size, pixels, 8, jpeg, refusal), refusal).isNull();
}

QImage Scaled(const QImage& picture, QSize size)
{
    if (picture.isNull())
        return {};
    return cvxPosterScaler::ScaledLines(
        picture.size(), picture.format(), picture.colorTable(), [&picture](int y) { return picture.constScanLine(y); },
        size);
}

bool JpegCutShort(const QByteArray& bytes)
{
    // Within a scan's data a byte 0xFF is followed by 0 or a restart: these two are markers.
    const qsizetype scan = bytes.lastIndexOf("\xFF\xDA");
    return FormatOf(bytes) == "jpeg" && scan >= 0 && bytes.indexOf("\xFF\xD9", scan) < 0;
}

} // namespace cvxPosterCodec
