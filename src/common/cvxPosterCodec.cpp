#include "cvxPosterCodec.h"

#include "cvxBmpDecoder.h"
#include "cvxMemory.h"
#include "cvxPngDecoder.h"
#include "lsCommuns.h"

#include <QCoreApplication>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QPluginLoader>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <vector>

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

// After a decode or an encode that failed: the coders' own allocations don't go through the
// reserve, and where room the size of the picture can't be had, the failure was a shortage.
void throwIfNoRoomFor(qsizetype bytes)
{
    if (bytes <= 0)
        return;
    if (!cvxMemory::RoomFor(size_t(bytes)))
        throw std::bad_alloc();
}

// What each pixel along one side takes from the picture's: the pixels from first on, with their
// weights, which add up to one.
struct Taps
{
    std::vector<int> first; // for each pixel made
    std::vector<int> start; // into weights, for each pixel made, and one past the last
    std::vector<float> weights;
};

Taps tapsOf(int from, int to)
{
    Taps taps;
    taps.first.resize(size_t(to));
    taps.start.resize(size_t(to) + 1);
    // At most each pixel of the picture and one more for each made, or two for each made.
    taps.weights.resize(from > to ? size_t(from) + size_t(to) : 2 * size_t(to));
    float* weights = taps.weights.data();
    int count = 0;
    const double step = double(from) / to;
    for (int d = 0; d < to; ++d) {
        taps.start[size_t(d)] = count;
        if (from > to) {
            // The part of the picture the pixel covers, each pixel of it by how much of it is covered.
            const double low = d * step;
            const double high = std::min(double(from), (d + 1) * step);
            const int s0 = int(low);
            const int s1 = std::min(from, int(std::ceil(high)));
            taps.first[size_t(d)] = s0;
            for (int s = s0; s < s1; ++s)
                weights[count++] = float((std::min(high, s + 1.0) - std::max(low, double(s))) / step);
        } else {
            // Between the two nearest, by the centres of the pixels.
            const double at = std::max(0.0, (d + 0.5) * step - 0.5);
            const int s0 = std::min(int(at), from - 1);
            const float f = s0 + 1 < from ? float(at - s0) : 0.0F;
            taps.first[size_t(d)] = s0;
            weights[count++] = 1.0F - f;
            if (f > 0)
                weights[count++] = f;
        }
    }
    taps.start[size_t(to)] = count;
    taps.weights.resize(size_t(count));
    return taps;
}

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
    source.format = FormatOf(device.peek(8));
    if (source.format.isEmpty()) {
        refuse(refusal, lsCommuns::kAfficheFormatInconnu());
        return false;
    }
    refuse(refusal, lsCommuns::kAfficheEnTeteRefuse());
    if (source.format == "jpeg" || source.format == "gif") {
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
        source.pixels = QImage::Format(source.handler->option(QImageIOHandler::ImageFormat).toInt());
        return true;
    }
    if (source.format == "png") {
        source.png = std::make_unique<cvxPngDecoder>(device);
        if (!source.png->ReadHeader())
            return false;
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

// Whether a picture of that size and format is within the readers' own bound on its bytes.
bool withinBound(QSize size, QImage::Format pixels)
{
    const qsizetype bytes = PictureBytes(size, pixels);
    const qsizetype limit = qsizetype(QImageReader::allocationLimit()) << 20;
    return bytes > 0 && (limit == 0 || bytes <= limit);
}

// The picture of that size allocated for the decoder to fill, one within the readers' bound;
// std::bad_alloc without room.
QImage allocated(QSize size, QImage::Format pixels)
{
    QImage picture(size, pixels);
    if (picture.isNull())
        throw std::bad_alloc();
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
    if (!withinBound(source.size, told ? source.pixels : QImage::Format_ARGB32))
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
// picture's edge reaches, the picture is what libjpeg gives, and nothing is left to scale.
QImage readReduced(QImageIOHandler& handler, QSize size, QImage::Format pixels, int denominator, QString* refusal)
{
    const QSize reduced((size.width() + denominator - 1) / denominator,
                        (size.height() + denominator - 1) / denominator);
    if (!withinBound(reduced, pixels))
        return tooLarge(refusal);
    handler.setOption(QImageIOHandler::ClipRect,
                      QRect(0, 0, reduced.width() * denominator, reduced.height() * denominator));
    handler.setOption(QImageIOHandler::ScaledSize, reduced);
    QImage picture = allocated(reduced, pixels);
    if (!handler.read(&picture))
        return failed(picture, reduced, pixels, refusal);
    return picture;
}

// A picture's lines, handed over one at a time from the top, each as the picture holds it and good
// until the next is asked; null when it can't be had.
using Lines = std::function<const uchar*(int)>;

QImage scaledLines(QSize from, QImage::Format format, const QList<QRgb>& table, const Lines& lineAt, QSize size);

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
    QImage scaled = failed ? QImage() : scaledLines(own, pixels, line.colorTable(), lineAt, size);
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
        // The largest of the scales whose picture is no smaller than the one asked.
        int denominator = 8;
        while (denominator > 1 && ((own.width() + denominator - 1) / denominator < size.width() ||
                                   (own.height() + denominator - 1) / denominator < size.height()))
            denominator /= 2;
        picture = denominator > 1 ? readReduced(*source.handler, own, source.pixels, denominator, refusal)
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
    QImage scaled = Scaled(picture, size);
    if (scaled.isNull())
        throw std::bad_alloc();
    return scaled;
}

} // namespace

QSize SizeOf(QIODevice& device)
{
    Source source;
    if (open(device, source, nullptr))
        return source.size;
    // Qt's reader tells the size of a BMP it refuses for its size.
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

bool JpegShows(QIODevice& device)
{
    if (!device.seek(0))
        return false;
    QImageIOPlugin* plugin = pluginOf(QByteArrayLiteral("jpeg"));
    if (plugin == nullptr)
        return true;
    const std::unique_ptr<QImageIOHandler> handler(plugin->create(&device, QByteArrayLiteral("jpeg")));
    if (!handler)
        return true;
    const QSize size = handler->canRead() ? headerSize(*handler) : QSize();
    if (size.isEmpty())
        return false;
    const auto pixels = QImage::Format(handler->option(QImageIOHandler::ImageFormat).toInt());
    return !readReduced(*handler, size, pixels, 8, nullptr).isNull();
}

QImage Scaled(const QImage& picture, QSize size)
{
    if (picture.isNull())
        return {};
    return scaledLines(
        picture.size(), picture.format(), picture.colorTable(), [&picture](int y) { return picture.constScanLine(y); },
        size);
}

namespace {

QImage scaledLines(QSize from, QImage::Format format, const QList<QRgb>& table, const Lines& lineAt, QSize size)
{
    if (from.isEmpty() || size.isEmpty())
        return {};
    QImage scaled(size, QImage::Format_RGB32);
    if (scaled.isNull())
        return {};
    const int width = from.width();
    const qsizetype bytesPerLine = (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const bool premultiplied = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    // A picture of a palette is looked up in it here: Qt's conversion copies the palette inside
    // QtGui, which doesn't look at an allocation that fails there, and writes through the null
    // pointer. Entries past the palette are transparent, as Qt has them.
    const bool indexed =
        format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    std::array<uint, 256> palette{};
    QImage lookedUp;
    if (indexed) {
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), 256); ++i)
            palette[size_t(i)] = qPremultiply(table[i]);
        lookedUp = QImage(width, 1, QImage::Format_ARGB32_Premultiplied);
        if (lookedUp.isNull())
            return {};
    }
    // A line's pixels, premultiplied; null without room. One line at a time is converted: Qt shares
    // the conversion of a larger picture out to its thread pool.
    auto lineOf = [&](const uchar* bits, QImage& converted) -> const uint* {
        if (premultiplied)
            return reinterpret_cast<const uint*>(bits);
        if (indexed) {
            uint* to = reinterpret_cast<uint*>(lookedUp.scanLine(0));
            if (format == QImage::Format_Indexed8)
                for (int x = 0; x < width; ++x)
                    to[x] = palette[bits[x]];
            else if (format == QImage::Format_Mono)
                for (int x = 0; x < width; ++x)
                    to[x] = palette[(bits[x >> 3] >> (7 - (x & 7))) & 1];
            else
                for (int x = 0; x < width; ++x)
                    to[x] = palette[(bits[x >> 3] >> (x & 7)) & 1];
            return to;
        }
        QImage line(bits, width, 1, bytesPerLine, format);
        converted = line.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return converted.isNull() ? nullptr : reinterpret_cast<const uint*>(converted.constScanLine(0));
    };
    if (from == size) {
        // Only laid over white.
        for (int y = 0; y < size.height(); ++y) {
            QImage converted;
            const uchar* bits = lineAt(y);
            const uint* pixels = bits == nullptr ? nullptr : lineOf(bits, converted);
            if (pixels == nullptr)
                return {};
            uint* out = reinterpret_cast<uint*>(scaled.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int white = 255 - qAlpha(pixels[x]);
                out[x] = qRgb(qRed(pixels[x]) + white, qGreen(pixels[x]) + white, qBlue(pixels[x]) + white);
            }
        }
        return scaled;
    }
    const Taps across = tapsOf(width, size.width());
    const Taps down = tapsOf(from.height(), size.height());
    // A line made across from its pixels, a run of one colour weighed together: the part of a
    // picture a file cut short doesn't hold is one colour, however large its header tells it.
    auto lineAcross = [&](const uchar* bits, std::vector<float>& made) {
        QImage converted;
        const uint* pixels = lineOf(bits, converted);
        if (pixels == nullptr)
            return false;
        made.assign(size_t(size.width()) * 4, 0.0F);
        for (int d = 0; d < size.width(); ++d) {
            float* sums = made.data() + qsizetype(d) * 4;
            uint run = pixels[across.first[d]];
            float weight = 0;
            const auto weigh = [&] {
                sums[0] += weight * float(qAlpha(run));
                sums[1] += weight * float(qRed(run));
                sums[2] += weight * float(qGreen(run));
                sums[3] += weight * float(qBlue(run));
            };
            const float* w = across.weights.data() + across.start[d];
            const float* const end = across.weights.data() + across.start[d + 1];
            for (const uint* p = pixels + across.first[d]; w != end; ++w, ++p) {
                if (*p != run) {
                    weigh();
                    run = *p;
                    weight = 0;
                }
                weight += *w;
            }
            weigh();
        }
        return true;
    };
    // The lines made across last, two at most, each for the lines of the picture from first to
    // last that are as one: a line down takes its lines in order, and shares at most two with the
    // next, so that each is read once however many a line down covers, and a run of lines alike
    // is made once and weighed together.
    struct Made
    {
        std::vector<float> sums;
        int first = -1;
        int last = -2;
        int made = 0; // which making, to tell two apart
    };
    std::array<Made, 2> made;
    int newer = -1;
    int makings = 0;
    std::vector<uchar> lastBits;
    // The slot that holds line s; -1 without room.
    auto slotOf = [&](int s) {
        for (int k = 0; k < 2; ++k)
            if (made[size_t(k)].first <= s && s <= made[size_t(k)].last)
                return k;
        const uchar* bits = lineAt(s);
        if (bits == nullptr)
            return -1;
        if (newer >= 0 && made[size_t(newer)].last == s - 1 &&
            std::memcmp(bits, lastBits.data(), lastBits.size()) == 0) {
            made[size_t(newer)].last = s;
            return newer;
        }
        const int slot = newer < 0 ? 0 : 1 - newer;
        Made& line = made[size_t(slot)];
        if (!lineAcross(bits, line.sums))
            return -1;
        lastBits.assign(bits, bits + bytesPerLine);
        line.first = line.last = s;
        line.made = ++makings;
        newer = slot;
        return slot;
    };
    std::vector<float> sums(size_t(size.width()) * 4);
    auto toByte = [](float v) {
        return std::clamp(int(std::lround(v)), 0, 255);
    };
    const int values = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0.0F);
        // The line taken last, and the weight of the taps on it so far.
        const float* pending = nullptr;
        int pendingMade = 0;
        float weight = 0;
        const auto weigh = [&] {
            for (int i = 0; i < values; ++i)
                sums[size_t(i)] += weight * pending[i];
        };
        for (int t = down.start[y], s = down.first[y]; t < down.start[y + 1]; ++t, ++s) {
            const int slot = slotOf(s);
            if (slot < 0)
                return {};
            const Made& line = made[size_t(slot)];
            if (pending != nullptr && line.made == pendingMade) {
                weight += down.weights[t];
                continue;
            }
            if (pending != nullptr)
                weigh();
            pending = line.sums.data();
            pendingMade = line.made;
            weight = down.weights[t];
        }
        if (pending != nullptr)
            weigh();
        uint* out = reinterpret_cast<uint*>(scaled.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const float* p = sums.data() + qsizetype(x) * 4;
            // Over white: what the alpha leaves uncovered shows white.
            const float white = 255.0F - p[0];
            out[x] = qRgb(toByte(p[1] + white), toByte(p[2] + white), toByte(p[3] + white));
        }
    }
    return scaled;
}

} // namespace

bool JpegHolds(QSize size)
{
    return size.width() <= kJpegSide && size.height() <= kJpegSide;
}

bool JpegCutShort(const QByteArray& bytes)
{
    // Within a scan's data a byte 0xFF is followed by 0 or a restart: these two are markers.
    const qsizetype scan = bytes.lastIndexOf("\xFF\xDA");
    return FormatOf(bytes) == "jpeg" && scan >= 0 && bytes.indexOf("\xFF\xD9", scan) < 0;
}

QByteArray EncodeJpeg(const QImage& picture)
{
    QImageIOPlugin* plugin = pluginOf(QByteArrayLiteral("jpeg"));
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
    m_buffer.buffer().clear();
    m_buffer.seek(0);
    if (!JpegHolds(picture.size())) {
        failure = lsCommuns::kAfficheTropGrandePourJpeg();
        return {};
    }
    if (!m_handler->write(picture) || m_buffer.data().isEmpty()) {
        m_buffer.buffer().clear();
        cvxMemory::ThrowIfShort();
        throwIfNoRoomFor(picture.sizeInBytes());
        failure = lsCommuns::kAfficheRefuseeParJpeg();
        return {};
    }
    QByteArray bytes = m_buffer.data();
    m_buffer.buffer().clear();
    cvxMemory::ThrowIfShort();
    return bytes;
}

} // namespace cvxPosterCodec
