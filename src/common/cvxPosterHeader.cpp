#include "cvxPosterHeader.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <vector>

namespace cvxPosterHeader {

namespace {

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

} // namespace

JpegCost JpegCostOf(QIODevice& device)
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

QSize GifSize(QIODevice& device)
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

} // namespace cvxPosterHeader
