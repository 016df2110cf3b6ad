#include "cvxPngDecoder.h"

#include <QColorSpace>
#include <QIODevice>
#include <QList>

#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// Qt's reader's shapes of picture, by colour type, depth and transparency, each with its transforms.
enum class Kind
{
    Mono,        // grey of 1 bit
    Grey16,      // grey of 16 bits, opaque
    GreyTo64,    // grey of 16 bits with a transparent grey
    Grey8,       // grey of 8 bits, opaque
    GreyIndexed, // grey of 2 or 4 bits, or of 8 with a transparent grey: a table of greys
    Palette,
    Colour64, // 16 bits a sample, colours or grey with alpha
    Colour32, // 8 bits a sample, colours or grey with alpha
};

enum class Step
{
    Info,
    SetUp,
    Line,
    Image,
    End,
};

struct Header
{
    Kind kind = Kind::Colour32;
    int colorType = 0;
    int bitDepth = 0;
    bool transparent = false; // a tRNS chunk
};

constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;

// The transforms Qt's reader asks for a kind of picture, in its order: some it asks after
// png_read_update_info, where they act all the same.
void setUp(png_structp png, png_infop info, const Header& header)
{
    png_set_interlace_handling(png);
    const bool alpha = (header.colorType & PNG_COLOR_MASK_ALPHA) != 0 || header.transparent;
    switch (header.kind) {
    case Kind::Mono:
        png_set_invert_mono(png);
        png_read_update_info(png, info);
        break;
    case Kind::Grey16:
        png_read_update_info(png, info);
        if (kLittleEndian)
            png_set_swap(png);
        break;
    case Kind::GreyTo64:
        if (header.transparent)
            png_set_expand(png);
        else
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        if (kLittleEndian)
            png_set_swap(png);
        break;
    case Kind::Grey8:
        png_set_expand(png);
        png_read_update_info(png, info);
        break;
    case Kind::GreyIndexed:
        if (header.bitDepth < 8)
            png_set_packing(png);
        png_read_update_info(png, info);
        break;
    case Kind::Palette:
        if (header.bitDepth != 1)
            png_set_packing(png);
        png_read_update_info(png, info);
        break;
    case Kind::Colour64:
        if (!alpha)
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
        if ((header.colorType & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        if (kLittleEndian)
            png_set_swap(png);
        break;
    case Kind::Colour32:
        if (header.bitDepth == 16)
            png_set_strip_16(png);
        png_set_expand(png);
        if (header.colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if (!alpha)
            png_set_filler(png, 0xff, kLittleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
        if (!kLittleEndian)
            png_set_swap_alpha(png);
        else
            png_set_bgr(png);
        png_read_update_info(png, info);
        break;
    }
}

// Every call into libpng that can fail is made here, the one point its errors jump back to: what
// lies between, this frame and libpng's own, holds nothing to undo. False for an error.
bool guarded(png_structp png, png_infop info, png_infop end, Step step, const Header* header, png_bytep line,
             png_bytepp lines) noexcept
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    switch (step) {
    case Step::Info:
        png_read_info(png, info);
        break;
    case Step::SetUp:
        setUp(png, info, *header);
        break;
    case Step::Line:
        png_read_row(png, line, nullptr);
        break;
    case Step::Image:
        png_read_image(png, lines);
        break;
    case Step::End:
        png_read_end(png, end);
        break;
    }
    return true;
}

// What the device's reads go by: the io pointer libpng hands back.
struct Reading
{
    QIODevice* device = nullptr;
    // Reading what follows the picture's data.
    bool ending = false;
};

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

} // namespace

struct cvxPngDecoder::State
{
    Reading reading;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop end = nullptr;
    bool headerRead = false;
    Header header;
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    bool interlaced = false;
    QSize pastBound; // the size a header past libpng's limit tells
};

namespace {

void onRead(png_structp png, png_bytep data, size_t length)
{
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    QIODevice& in = *reading->device;
    // As Qt's reader: a file that lacks the checksum of its end chunk is taken whole.
    if (reading->ending && !in.isSequential() && in.size() - in.pos() < 4 && length == 4) {
        static const png_byte crc[4] = {0xae, 0x42, 0x60, 0x82};
        std::memcpy(data, crc, 4);
        in.seek(in.size());
        return;
    }
    while (length > 0) {
        qint64 read = -1;
        try {
            read = in.read(reinterpret_cast<char*>(data), qint64(length));
        } catch (...) {
            // No exception goes through libpng: a device without room is a failed read, and the
            // codec then judges the shortage.
            read = -1;
        }
        if (read <= 0)
            png_error(png, "Read Error");
        data += read;
        length -= size_t(read);
    }
}

// The colour space the file's chunks tell, as Qt's reader takes it: a profile that can be read
// first, then sRGB, then a gamma with the primaries of cHRM or sRGB's. Its pixels are left as they
// are; the space goes with the picture, into a JPEG made of it.
QColorSpace colorSpaceOf(png_structp png, png_infop info)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0 && profile != nullptr) {
        QColorSpace space = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char*>(profile), length));
        if (space.isValid()) {
            if (space.description().isEmpty())
                space.setDescription(QString::fromLatin1(name));
            return space;
        }
    }
    int intent = -1;
    if (png_get_sRGB(png, info, &intent) != 0 && intent >= 0 && intent <= 3)
        return QColorSpace(QColorSpace::SRgb);
    double gamma = 0.0;
    if (png_get_gAMA(png, info, &gamma) == 0 || gamma <= 0.0)
        return {};
    double white[2] = {}, red[2] = {}, green[2] = {}, blue[2] = {};
    if (png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1], &blue[0], &blue[1]) !=
        0) {
        const QColorSpace space(QPointF(white[0], white[1]), QPointF(red[0], red[1]), QPointF(green[0], green[1]),
                                QPointF(blue[0], blue[1]), QColorSpace::TransferFunction::Gamma, float(1.0 / gamma));
        if (space.isValid())
            return space;
    }
    return QColorSpace(QColorSpace::Primaries::SRgb, float(1.0 / gamma));
}

// The size told by a file that opens with a whole IHDR chunk, its checksum right, and a side
// within PNG's own range but past libpng's limit; invalid for any other.
QSize sizePastLimit(const QByteArray& head, png_uint_32 widthLimit, png_uint_32 heightLimit)
{
    if (head.size() < 33 || !head.startsWith("\x89PNG\r\n\x1A\n") || head.mid(8, 8) != QByteArray("\0\0\0\x0DIHDR", 8))
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    if (crc32(crc32(0, nullptr, 0), bytes + 12, 17) != qFromBigEndian<quint32>(bytes + 29))
        return {};
    const quint32 width = qFromBigEndian<quint32>(bytes + 16);
    const quint32 height = qFromBigEndian<quint32>(bytes + 20);
    const auto inRange = [](quint32 side) {
        return side > 0 && side <= PNG_UINT_31_MAX;
    };
    if (!inRange(width) || !inRange(height) || (width <= widthLimit && height <= heightLimit))
        return {};
    return {int(width), int(height)};
}

} // namespace

cvxPngDecoder::cvxPngDecoder(QIODevice& device)
    : m_state(std::make_unique<State>())
{
    m_state->reading.device = &device;
}

cvxPngDecoder::~cvxPngDecoder()
{
    if (m_state->png != nullptr)
        png_destroy_read_struct(&m_state->png, &m_state->info, &m_state->end);
}

bool cvxPngDecoder::ReadHeader()
{
    State& s = *m_state;
    if (s.headerRead || s.png != nullptr)
        return s.headerRead;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (s.png == nullptr)
        return false;
    s.pastBound =
        sizePastLimit(s.reading.device->peek(33), png_get_user_width_max(s.png), png_get_user_height_max(s.png));
    // Qt's reader's trade of a little memory for files whose stream claims too small a window.
    png_set_option(s.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    // A poster needs no text of its file: skipped, a text chunk is not given the room its length
    // tells, which libpng doesn't bound (1.3 GB asked for a chunk of a file of 300 bytes).
    static constexpr png_byte kTexts[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kTexts, 3);
    s.info = png_create_info_struct(s.png);
    s.end = png_create_info_struct(s.png);
    if (s.info == nullptr || s.end == nullptr)
        return false;
    png_set_read_fn(s.png, &s.reading, onRead);
    if (!guarded(s.png, s.info, s.end, Step::Info, nullptr, nullptr, nullptr))
        return false;
    s.pastBound = {};

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int interlace = PNG_INTERLACE_NONE;
    Header& h = s.header;
    png_get_IHDR(s.png, s.info, &width, &height, &h.bitDepth, &h.colorType, &interlace, nullptr, nullptr);
    h.transparent = png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;
    png_colorp palette = nullptr;
    int colours = 0;
    const bool alpha = (h.colorType & PNG_COLOR_MASK_ALPHA) != 0 || h.transparent;
    if (h.colorType == PNG_COLOR_TYPE_GRAY) {
        const bool single = png_get_channels(s.png, s.info) == 1;
        if (h.bitDepth == 1 && single) {
            h.kind = Kind::Mono;
            s.format = QImage::Format_Mono;
        } else if (h.bitDepth == 16 && single && !h.transparent) {
            h.kind = Kind::Grey16;
            s.format = QImage::Format_Grayscale16;
        } else if (h.bitDepth == 16) {
            h.kind = Kind::GreyTo64;
            s.format = h.transparent ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
        } else if (h.bitDepth == 8 && !h.transparent) {
            h.kind = Kind::Grey8;
            s.format = QImage::Format_Grayscale8;
        } else {
            h.kind = Kind::GreyIndexed;
            s.format = QImage::Format_Indexed8;
        }
    } else if (h.colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(s.png, s.info, &palette, &colours) != 0 &&
               colours <= 256) {
        h.kind = Kind::Palette;
        s.format = h.bitDepth == 1 ? QImage::Format_Mono : QImage::Format_Indexed8;
    } else if (h.bitDepth == 16 && (h.colorType & PNG_COLOR_MASK_PALETTE) == 0) {
        h.kind = Kind::Colour64;
        s.format = alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    } else {
        h.kind = Kind::Colour32;
        s.format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    }
    // libpng takes no side over 1,000,000 pixels, which QImage's int holds.
    s.size = QSize(int(width), int(height));
    s.interlaced = interlace != PNG_INTERLACE_NONE;
    s.headerRead = true;
    return true;
}

bool cvxPngDecoder::PastBound() const
{
    return !m_state->headerRead && m_state->pastBound.isValid();
}

QSize cvxPngDecoder::Size() const
{
    return PastBound() ? m_state->pastBound : m_state->size;
}

QImage::Format cvxPngDecoder::Format() const
{
    return m_state->format;
}

bool cvxPngDecoder::Interlaced() const
{
    return m_state->interlaced;
}

namespace {

// The colours of a picture of a table as Qt's reader sets them. The table is made here, where a
// failed allocation throws, and handed over whole.
void setColours(png_structp png, png_infop info, const Header& header, QImage& picture)
{
    png_bytep alphas = nullptr;
    int transparent = 0;
    png_color_16p grey = nullptr;
    const bool trns = png_get_tRNS(png, info, &alphas, &transparent, &grey) != 0;
    QList<QRgb> table;
    switch (header.kind) {
    case Kind::Mono:
        table = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
        // White first: the bits are inverted.
        if (trns && grey != nullptr && grey->gray == 0)
            table[1] = qRgba(0, 0, 0, 0);
        else if (trns && grey != nullptr && grey->gray == 1)
            table[0] = qRgba(255, 255, 255, 0);
        break;
    case Kind::GreyIndexed: {
        const int count = header.bitDepth < 8 ? 1 << header.bitDepth : 256;
        table.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int c = i * 255 / (count - 1);
            table.append(qRgb(c, c, c));
        }
        if (trns && grey != nullptr && grey->gray < count)
            table[grey->gray] = 0;
        break;
    }
    case Kind::Palette: {
        png_colorp palette = nullptr;
        int colours = 0;
        png_get_PLTE(png, info, &palette, &colours);
        // A picture of one bit has two entries whatever its palette holds, the missing ones 0.
        const int count = picture.format() == QImage::Format_Mono ? 2 : colours;
        table.resize(count);
        const int withAlpha = trns && alphas != nullptr ? transparent : 0;
        for (int i = 0; i < std::min(count, colours); ++i) {
            const int alpha = i < withAlpha ? alphas[i] : 0xff;
            table[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha);
        }
        break;
    }
    default:
        return;
    }
    picture.setColorTable(std::move(table));
}

// Indices past a palette are taken as its first entry, as Qt's reader takes them.
void clampIndices(const Header& header, QImage& picture, int y0, int y1)
{
    if (header.kind != Kind::Palette || picture.format() != QImage::Format_Indexed8)
        return;
    const int count = int(picture.colorCount());
    if (count >= 256)
        return; // a byte has no index past the table
    const int width = picture.width();
    for (int y = y0; y < y1; ++y) {
        uchar* p = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            if (p[x] >= count)
                p[x] = 0;
    }
}

// Qt's reader takes the lines of colours of 16 bits with a transparent colour as they come, three
// samples to each pixel of four, and leaves the rest of each line as it was: 0 here. A whole
// picture comes zeroed; a line is cleared once.
void clearUnwritten(const Header& header, QImage& line)
{
    if (header.kind == Kind::Colour64 && header.transparent && (header.colorType & PNG_COLOR_MASK_ALPHA) == 0)
        line.fill(0);
}

} // namespace

bool cvxPngDecoder::Read(QImage& picture)
{
    State& s = *m_state;
    if (!s.headerRead || picture.size() != s.size || picture.format() != s.format)
        return false;
    if (!guarded(s.png, s.info, s.end, Step::SetUp, &s.header, nullptr, nullptr))
        return false;
    setColours(s.png, s.info, s.header, picture);
    std::vector<png_bytep> lines(size_t(s.size.height()));
    for (int y = 0; y < s.size.height(); ++y)
        lines[size_t(y)] = picture.scanLine(y);
    if (!guarded(s.png, s.info, s.end, Step::Image, nullptr, nullptr, lines.data()))
        return false;
    clampIndices(s.header, picture, 0, s.size.height());
    picture.setDotsPerMeterX(int(png_get_x_pixels_per_meter(s.png, s.info)));
    picture.setDotsPerMeterY(int(png_get_y_pixels_per_meter(s.png, s.info)));
    picture.setColorSpace(colorSpaceOf(s.png, s.info));
    return Finish();
}

bool cvxPngDecoder::StartLines(QImage& line)
{
    State& s = *m_state;
    if (!s.headerRead || s.interlaced || line.width() != s.size.width() || line.format() != s.format)
        return false;
    if (!guarded(s.png, s.info, s.end, Step::SetUp, &s.header, nullptr, nullptr))
        return false;
    setColours(s.png, s.info, s.header, line);
    clearUnwritten(s.header, line);
    return true;
}

bool cvxPngDecoder::ReadLine(QImage& line)
{
    State& s = *m_state;
    if (!guarded(s.png, s.info, s.end, Step::Line, nullptr, line.scanLine(0), nullptr))
        return false;
    clampIndices(s.header, line, 0, 1);
    return true;
}

bool cvxPngDecoder::Finish()
{
    State& s = *m_state;
    s.reading.ending = true;
    return guarded(s.png, s.info, s.end, Step::End, nullptr, nullptr, nullptr);
}
