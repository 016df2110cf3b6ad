#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <algorithm>
#include <memory>

// Pictures' faults for the tests of their readers: damaged files, and QtGui's lookup lock held.
namespace cvxTest {

// The k-th damaged copy of a file: cut somewhere past its first two bytes one time in cutEvery,
// otherwise one to three bits flipped, every other time within its first headerBytes, where a
// reader's header checks look. how says what was done, to name the copy in a failure.
inline QByteArray damagedCopy(const QByteArray& bytes, int k, QRandomGenerator& random, int cutEvery, int headerBytes,
                              QString& how)
{
    QByteArray damaged = bytes;
    how.clear();
    if (k % cutEvery == 0) {
        const int at = random.bounded(2, int(bytes.size()));
        damaged.truncate(at);
        how = QStringLiteral("cut at %1").arg(at);
        return damaged;
    }
    const int within = k % 2 == 0 ? int(bytes.size()) : std::min(int(bytes.size()), headerBytes);
    for (int flips = 1 + k % 3; flips > 0; --flips) {
        const int bit = random.bounded(16, within * 8);
        damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
        how += QStringLiteral(" bit %1").arg(bit);
    }
    return damaged;
}

// A file whose header claims a picture of that size, in "jpeg", "progressive jpeg", "grey
// progressive jpeg", "png" or "interlaced png": a small JPEG with its frame's size changed, its
// data left as they were (a progressive one of a few hundred bytes, whose scans libjpeg holds
// whole; a grey one of one component); or a PNG header of 8-bit colours with about 15 kB of zeros
// deflated, far fewer lines than it claims.
inline QByteArray pictureClaiming(const char* format, int width, int height)
{
    const bool grey = QByteArray(format).startsWith("grey ");
    if (grey)
        format += 5;
    const bool interlaced = QByteArray(format).startsWith("interlaced ");
    if (interlaced)
        format += 11;
    const auto bigEndian = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            to += char(value >> (8 * i));
    };
    if (QByteArray(format).endsWith("jpeg")) {
        const bool progressive = QByteArray(format) == "progressive jpeg";
        QImage small(16, 16, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        small.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        writer.write(small);
        const qsizetype frame = bytes.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
        QByteArray size;
        bigEndian(size, quint32(height), 2);
        bigEndian(size, quint32(width), 2);
        return frame < 0 ? QByteArray() : bytes.replace(frame + 5, 4, size);
    }
    // PNG's checksum, bit by bit: CRC-32 of polynomial 0xEDB88320.
    const auto crc = [](const QByteArray& bytes) {
        quint32 c = 0xFFFFFFFF;
        for (const char b : bytes) {
            c ^= quint8(b);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFF;
    };
    const auto chunk = [&](QByteArray& to, const char* name, const QByteArray& data) {
        bigEndian(to, quint32(data.size()), 4);
        const QByteArray named = QByteArray(name) + data;
        to += named;
        bigEndian(to, crc(named), 4);
    };
    QByteArray header;
    bigEndian(header, quint32(width), 4);
    bigEndian(header, quint32(height), 4);
    header += QByteArray("\x08\x02\x00\x00", 4) + char(interlaced ? 1 : 0);
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", qCompress(QByteArray(15 << 20, '\0'), 9).mid(4)); // without Qt's length
    chunk(png, "IEND", {});
    return png;
}

// A baseline JPEG of 172 bytes, written out here marker by marker, whose frame tells a picture of
// that size in three components, each of one sample a pixel ("rgb", its components named R, G and
// B, as libjpeg takes a file without JFIF's marker for RGB) or with the first of two by two ("4:2:0",
// YCbCr); one table of each kind of a single code, 22 bytes of data for the whole picture.
inline QByteArray baselineJpegClaiming(const char* sampling, int width, int height)
{
    const bool rgb = QByteArray(sampling) == "rgb";
    QByteArray jpeg("\xFF\xD8", 2);
    const auto marker = [&jpeg](int code, const QByteArray& body) {
        const int length = int(body.size()) + 2;
        jpeg += char(0xFF);
        jpeg += char(code);
        jpeg += char(length >> 8);
        jpeg += char(length & 0xFF);
        jpeg += body;
    };
    marker(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray frame;
    frame += char(8);
    for (const int side : {height, width}) {
        frame += char(side >> 8);
        frame += char(side & 0xFF);
    }
    frame += char(3);
    const char ids[3] = {rgb ? 'R' : '\x01', rgb ? 'G' : '\x02', rgb ? 'B' : '\x03'};
    for (int c = 0; c < 3; ++c) {
        frame += ids[c];
        frame += char(!rgb && c == 0 ? 0x22 : 0x11);
        frame += '\0';
    }
    marker(0xC0, frame);
    // A table of one code of one bit: the difference 0 for DC, the end of block for AC.
    for (const char table : {'\x00', '\x10'})
        marker(0xC4, QByteArray(1, table) + QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0'));
    QByteArray scan(1, char(3));
    for (const char id : ids) {
        scan += id;
        scan += '\0';
    }
    scan += QByteArray("\x00\x3F\x00", 3);
    marker(0xDA, scan);
    jpeg += QByteArray(22, '\0');
    jpeg += QByteArray("\xFF\xD9", 2);
    return jpeg;
}

// A PNG of 4 x 4 pixels of 64 bytes whose zTXt chunk tells that many bytes: Qt's reader takes room
// for the chunk whole before it finds the file ends.
inline QByteArray pngWithATextClaiming(quint32 bytes)
{
    const auto bigEndian = [](quint32 value) {
        QByteArray four;
        for (int i = 3; i >= 0; --i)
            four += char(value >> (8 * i));
        return four;
    };
    const QByteArray header = QByteArray("IHDR") + bigEndian(4) + bigEndian(4) + QByteArray("\x08\x02\0\0\0", 5);
    quint32 crc = 0xFFFFFFFF;
    for (const char b : header) {
        crc ^= quint8(b);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) != 0 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + bigEndian(13) + header + bigEndian(crc ^ 0xFFFFFFFF) +
           bigEndian(bytes) + QByteArray("zTXtk\0\0", 7) + qCompress(QByteArray(100, 'a')).mid(4, 20);
}

// The most memory this process held from its making on, beyond what it held then, in MB, as the
// kernel counts it (/proc/self/status): the peak is set back to now when it is made.
class PeakSinceNow
{
public:
    PeakSinceNow()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_start = kilobytes("VmRSS:");
    }
    [[nodiscard]] long mb() const { return (kilobytes("VmHWM:") - m_start) / 1024; }

private:
    static long kilobytes(const char* field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
        return 0;
    }
    long m_start = 0;
};

// QtGui's lock of the image plugins' lookup, held for as long as this lives by a reader stuck in
// its probe of a device whose reads wait: as a failure inside the lookup left it held for good.
class HeldImageLookup
{
public:
    HeldImageLookup()
    {
        m_device.open(QIODevice::ReadOnly);
        m_prober.reset(QThread::create([this] {
            QImageReader reader(&m_device);
            reader.setDecideFormatFromContent(true);
            (void)reader.canRead();
        }));
        m_prober->start();
        m_held = m_device.reading.tryAcquire(1, 20000);
    }
    ~HeldImageLookup()
    {
        m_device.letGo.release();
        m_prober->wait();
    }
    HeldImageLookup(const HeldImageLookup&) = delete;
    HeldImageLookup& operator=(const HeldImageLookup&) = delete;

    // False when the lookup never read the device in 20 s.
    [[nodiscard]] bool held() const { return m_held; }

private:
    class Device : public QIODevice
    {
    public:
        QSemaphore reading;
        QSemaphore letGo;

    protected:
        qint64 readData(char*, qint64) override
        {
            reading.release();
            // Once let go, every later read of the probe goes through.
            letGo.acquire();
            letGo.release();
            return -1;
        }
        qint64 writeData(const char*, qint64) override { return -1; }
    };

    Device m_device;
    std::unique_ptr<QThread> m_prober;
    bool m_held = false;
};

} // namespace cvxTest
