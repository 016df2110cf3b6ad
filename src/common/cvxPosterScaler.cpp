#include "cvxPosterScaler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace cvxPosterScaler {

namespace {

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

QImage ScaledLines(QSize from, QImage::Format format, const QList<QRgb>& table, const Lines& lineAt, QSize size,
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

} // namespace cvxPosterScaler
