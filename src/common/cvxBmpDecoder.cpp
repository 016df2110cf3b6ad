#include "cvxBmpDecoder.h"

#include <QIODevice>
#include <QImageReader>
#include <QList>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kFileHeader = 14;
constexpr qint32 kCore = 12;
constexpr qint32 kWindows = 40;
constexpr qint32 kOs2 = 64;
constexpr qint32 kVersion4 = 108;
constexpr qint32 kVersion5 = 124;

constexpr qint32 kRgb = 0;
constexpr qint32 kRle8 = 1;
constexpr qint32 kRle4 = 2;
constexpr qint32 kBitfields = 3;

quint16 u16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 u32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The lowest bit a mask takes.
quint32 shiftOf(quint32 mask)
{
    quint32 shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        ++shift;
        mask >>= 1;
    }
    return shift;
}

// One sample of a pixel: Qt's reader multiplies what the mask takes by 256 over its range, so
// that 5 bits give at most 248, and keeps the low byte of the product.
struct Channel
{
    quint32 mask = 0;
    quint32 shift = 0;
    quint32 scale = 0;

    // False for a mask Qt's reader refuses.
    bool setFrom(quint32 m)
    {
        mask = m;
        shift = shiftOf(m);
        if ((m >> shift) + 1 == 0)
            return false;
        scale = 256 / ((m >> shift) + 1);
        return true;
    }
    int of(quint32 c) const { return int((((c & mask) >> shift) * scale) & 0xff); }
};

bool getChar(QIODevice& device, uchar& c)
{
    char read = 0;
    if (!device.getChar(&read))
        return false;
    c = uchar(read);
    return true;
}

// A line of runs of 8-bit indices, or of pairs of 4-bit ones, as Qt's reader reads them: the end
// of its room is the end of the bottom line, for every line, so that a run may go on into the line
// below; a jump stays inside the picture. The picture is written nowhere past that end.
bool readRuns(QIODevice& d, uchar* data, qsizetype bpl, int w, int h, bool fourBits)
{
    int x = 0;
    int y = 0;
    qsizetype at = qsizetype(h - 1) * bpl;
    const qsizetype end = at + w;
    while (y < h) {
        uchar b = 0;
        if (!getChar(d, b))
            break;
        if (b != 0) {
            // A run of b pixels.
            if (at + b > end)
                b = uchar(end - at);
            const int count = b;
            uchar value = b;
            getChar(d, value);
            if (fourBits) {
                for (int i = 0; i < count / 2; ++i) {
                    data[at++] = value >> 4;
                    data[at++] = value & 0x0f;
                }
                if ((count & 1) != 0)
                    data[at++] = value >> 4;
            } else {
                std::memset(data + at, value, size_t(count));
                at += count;
            }
            x += count;
            continue;
        }
        if (!getChar(d, b) || b == 1)
            break; // the end of the picture
        if (b == 0) {
            // The end of a line.
            x = 0;
            ++y;
            at = qsizetype(h - y - 1) * bpl;
        } else if (b == 2) {
            // A jump across and up.
            uchar step = 0;
            getChar(d, step);
            x += step;
            getChar(d, step);
            y += step;
            if (uint(x) >= uint(w))
                x = w - 1;
            if (uint(y) >= uint(h))
                y = h - 1;
            at = qsizetype(h - y - 1) * bpl + x;
        } else {
            // b pixels as they are, their bytes padded to an even count.
            if (at + b > end)
                b = uchar(end - at);
            const int count = b;
            if (fourBits) {
                uchar pair = b;
                for (int i = 0; i < count / 2; ++i) {
                    getChar(d, pair);
                    data[at++] = pair >> 4;
                    data[at++] = pair & 0x0f;
                }
                if ((count & 1) != 0) {
                    uchar last = 0;
                    getChar(d, last);
                    data[at++] = last >> 4;
                }
                if ((((count & 3) + 1) & 2) == 2)
                    d.getChar(nullptr);
            } else {
                if (d.read(reinterpret_cast<char*>(data + at), count) != count)
                    return false;
                if ((count & 1) != 0)
                    d.getChar(nullptr);
                at += count;
            }
            x += count;
        }
    }
    return true;
}

} // namespace

cvxBmpDecoder::cvxBmpDecoder(QIODevice& device)
    : m_device(device)
{
}

bool cvxBmpDecoder::ReadHeader()
{
    if (m_headerRead)
        return true;
    QIODevice& d = m_device;
    m_start = d.pos();
    uchar file[kFileHeader];
    if (d.read(reinterpret_cast<char*>(file), kFileHeader) != kFileHeader || file[0] != 'B' || file[1] != 'M')
        return false;
    m_dataOffset = qint32(u32(file + 10));

    uchar info[kVersion5];
    if (d.read(reinterpret_cast<char*>(info), 4) != 4)
        return false;
    m_headerSize = qint32(u32(info));
    int planes = 0;
    if (m_headerSize == kWindows || m_headerSize == kOs2 || m_headerSize == kVersion4 || m_headerSize == kVersion5) {
        // OS/2's header of 64 bytes is read as far as Windows' goes.
        const qint64 rest = (m_headerSize == kOs2 ? kWindows : m_headerSize) - 4;
        if (d.read(reinterpret_cast<char*>(info + 4), rest) != rest)
            return false;
        m_width = qint32(u32(info + 4));
        m_height = qint32(u32(info + 8));
        planes = qint16(u16(info + 12));
        m_bits = qint16(u16(info + 14));
        m_compression = qint32(u32(info + 16));
        m_dotsX = qint32(u32(info + 24));
        m_dotsY = qint32(u32(info + 28));
        m_coloursUsed = qint32(u32(info + 32));
        if (m_headerSize >= kVersion4)
            for (int i = 0; i < 4; ++i)
                m_masks[i] = u32(info + 40 + 4 * i);
    } else {
        // Any other size is read as the core header.
        if (d.read(reinterpret_cast<char*>(info + 4), 8) != 8)
            return false;
        m_width = qint16(u16(info + 4));
        m_height = qint16(u16(info + 6));
        planes = qint16(u16(info + 8));
        m_bits = qint16(u16(info + 10));
        m_compression = kRgb;
    }

    const int bits = m_bits;
    const qint32 comp = m_compression;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) || planes != 1 ||
        comp > kBitfields)
        return false;
    if (!(comp == kRgb || (bits == 4 && comp == kRle4) || (bits == 8 && comp == kRle8) ||
          ((bits == 16 || bits == 32) && comp == kBitfields)))
        return false;
    if (m_height == INT_MIN || m_width <= 0 || m_height == 0)
        return false;
    // Past Qt's reader's count of pixels, or its bound on their bytes: refused for its size.
    const quint64 limit = quint64(QImageReader::allocationLimit()) << 20;
    const quint64 pixels = quint64(m_width) * quint64(qAbs(m_height));
    if (pixels > quint64(16384) * 16384 || (limit != 0 && pixels * 4 > limit)) {
        m_pastBound = true;
        return false;
    }

    const quint32 alpha = m_headerSize >= kVersion4 ? m_masks[3] : 0;
    const bool transparent = (comp == kBitfields || (comp == kRgb && bits == 32 && alpha == 0xff000000)) && alpha != 0;
    m_format = bits >= 16  ? (transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32)
               : bits == 1 ? QImage::Format_Mono
                           : QImage::Format_Indexed8;
    m_headerRead = true;
    return true;
}

QSize cvxBmpDecoder::Size() const
{
    return m_headerRead || m_pastBound ? QSize(m_width, qAbs(m_height)) : QSize();
}

QImage::Format cvxBmpDecoder::Format() const
{
    return m_format;
}

bool cvxBmpDecoder::Read(QImage& picture)
{
    if (!m_headerRead || picture.size() != Size() || picture.format() != m_format)
        return false;
    QIODevice& d = m_device;
    if (d.atEnd())
        return false;
    // The colours, or the masks, follow the header whatever its size says.
    if (!d.isSequential())
        d.seek(m_start + kFileHeader + m_headerSize);

    const int bits = m_bits;
    const qint32 comp = m_compression;
    quint32 masks[4] = {};
    if (m_headerSize >= kVersion4) {
        std::copy(m_masks, m_masks + 4, masks);
    } else if (comp == kBitfields && (bits == 16 || bits == 32)) {
        uchar read[12];
        if (d.read(reinterpret_cast<char*>(read), 12) != 12)
            return false;
        for (int i = 0; i < 3; ++i)
            masks[i] = u32(read + 4 * i);
    }
    const bool transparent = picture.format() == QImage::Format_ARGB32;

    int colours = 0;
    if (bits < 16) {
        colours = m_coloursUsed != 0 ? m_coloursUsed : 1 << bits;
        if (colours < 1 || colours > 256)
            return false;
    }

    // Lines the file doesn't hold, or that runs pass over, stay 0, as the picture came.
    picture.setDotsPerMeterX(m_dotsX);
    picture.setDotsPerMeterY(m_dotsY);

    Channel red;
    Channel green;
    Channel blue;
    Channel alpha;
    QList<QRgb> table;
    if (colours > 0) {
        const qint64 entry = m_headerSize == kCore ? 3 : 4;
        table.reserve(colours);
        for (int i = 0; i < colours; ++i) {
            uchar bgr[4];
            if (d.read(reinterpret_cast<char*>(bgr), entry) != entry || d.atEnd())
                return false;
            table.append(qRgb(bgr[2], bgr[1], bgr[0]));
        }
    } else if (comp == kBitfields) {
        if (!red.setFrom(masks[0]) || !green.setFrom(masks[1]) || !blue.setFrom(masks[2]) || !alpha.setFrom(masks[3]))
            return false;
    } else if (bits == 16) {
        // Five bits each, taken so that red and green come out as the top five bits of a byte and
        // blue times 8.
        red = {0x7c00, 7, 1};
        green = {0x03e0, 2, 1};
        blue = {0x001f, 0, 8};
    } else {
        red = {0x00ff0000, 16, 1};
        green = {0x0000ff00, 8, 1};
        blue = {0x000000ff, 0, 1};
        if (transparent && !alpha.setFrom(masks[3]))
            return false;
    }

    const qint64 data = m_start + m_dataOffset;
    if (m_dataOffset >= 0 && data > d.pos() && !d.isSequential())
        d.seek(data);

    const int w = m_width;
    const int h = qAbs(m_height);
    const qsizetype bpl = picture.bytesPerLine();
    uchar* bytes = picture.bits();
    auto line = [&](int y) {
        return bytes + qsizetype(y) * bpl;
    };
    // Whether the lines are where they go already, whichever way the file runs them: the runs
    // are laid bottom first.
    bool inPlace = true;
    // The file's lines read, in its order.
    int held = h;
    const auto heldUpTo = [&held](int k) {
        held = std::min(held, k);
    };
    if (bits == 1 || (bits == 8 && comp == kRgb)) {
        // The file's lines are the picture's, each read into its place, as far as the file holds
        // them.
        for (int k = 0; k < h; ++k)
            if (d.read(reinterpret_cast<char*>(line(m_height > 0 ? h - 1 - k : k)), bpl) != bpl) {
                // A line read in part is not blank.
                heldUpTo(k + 1);
                break;
            }
        // Qt's reader gives the lighter colour the bit 0.
        if (bits == 1 && colours == 2 && qGray(table[0]) < qGray(table[1])) {
            const qsizetype all = picture.sizeInBytes();
            qsizetype i = 0;
            for (; i + 8 <= all; i += 8) {
                quint64 word = 0;
                std::memcpy(&word, bytes + i, 8);
                word = ~word;
                std::memcpy(bytes + i, &word, 8);
            }
            for (; i < all; ++i)
                bytes[i] = uchar(~bytes[i]);
            std::swap(table[0], table[1]);
        }
    } else if (comp == kRle4 || comp == kRle8) {
        if (!readRuns(d, bytes, bpl, w, h, comp == kRle4))
            return false;
        inPlace = false;
    } else if (bits == 4) {
        const qsizetype length = (qsizetype(w) + 7) / 8 * 4;
        std::vector<uchar> read(static_cast<size_t>(length));
        for (int k = 0; k < h; ++k) {
            if (d.read(reinterpret_cast<char*>(read.data()), length) != length) {
                heldUpTo(k);
                break;
            }
            uchar* p = line(m_height > 0 ? h - 1 - k : k);
            const uchar* pairs = read.data();
            for (int x = 0; x + 1 < w; x += 2, ++pairs) {
                p[x] = *pairs >> 4;
                p[x + 1] = *pairs & 0x0f;
            }
            if ((w & 1) != 0)
                p[w - 1] = *pairs >> 4;
        }
    } else {
        const qsizetype length = (qsizetype(w) * bits + 31) / 32 * 4;
        const int step = bits / 8;
        std::vector<uchar> read(static_cast<size_t>(length));
        for (int k = 0; k < h; ++k) {
            if (d.read(reinterpret_cast<char*>(read.data()), length) != length) {
                heldUpTo(k);
                break;
            }
            auto* p = reinterpret_cast<QRgb*>(line(m_height > 0 ? h - 1 - k : k));
            const uchar* b = read.data();
            for (int x = 0; x < w; ++x, b += step) {
                quint32 c = quint32(b[0]) | quint32(b[1]) << 8;
                if (bits > 16)
                    c |= quint32(b[2]) << 16;
                if (bits > 24)
                    c |= quint32(b[3]) << 24;
                p[x] = qRgba(red.of(c), green.of(c), blue.of(c), transparent ? alpha.of(c) : 0xff);
            }
        }
    }

    if (m_height < 0 && !inPlace) {
        // Top line first in the file of runs. Four bytes at a time: a picture's lines are whole
        // words.
        const qsizetype words = bpl / 4;
        for (int y = 0; y < h / 2; ++y) {
            auto* top = reinterpret_cast<quint32*>(line(y));
            std::swap_ranges(top, top + words, reinterpret_cast<quint32*>(line(h - y - 1)));
        }
    }
    if (!table.isEmpty())
        picture.setColorTable(std::move(table));
    // The file's lines past those it held, top or bottom of the picture as it runs them; none known
    // for runs.
    if (!inPlace || held >= h)
        m_blank = {0, -1};
    else if (m_height > 0)
        m_blank = {0, h - 1 - held};
    else
        m_blank = {held, h - 1};
    return true;
}
