#include "cvxPosterCodec.h"

#include "cvxBmpDecoder.h"
#include "cvxMemory.h"
#include "cvxPngDecoder.h"
#include "cvxThreads.h"
#include "lsCommuns.h"

#include <QCoreApplication>
#include <QFile>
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
#include <utility>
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

// The bytes of a device from where it stands, read 64 kB at a time, up to the first MB of a
// sequential one; -1 past them. The device is put back where it was.
class Bytes
{
public:
    explicit Bytes(QIODevice& device)
        : m_device(device)
        , m_start(device.pos())
    {
    }
    ~Bytes()
    {
        if (!m_device.isSequential())
            m_device.seek(m_start);
    }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    int operator()(qint64 at)
    {
        if (m_windowAt < 0 || at < m_windowAt || at >= m_windowAt + m_window.size()) {
            m_windowAt = at;
            if (m_device.isSequential())
                m_window = at < (qint64(1) << 20) ? m_device.peek(at + 65536).mid(at) : QByteArray();
            else
                m_window = m_device.seek(m_start + at) ? m_device.read(65536) : QByteArray();
        }
        return at - m_windowAt < m_window.size() ? uchar(m_window[at - m_windowAt]) : -1;
    }
    // The bytes from where it stood to the end, as far as a sequential one shows them.
    [[nodiscard]] qint64 size() const
    {
        return m_device.isSequential() ? std::min<qint64>(m_device.bytesAvailable(), qint64(1) << 20)
                                       : m_device.size() - m_start;
    }
    // Two bytes as a number, the first the high byte or the low one.
    int twoAt(qint64 at, bool bigEndian)
    {
        const int first = (*this)(at);
        const int second = (*this)(at + 1);
        if (first < 0 || second < 0)
            return -1;
        return bigEndian ? first << 8 | second : second << 8 | first;
    }

private:
    QIODevice& m_device;
    qint64 m_start;
    QByteArray m_window;
    qint64 m_windowAt = -1;
};

// What a JPEG's decode costs, read from the markers up to the first scan as libjpeg reads them.
struct JpegCost
{
    // What libjpeg holds beside the picture it gives: for a file of more than one scan (progressive,
    // or the first scan without every component), the coefficients of the whole picture, two bytes
    // each, whatever the scale it is decoded at; 0 for a file of one scan.
    qsizetype held = -1;
    // What it goes through past its data: every block of every component is decoded and transformed
    // back at any scale, those the file doesn't hold as zeros, so that a header of 172 bytes telling
    // 45,000 x 45,000 pixels took seconds at an eighth of its sides. For a file whose scan can't hold
    // its blocks, the samples of the whole picture, a byte each; 0 for one whose data hold them, its
    // work that of its data.
    qsizetype work = -1;
};

// -1 for each where the first scan can't be reached (markers cut short, or a stream past the first
// MB), which the bound then refuses.
JpegCost jpegCost(QIODevice& device)
{
    Bytes byteAt(device);
    const auto twoAt = [&](qint64 at) {
        return byteAt.twoAt(at, true);
    };
    struct Component
    {
        int h = 1;
        int v = 1;
    };
    std::vector<Component> components;
    bool progressive = false;
    qint64 width = 0;
    qint64 height = 0;
    JpegCost cost;
    for (qint64 at = 2;;) {
        // The next marker: bytes that are not one skipped, as libjpeg skips them, and its fill.
        int code = 0;
        for (;;) {
            int c = byteAt(at++);
            while (c >= 0 && c != 0xFF)
                c = byteAt(at++);
            do
                c = byteAt(at++);
            while (c == 0xFF);
            if (c != 0) {
                code = c;
                break;
            }
        }
        if (code < 0 || code == 0xD9)
            break;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8))
            continue;
        const int length = twoAt(at);
        if (length < 2)
            break;
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            const int count = byteAt(at + 7);
            if (count < 1)
                break;
            progressive = (code & 0x03) == 0x02;
            height = twoAt(at + 3);
            width = twoAt(at + 5);
            components.assign(size_t(count), {});
            for (int c = 0; c < count; ++c) {
                const int factors = byteAt(at + 8 + 3 * c + 1);
                if (factors < 0)
                    break;
                components[size_t(c)] = {std::clamp(factors >> 4, 1, 4), std::clamp(factors & 0x0F, 1, 4)};
            }
        } else if (code == 0xDA) {
            const int inScan = byteAt(at + 2);
            if (inScan < 0 || components.empty() || width <= 0 || height <= 0)
                break;
            // As libjpeg lays its blocks out: each component's blocks rounded up to whole units.
            int hMax = 1;
            int vMax = 1;
            for (const Component& c : components) {
                hMax = std::max(hMax, c.h);
                vMax = std::max(vMax, c.v);
            }
            qint64 blocks = 0;
            for (const Component& c : components) {
                const qint64 across = (width * c.h + 8 * hMax - 1) / (8 * hMax);
                const qint64 down = (height * c.v + 8 * vMax - 1) / (8 * vMax);
                blocks += (across + c.h - 1) / c.h * c.h * ((down + c.v - 1) / c.v * c.v);
            }
            // A block takes two bits of a scan at least (a difference and an end of block, each a
            // code of one bit): a file that can't hold its blocks is decoded as zeros past its data.
            const qint64 scanBits = (byteAt.size() - at) * 8;
            cost.work = scanBits >= blocks * 2 ? 0 : qsizetype(blocks * 64);
            cost.held = !progressive && size_t(inScan) >= components.size() ? 0 : qsizetype(blocks * 64 * 2);
            break;
        }
        at += length;
    }
    return cost;
}

// The size of the picture the GIF reader makes: its screen's, but for a side of 0, which it takes
// from how far its first frame reaches on it. Invalid when a side is 0 and no frame can be found.
QSize gifSize(QIODevice& device)
{
    Bytes byteAt(device);
    const auto twoAt = [&](qint64 at) {
        return byteAt.twoAt(at, false);
    };
    const QSize screen(twoAt(6), twoAt(8));
    if (screen.width() < 0 || screen.height() < 0)
        return {};
    if (!screen.isEmpty())
        return screen;
    const int flags = byteAt(10);
    qint64 at = 13 + ((flags & 0x80) != 0 ? 3 << ((flags & 0x07) + 1) : 0);
    for (int c = byteAt(at); c == 0x21; c = byteAt(at)) {
        // An extension: its label, then blocks up to one of no length.
        at += 2;
        for (int length = byteAt(at); length > 0; length = byteAt(at))
            at += length + 1;
        if (byteAt(at) < 0)
            return {};
        ++at;
    }
    if (byteAt(at) != 0x2C)
        return {};
    const int left = twoAt(at + 1);
    const int top = twoAt(at + 3);
    const int width = twoAt(at + 5);
    const int height = twoAt(at + 7);
    if (left < 0 || top < 0 || width < 0 || height < 0)
        return {};
    return {screen.width() > 0 ? screen.width() : left + width, screen.height() > 0 ? screen.height() : top + height};
}

// After a decode or an encode that failed: the coders' own allocations don't go through the
// reserve, and where room the size of the picture can't be had, the failure was a shortage.
void throwIfNoRoomFor(qsizetype bytes)
{
    if (bytes <= 0)
        return;
    if (!cvxMemory::RoomFor(size_t(bytes)))
        throw std::bad_alloc();
}

// What each pixel along one side takes from the picture's: the pixels from first to last, each
// by its weight, which add up to one. Smaller, a pixel is the mean of the part it covers, each
// pixel of it by how much of it is covered; larger, it is between the two nearest, by the centres
// of the pixels. Nothing is kept for each pixel of the picture: a side of 33 million pixels made
// into 40 held a weight for each.
struct Taps
{
    int from = 0;
    double step = 0;
    std::vector<int> first; // for each pixel made
    std::vector<int> last;
    std::vector<float> near; // larger: the weight of first, the rest on first + 1

    // The weight the pixels a to b, all between first and last of d, have together in d.
    [[nodiscard]] float weight(int d, int a, int b) const
    {
        if (near.empty()) {
            const double low = d * step;
            const double high = std::min(double(from), (d + 1) * step);
            return float((std::min(high, b + 1.0) - std::max(low, double(a))) / step);
        }
        const float w = near[size_t(d)];
        return (a == first[size_t(d)] ? w : 0.0F) + (b > first[size_t(d)] ? 1.0F - w : 0.0F);
    }
};

Taps tapsOf(int from, int to)
{
    Taps taps;
    taps.from = from;
    taps.step = double(from) / to;
    taps.first.resize(size_t(to));
    taps.last.resize(size_t(to));
    if (from <= to)
        taps.near.resize(size_t(to));
    for (int d = 0; d < to; ++d) {
        if (from > to) {
            const double high = std::min(double(from), (d + 1) * taps.step);
            taps.first[size_t(d)] = int(d * taps.step);
            taps.last[size_t(d)] = std::max(taps.first[size_t(d)], std::min(from, int(std::ceil(high))) - 1);
        } else {
            const double at = std::max(0.0, (d + 0.5) * taps.step - 0.5);
            const int s0 = std::min(int(at), from - 1);
            const float f = s0 + 1 < from ? float(at - s0) : 0.0F;
            taps.first[size_t(d)] = s0;
            taps.last[size_t(d)] = f > 0 ? s0 + 1 : s0;
            taps.near[size_t(d)] = 1.0F - f;
        }
    }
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
            source.jpeg = jpegCost(device);
        // The GIF handler tells the first frame's size, clipped to the screen, but gives a picture of
        // the screen: a frame of 8 x 6 on a screen of 47,112 x 6, or of 47,112 x 0, is a picture of
        // 47,112 x 6.
        const QSize gif = source.format == "gif" ? gifSize(device) : QSize();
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

// A picture's lines, handed over one at a time from the top, each as the picture holds it and good
// until the next is asked; null when it can't be had.
using Lines = std::function<const uchar*(int)>;

// Lines of a picture known to be alike, from first to last: a file's lines it doesn't hold.
struct Alike
{
    int first = 0;
    int last = -1;
};

QImage scaledLines(QSize from, QImage::Format format, const QList<QRgb>& table, const Lines& lineAt, QSize size,
                   Alike alike = {});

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
    QImage scaled = scaledLines(picture.size(), picture.format(), picture.colorTable(),
                                [&picture](int y) { return picture.constScanLine(y); }, size, {blankFirst, blankLast});
    if (scaled.isNull())
        throw std::bad_alloc();
    return scaled;
}

} // namespace

qsizetype DecodeBytes(QIODevice& device, const std::function<QSize(QSize)>& sizeFor, QSize* given)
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
    const JpegCost jpeg = jpegCost(device);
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
    return scaledLines(
        picture.size(), picture.format(), picture.colorTable(), [&picture](int y) { return picture.constScanLine(y); },
        size);
}

namespace {

QImage scaledLines(QSize from, QImage::Format format, const QList<QRgb>& table, const Lines& lineAt, QSize size,
                   Alike alike)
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
    for (qsizetype i = 0; indexed && i < std::min<qsizetype>(table.size(), 256); ++i)
        palette[size_t(i)] = qPremultiply(table[i]);
    // A pixel's index in the palette.
    const auto indexAt = [format](const uchar* bits, int x) -> uint {
        if (format == QImage::Format_Indexed8)
            return bits[x];
        return format == QImage::Format_Mono ? (bits[x >> 3] >> (7 - (x & 7))) & 1 : (bits[x >> 3] >> (x & 7)) & 1;
    };
    // A line's pixels, premultiplied, for a picture not of a palette; null without room. One line
    // at a time is converted: Qt shares the conversion of a larger picture out to its thread pool.
    auto lineOf = [&](const uchar* bits, QImage& converted) -> const uint* {
        if (premultiplied)
            return reinterpret_cast<const uint*>(bits);
        QImage line(bits, width, 1, bytesPerLine, format);
        converted = line.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return converted.isNull() ? nullptr : reinterpret_cast<const uint*>(converted.constScanLine(0));
    };
    // The pixels of a line, as values to compare (an index, or a premultiplied pixel), and the
    // premultiplied pixel of a value.
    struct Line
    {
        const uchar* bits = nullptr;
        const uint* pixels = nullptr;
        QImage converted;
    };
    const auto lineFor = [&](const uchar* bits, Line& line) {
        line.bits = bits;
        if (!indexed)
            line.pixels = lineOf(bits, line.converted);
        return indexed || line.pixels != nullptr;
    };
    const auto valueAt = [&](const Line& line, int x) {
        return indexed ? indexAt(line.bits, x) : line.pixels[x];
    };
    const auto pixelOf = [&](uint value) {
        return indexed ? palette[value] : value;
    };
    // The first pixel past x, up to end, whose value is not x's: a blank byte of a picture of one
    // bit is eight pixels alike.
    const bool bits1 = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    const auto runEnd = [&](const Line& line, int x, int end) {
        const uint value = valueAt(line, x);
        if (bits1) {
            const uchar same = value != 0 ? 0xFF : 0x00;
            int at = x + 1;
            while (at < end && (at & 7) != 0 && indexAt(line.bits, at) == value)
                ++at;
            // Eight bytes at a time, then one.
            const quint64 word = same != 0 ? ~quint64(0) : 0;
            for (quint64 read = 0; at + 64 <= end && (at & 7) == 0; at += 64) {
                std::memcpy(&read, line.bits + (at >> 3), 8);
                if (read != word)
                    break;
            }
            while (at + 8 <= end && (at & 7) == 0 && line.bits[at >> 3] == same)
                at += 8;
            while (at < end && indexAt(line.bits, at) == value)
                ++at;
            return at;
        }
        int at = x + 1;
        if (format == QImage::Format_Indexed8)
            while (at < end && line.bits[at] == value)
                ++at;
        else
            while (at < end && line.pixels[at] == value)
                ++at;
        return at;
    };
    if (from == size) {
        // Only laid over white.
        for (int y = 0; y < size.height(); ++y) {
            Line line;
            const uchar* bits = lineAt(y);
            if (bits == nullptr || !lineFor(bits, line))
                return {};
            uint* out = reinterpret_cast<uint*>(scaled.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const uint pixel = pixelOf(valueAt(line, x));
                const int white = 255 - qAlpha(pixel);
                out[x] = qRgb(qRed(pixel) + white, qGreen(pixel) + white, qBlue(pixel) + white);
            }
        }
        return scaled;
    }
    const Taps across = tapsOf(width, size.width());
    const Taps down = tapsOf(from.height(), size.height());
    // A line made across from its pixels, a run of one colour weighed together: the part of a
    // picture a file cut short doesn't hold is one colour, however large its header tells it.
    auto lineAcross = [&](const uchar* bits, std::vector<float>& made) {
        Line line;
        if (!lineFor(bits, line))
            return false;
        made.assign(size_t(size.width()) * 4, 0.0F);
        for (int d = 0; d < size.width(); ++d) {
            float* sums = made.data() + qsizetype(d) * 4;
            const int end = across.last[size_t(d)] + 1;
            for (int x = across.first[size_t(d)]; x < end;) {
                const int next = runEnd(line, x, end);
                const float weight = across.weight(d, x, next - 1);
                const uint run = pixelOf(valueAt(line, x));
                sums[0] += weight * float(qAlpha(run));
                sums[1] += weight * float(qRed(run));
                sums[2] += weight * float(qGreen(run));
                sums[3] += weight * float(qBlue(run));
                x = next;
            }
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
    const auto inAlike = [&alike](int s) {
        return alike.first <= s && s <= alike.last;
    };
    // The slot that holds line s; -1 without room.
    auto slotOf = [&](int s) {
        for (int k = 0; k < 2; ++k)
            if (made[size_t(k)].first <= s && s <= made[size_t(k)].last)
                return k;
        // A line of the run known alike is not even looked at.
        if (newer >= 0 && made[size_t(newer)].last == s - 1 && inAlike(s - 1) && inAlike(s)) {
            made[size_t(newer)].last = s;
            return newer;
        }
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
        const int end = down.last[size_t(y)] + 1;
        for (int s = down.first[size_t(y)]; s < end;) {
            const int slot = slotOf(s);
            if (slot < 0)
                return {};
            Made& line = made[size_t(slot)];
            // The rest of the run known alike joins the line made of it at once.
            if (inAlike(s) && line.last < std::min(alike.last, end - 1))
                line.last = std::min(alike.last, end - 1);
            const int next = std::min(line.last, end - 1) + 1;
            const float weight = down.weight(y, s, next - 1);
            for (int i = 0; i < values; ++i)
                sums[size_t(i)] += weight * line.sums[size_t(i)];
            s = next;
        }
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
