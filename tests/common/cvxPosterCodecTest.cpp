#include "cvxPosterCodec.h"
#include "cvxTestProcess.h"

#include "CommunImages.h"
#include "cvxChildProcess.h"
#include "cvxPictureFaults.h"
#include "cvxTestEnvironment.h"
#include "lsCommuns.h"

#include <QBuffer>
#include <QColorSpace>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Stripes, rings and a gradient, with a transparent corner where the format has alpha: detail at
// every scale, so that a wrong weight or a shifted pixel shows.
QImage detailed(QSize size, QImage::Format format)
{
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int stripe = (x / 3 + y / 5) % 2 == 0 ? 220 : 30;
            const int ring = int(127.5 + 127.5 * std::sin(std::hypot(x - size.width() / 3, y - size.height() / 2) / 9));
            const int alpha = x < size.width() / 4 && y < size.height() / 4 ? 255 * x / size.width() * 4 : 255;
            picture.setPixel(x, y, qRgba(stripe, ring, 255 * y / size.height(), alpha));
        }
    return picture.convertToFormat(format);
}

// Qt's smooth scaling of the picture, over white: what the windows showed.
QImage qtsSmoothOverWhite(const QImage& picture, QSize size)
{
    QImage over(size, QImage::Format_RGB32);
    over.fill(Qt::white);
    QPainter painter(&over);
    painter.drawImage(0, 0, picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return over;
}

struct ScaleCase
{
    QSize from;
    QImage::Format format;
    QSize to;
};

class ScaledPoster : public testing::TestWithParam<ScaleCase>
{
};

// Within a shade of Qt's smooth scaling on average, and nowhere far from it.
TEST_P(ScaledPoster, IsQtsSmoothScalingWithinAShade)
{
    const ScaleCase& c = GetParam();
    const QImage picture = detailed(c.from, c.format);
    const QImage scaled = cvxPosterCodec::Scaled(picture, c.to);
    ASSERT_EQ(scaled.size(), c.to);
    ASSERT_EQ(scaled.format(), QImage::Format_RGB32);
    const QImage qt = qtsSmoothOverWhite(picture, c.to);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < c.to.height(); ++y)
        for (int x = 0; x < c.to.width(); ++x) {
            const QRgb a = scaled.pixel(x, y);
            const QRgb b = qt.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)}) {
                total += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    const double mean = total / (3.0 * c.to.width() * c.to.height());
    EXPECT_LT(mean, 1.5);
    EXPECT_LE(worst, 24);
}

INSTANTIATE_TEST_SUITE_P(
    PosterCodec, ScaledPoster,
    testing::Values(ScaleCase{{1000, 1500}, QImage::Format_RGB32, {200, 300}},
                    ScaleCase{{600, 900}, QImage::Format_ARGB32, {40, 50}},                // a thumbnail, its box
                    ScaleCase{{777, 555}, QImage::Format_ARGB32_Premultiplied, {301, 97}}, // uneven steps
                    ScaleCase{{640, 480}, QImage::Format_Indexed8, {320, 240}},
                    ScaleCase{{500, 700}, QImage::Format_Grayscale8, {123, 456}},
                    ScaleCase{{400, 300}, QImage::Format_RGB888, {400, 300}}, // as it is
                    ScaleCase{{300, 200}, QImage::Format_ARGB32, {300, 200}}, // alpha over white alone
                    ScaleCase{{60, 40}, QImage::Format_RGB32, {150, 100}}));  // enlarged

TEST(PosterCodec, ScaledGivesNothingForNothing)
{
    EXPECT_TRUE(cvxPosterCodec::Scaled(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(cvxPosterCodec::Scaled(detailed({10, 10}, QImage::Format_RGB32), {0, 10}).isNull());
}

// A large poster reduced for the phone and for a thumbnail, and laid over white as it is, where no
// thread can start: QtGui's smooth scaling waited there for good on the threads it shares the
// picture out to.
CVX_TEST_CHILD(ScalingWithoutThreadsChild)
{
    // A wait for good ends the child here, long before the test's own deadline.
    ::alarm(30);
    ASSERT_FALSE(cvxTest::threadCanStart()) << "a thread started: the limit does not hold";
    QImage poster = detailed({1200, 1800}, QImage::Format_ARGB32);
    EXPECT_EQ(Commun::ModifierEchelleImage(poster, 300, 0).size(), QSize(300, 450));
    EXPECT_EQ(Commun::ModifierEchelleImage(poster, 40, 50).size(), QSize(33, 50));
    EXPECT_EQ(cvxPosterCodec::Scaled(poster, poster.size()).size(), poster.size());
}

TEST(PosterCodec, ScalingNeedsNoOtherThread)
{
    const cvxTest::ProgramRun child = cvxTest::runChildWithoutThreads("ScalingWithoutThreadsChild");
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
}

// Pictures as ImageMagick writes them, from one of 61 x 37 with every shade and alpha; a chunk can
// be added to a PNG file before its data.
class Pictures
{
public:
    Pictures()
        : m_folder(cvxTest::tempPath(QStringLiteral("pictures/")))
        , m_source(m_folder + QStringLiteral("source.png"))
    {
        detailed({61, 37}, QImage::Format_ARGB32).save(m_source);
    }

    QByteArray convert(const QStringList& arguments, const QString& output) const
    {
        const QString file = m_folder + QString(output).replace(u':', u'_');
        cvxTest::Process process;
        process.start(QStringLiteral("convert"),
                      QStringList{m_source} + arguments +
                          QStringList{output.contains(u':') ? output.section(u':', 0, 0) + u':' + file : file});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << "convert " << arguments.join(u' ').toStdString() << ": "
                          << process.readAllStandardError().toStdString();
            return {};
        }
        QFile made(file);
        return made.open(QIODevice::ReadOnly) ? made.readAll() : QByteArray();
    }

private:
    QString m_folder;
    QString m_source;
};

QByteArray withChunk(const QByteArray& png, const char* type, const QByteArray& data)
{
    QByteArray chunk(4, 0);
    qToBigEndian(quint32(data.size()), chunk.data());
    chunk += QByteArray(type, 4) + data;
    const quint32 crc =
        quint32(::crc32(0, reinterpret_cast<const Bytef*>(chunk.constData()) + 4, uInt(chunk.size() - 4)));
    chunk += QByteArray(4, 0);
    qToBigEndian(crc, chunk.data() + chunk.size() - 4);
    const qsizetype data0 = png.indexOf("IDAT") - 4;
    return png.left(data0) + chunk + png.mid(data0);
}

QByteArray le(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i));
    return out;
}

// A BMP file of that header's size (12, 40, 108 or 124), the fields in the order the format has
// them; masks after a header of 40 for bit fields.
QByteArray bmp(int header, int width, int height, int bits, int compression, const QByteArray& colours,
               const QByteArray& pixels, int used = 0, const std::array<quint32, 4>& masks = {})
{
    QByteArray info;
    if (header == 12) {
        info = le(12, 4) + le(quint32(width), 2) + le(quint32(height), 2) + le(1, 2) + le(quint32(bits), 2);
    } else {
        info = le(quint32(header), 4) + le(quint32(width), 4) + le(quint32(height), 4) + le(1, 2) +
               le(quint32(bits), 2) + le(quint32(compression), 4) + le(quint32(pixels.size()), 4) + le(2835, 4) +
               le(2835, 4) + le(quint32(used), 4) + le(0, 4);
        if (header >= 108) {
            for (const quint32 m : masks)
                info += le(m, 4);
            info += le(0x73524742, 4) + QByteArray(48, 0);
            if (header == 124)
                info += QByteArray(16, 0);
        } else if (compression == 3) {
            for (int i = 0; i < 3; ++i)
                info += le(masks[size_t(i)], 4);
        }
    }
    const quint32 offset = quint32(14 + info.size() + colours.size());
    return "BM" + le(offset + quint32(pixels.size()), 4) + le(0, 4) + le(offset, 4) + info + colours + pixels;
}

// What Qt's reader gives for the bytes, into a picture of the size and format its header tells,
// all 0, where the format allows: it leaves there what the file doesn't hold.
QImage qtsPicture(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    QImage picture;
    // A BMP file whose lines run top first tells a negative height.
    if (size.width() > 0 && size.height() != 0 && reader.imageFormat() != QImage::Format_Invalid) {
        picture = QImage(size.width(), std::abs(size.height()), reader.imageFormat());
        if (!picture.isNull())
            picture.fill(0);
    }
    return reader.read(&picture) ? picture : QImage();
}

// Qt's reader of the bytes, as the program's windows read a picture: no picture made ahead, so
// that its bound on a picture's bytes applies.
QImage qtsPlainPicture(const QByteArray& bytes, const char* format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, format).read();
}

// The same pixels, whatever the formats they are held in.
testing::AssertionResult samePixels(const QImage& ours, const QImage& qts)
{
    if (ours.isNull() != qts.isNull())
        return testing::AssertionFailure()
               << (ours.isNull() ? "ours is null, Qt's is not" : "Qt's is null, ours is not");
    if (ours.size() != qts.size())
        return testing::AssertionFailure() << "sizes differ";
    const QImage a = ours.convertToFormat(QImage::Format_RGBA64);
    const QImage b = qts.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixelColor(x, y) != b.pixelColor(x, y))
                return testing::AssertionFailure()
                       << "pixel " << x << ", " << y << ": ours " << std::hex << a.pixelColor(x, y).rgba64()
                       << ", Qt's " << b.pixelColor(x, y).rgba64();
    return testing::AssertionSuccess();
}

struct PictureCase
{
    const char* name;
    std::function<QByteArray(const Pictures&)> make;
    // What the file must be for the case to be what it says, read from its bytes by hand.
    std::function<bool(const QByteArray&)> is;
};

// A PNG file's depth, colour type and interlacing, and whether it has a tRNS chunk.
std::function<bool(const QByteArray&)> png(int depth, int type, bool interlaced = false, bool trns = false)
{
    return [=](const QByteArray& b) {
        return b.size() > 29 && b[24] == depth && b[25] == type && b[28] == (interlaced ? 1 : 0) &&
               b.contains("tRNS") == trns;
    };
}

std::function<bool(const QByteArray&)> bmpOf(int header, int bits, int compression)
{
    return [=](const QByteArray& b) {
        return b.size() > 34 && b.startsWith("BM") &&
               qFromLittleEndian<quint32>(b.constData() + 14) == quint32(header) &&
               (header == 12 ? qFromLittleEndian<quint16>(b.constData() + 24) == bits
                             : qFromLittleEndian<quint16>(b.constData() + 28) == bits &&
                                   qFromLittleEndian<quint32>(b.constData() + 30) == quint32(compression));
    };
}

QStringList args(const char* text)
{
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

// 4-bit indices into 16 colours, and grey levels of a palette shorter than the depth allows.
QByteArray colours(int count)
{
    QByteArray table;
    for (int i = 0; i < count; ++i)
        table += char(i * 16) + QByteArray(1, char(255 - i * 8)) + char((i * 37) % 256) + '\0';
    return table;
}

const PictureCase kPictures[] = {
    {"png grey 1",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -monochrome -define png:color-type=0 -define png:bit-depth=1"), "g1.png");
     },
     png(1, 0)},
    {"png grey 2",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=2"),
                          "g2.png");
     },
     png(2, 0)},
    {"png grey 4",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=4"),
                          "g4.png");
     },
     png(4, 0)},
    {"png grey 8",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=8"),
                          "g8.png");
     },
     png(8, 0)},
    {"png grey 16",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=16"),
                          "g16.png");
     },
     png(16, 0)},
    {"png grey 1 with a transparent grey",
     [](const Pictures& p) {
         return withChunk(
             p.convert(args("-alpha off -monochrome -define png:color-type=0 -define png:bit-depth=1"), "g1t.png"),
             "tRNS", QByteArray("\0\1", 2));
     },
     png(1, 0, false, true)},
    {"png grey 4 with a transparent grey",
     [](const Pictures& p) {
         return withChunk(
             p.convert(args("-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=4"), "g4t.png"),
             "tRNS", QByteArray("\0\7", 2));
     },
     png(4, 0, false, true)},
    {"png grey 8 with a transparent grey",
     [](const Pictures& p) {
         return p.convert(args("-colorspace gray -define png:color-type=0 -define png:bit-depth=8"), "g8t.png");
     },
     png(8, 0, false, true)},
    {"png grey 16 with a transparent grey",
     [](const Pictures& p) {
         return p.convert(args("-colorspace gray -define png:color-type=0 -define png:bit-depth=16"), "g16t.png");
     },
     png(16, 0, false, true)},
    {"png grey and alpha 8",
     [](const Pictures& p) {
         return p.convert(args("-colorspace gray -define png:color-type=4 -define png:bit-depth=8"), "ga8.png");
     },
     png(8, 4)},
    {"png grey and alpha 16",
     [](const Pictures& p) {
         return p.convert(args("-colorspace gray -define png:color-type=4 -define png:bit-depth=16"), "ga16.png");
     },
     png(16, 4)},
    {"png rgb 8",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -define png:color-type=2 -define png:bit-depth=8"), "rgb8.png");
     },
     png(8, 2)},
    {"png rgb 16",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -define png:color-type=2 -define png:bit-depth=16"), "rgb16.png");
     },
     png(16, 2)},
    {"png rgb 8 with a transparent colour",
     [](const Pictures& p) {
         return withChunk(p.convert(args("-alpha off -define png:color-type=2 -define png:bit-depth=8"), "rgb8t.png"),
                          "tRNS", QByteArray("\0\xdc\0\x7f\0\x00", 6));
     },
     png(8, 2, false, true)},
    {"png rgb 16 with a transparent colour",
     [](const Pictures& p) {
         return withChunk(p.convert(args("-alpha off -define png:color-type=2 -define png:bit-depth=16"), "rgb16t.png"),
                          "tRNS", QByteArray(6, 0));
     },
     png(16, 2, false, true)},
    {"png rgba 8",
     [](const Pictures& p) { return p.convert(args("-define png:color-type=6 -define png:bit-depth=8"), "rgba8.png"); },
     png(8, 6)},
    {"png rgba 16",
     [](const Pictures& p) {
         return p.convert(args("-define png:color-type=6 -define png:bit-depth=16"), "rgba16.png");
     },
     png(16, 6)},
    {"png palette 1",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -monochrome -define png:color-type=3 -define png:bit-depth=1"), "p1.png");
     },
     png(1, 3)},
    {"png palette 2",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colors 3 -define png:color-type=3 -define png:bit-depth=2"), "p2.png");
     },
     png(2, 3)},
    {"png palette 4",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colors 12 -define png:color-type=3 -define png:bit-depth=4"), "p4.png");
     },
     png(4, 3)},
    {"png palette 8",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colors 200 -define png:color-type=3 -define png:bit-depth=8"), "p8.png");
     },
     png(8, 3)},
    {"png palette 4 with alphas",
     [](const Pictures& p) {
         return withChunk(
             p.convert(args("-alpha off -colors 12 -define png:color-type=3 -define png:bit-depth=4"), "p4t.png"),
             "tRNS", QByteArray("\x00\x40\x80\xc0\xff\x10", 6));
     },
     png(4, 3, false, true)},
    {"png palette 8 with alphas",
     [](const Pictures& p) {
         return withChunk(
             p.convert(args("-alpha off -colors 200 -define png:color-type=3 -define png:bit-depth=8"), "p8t.png"),
             "tRNS", QByteArray("\x00\x40\x80\xc0", 4));
     },
     png(8, 3, false, true)},
    {"png interlaced rgba 8",
     [](const Pictures& p) {
         return p.convert(args("-interlace PNG -define png:color-type=6 -define png:bit-depth=8"), "i8.png");
     },
     png(8, 6, true)},
    {"png interlaced rgb 16",
     [](const Pictures& p) {
         return p.convert(args("-interlace PNG -alpha off -define png:color-type=2 -define png:bit-depth=16"),
                          "i16.png");
     },
     png(16, 2, true)},
    {"png interlaced palette 2",
     [](const Pictures& p) {
         return p.convert(args("-interlace PNG -alpha off -colors 3 -define png:color-type=3 -define png:bit-depth=2"),
                          "ip2.png");
     },
     png(2, 3, true)},
    {"png interlaced grey 1",
     [](const Pictures& p) {
         return p.convert(
             args("-interlace PNG -alpha off -monochrome -define png:color-type=0 -define png:bit-depth=1"), "ig1.png");
     },
     png(1, 0, true)},
    {"bmp core 24", [](const Pictures& p) { return p.convert(args("-alpha off"), "BMP2:c24.bmp"); }, bmpOf(12, 24, 0)},
    {"bmp core 8",
     [](const Pictures& p) { return p.convert(args("-alpha off -colors 100 -type palette"), "BMP2:c8.bmp"); },
     bmpOf(12, 8, 0)},
    {"bmp 24", [](const Pictures& p) { return p.convert(args("-alpha off"), "BMP3:b24.bmp"); }, bmpOf(40, 24, 0)},
    {"bmp 32", [](const Pictures& p) { return p.convert(args("-define bmp3:alpha=true"), "BMP3:b32.bmp"); },
     bmpOf(40, 32, 0)},
    {"bmp 8",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colors 100 -type palette -compress None"), "BMP3:b8.bmp");
     },
     bmpOf(40, 8, 0)},
    {"bmp 8 of runs",
     [](const Pictures& p) {
         return p.convert(args("-alpha off -colors 100 -type palette -compress RLE"), "BMP3:b8r.bmp");
     },
     bmpOf(40, 8, 1)},
    {"bmp 4", [](const Pictures& p) { return p.convert(args("-alpha off -colors 16 -type palette"), "BMP3:b4.bmp"); },
     bmpOf(40, 4, 0)},
    {"bmp 1", [](const Pictures& p) { return p.convert(args("-alpha off -monochrome -type bilevel"), "BMP3:b1.bmp"); },
     bmpOf(40, 1, 0)},
    {"bmp 5 with alpha", [](const Pictures& p) { return p.convert(args(""), "BMP:v5.bmp"); }, bmpOf(124, 32, 3)},
    {"bmp 5 of 565",
     [](const Pictures& p) { return p.convert(args("-alpha off -define bmp:subtype=RGB565"), "BMP:v5565.bmp"); },
     bmpOf(124, 16, 3)},
    {"bmp 5 of 4444",
     [](const Pictures& p) { return p.convert(args("-define bmp:subtype=ARGB4444"), "BMP:v54444.bmp"); },
     bmpOf(124, 16, 3)},
    // Made by hand: 3 x 2 of 4-bit runs, a run past the line, a jump and a line in pixels as
    // they are.
    {"bmp 4 of runs",
     [](const Pictures&) {
         return bmp(40, 5, 3, 4, 2, colours(16), QByteArray::fromHex("0312 0000 0000 0200 0101 0005 1234 5000 0001"));
     },
     bmpOf(40, 4, 2)},
    {"bmp 8 of runs top line first",
     [](const Pictures&) {
         return bmp(40, 3, -3, 8, 1, colours(4), QByteArray::fromHex("0201 0000 0302 0000 0103 0000 0001"), 4);
     },
     bmpOf(40, 8, 1)},
    {"bmp 24 top line first",
     [](const Pictures&) {
         return bmp(40, 2, -3, 24, 0, {},
                    QByteArray::fromHex("0000ff 00ff00 0000 ff0000 ffffff 0000 102030 405060 0000"));
     },
     bmpOf(40, 24, 0)},
    {"bmp 16 of 565 fields",
     [](const Pictures&) {
         return bmp(40, 3, 1, 16, 3, {}, QByteArray::fromHex("00f8 e007 1f00 0000"), 0, {0xf800, 0x07e0, 0x001f, 0});
     },
     bmpOf(40, 16, 3)},
    {"bmp 16 of 555",
     [](const Pictures&) { return bmp(40, 3, 1, 16, 0, {}, QByteArray::fromHex("007c e003 ff7f 0000")); },
     bmpOf(40, 16, 0)},
    {"bmp 8 of a short palette",
     [](const Pictures&) { return bmp(40, 4, 2, 8, 0, colours(3), QByteArray::fromHex("00010203 02010009"), 3); },
     bmpOf(40, 8, 0)},
    {"bmp 4 version 4 with a 32-bit alpha",
     [](const Pictures&) {
         return bmp(108, 2, 1, 32, 0, {}, QByteArray::fromHex("10203080 40506000"), 0,
                    {0xff0000, 0xff00, 0xff, 0xff000000});
     },
     bmpOf(108, 32, 0)},
    {"bmp 1 of a dark first colour",
     [](const Pictures&) {
         return bmp(40, 9, 2, 1, 0, QByteArray::fromHex("00000000 ffffff00"), QByteArray::fromHex("a5800000 5a000000"),
                    2);
     },
     bmpOf(40, 1, 0)},
};

void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.name;
}

class DecodedPicture : public testing::TestWithParam<PictureCase>
{
};

// Decoded whole and as a thumbnail, every kind of PNG and BMP file gives the pixels Qt's reader
// gives; the thumbnail is the codec's scaling of Qt's picture.
TEST_P(DecodedPicture, IsQtsReaders)
{
    const PictureCase& c = GetParam();
    const Pictures pictures;
    const QByteArray bytes = c.make(pictures);
    ASSERT_TRUE(c.is(bytes)) << "the file is not of its case";
    const char* format = bytes.startsWith("BM") ? "bmp" : "png";
    const QImage qts = qtsPicture(bytes, format);
    ASSERT_FALSE(qts.isNull()) << "Qt's reader refuses the file";
    EXPECT_TRUE(samePixels(cvxPosterCodec::Decode(bytes), qts));

    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(cvxPosterCodec::SizeOf(buffer), qts.size());
    for (const QSize size : {QSize(qts.width() * 2 / 5, qts.height() * 3 / 7), QSize(qts.width() * 3, qts.height())}) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(buffer.seek(0));
        const QImage thumbnail = cvxPosterCodec::DecodeScaled(buffer, [size](QSize) { return size; });
        EXPECT_TRUE(samePixels(thumbnail, cvxPosterCodec::Scaled(qts, size)));
    }
}

INSTANTIATE_TEST_SUITE_P(PosterCodec, DecodedPicture, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& test) {
                             std::string name = test.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Files cut short or with bits flipped: a picture exactly when Qt's reader gives one, of its
// pixels, where what a file cut short doesn't hold is 0 on both sides.
QByteArray be(quint32 value)
{
    QByteArray out(4, 0);
    qToBigEndian(value, out.data());
    return out;
}

// The colour space a PNG file's chunks tell goes with its picture, as Qt's reader takes it: into a
// JPEG made of it.
TEST(PosterCodec, APngsColourSpaceIsQtsReaders)
{
    const Pictures pictures;
    const QByteArray plain = pictures.convert(args("-define png:exclude-chunk=gAMA,cHRM,sRGB,iCCP"), "plain.png");
    ASSERT_FALSE(plain.isEmpty());
    const QByteArray gamma = be(45455);
    // Wider than sRGB's, D65 white: 1/100,000 each.
    const QByteArray primaries =
        be(31270) + be(32900) + be(68000) + be(32000) + be(26500) + be(69000) + be(15000) + be(6000);
    const QByteArray profile =
        QByteArray("Wide\0\0", 6) + qCompress(QColorSpace(QColorSpace::DisplayP3).iccProfile()).mid(4);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool told; // whether the file tells a colour space
    } cases[] = {
        {"no chunk", plain, false},
        {"sRGB", withChunk(plain, "sRGB", QByteArray(1, 0)), true},
        {"a gamma", withChunk(plain, "gAMA", gamma), true},
        {"a gamma and primaries", withChunk(withChunk(plain, "gAMA", gamma), "cHRM", primaries), true},
        {"sRGB beside a gamma and primaries",
         withChunk(withChunk(withChunk(plain, "gAMA", gamma), "cHRM", primaries), "sRGB", QByteArray(1, 0)), true},
        {"a profile", withChunk(plain, "iCCP", profile), true},
        {"a profile beside a gamma", withChunk(withChunk(plain, "gAMA", gamma), "iCCP", profile), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage qts = qtsPicture(c.bytes, "png");
        ASSERT_FALSE(qts.isNull());
        ASSERT_EQ(qts.colorSpace().isValid(), c.told) << "the file is not of its case";
        const QImage ours = cvxPosterCodec::Decode(c.bytes);
        EXPECT_TRUE(samePixels(ours, qts));
        EXPECT_EQ(ours.colorSpace(), qts.colorSpace())
            << ours.colorSpace().description().toStdString() << " / " << qts.colorSpace().description().toStdString();
        EXPECT_EQ(ours.colorSpace().description(), qts.colorSpace().description());
    }
}

TEST(PosterCodec, DamagedFilesArePicturesWhenQtShowsThem)
{
    const Pictures pictures;
    const struct
    {
        const char* name;
        QByteArray bytes;
    } originals[] = {
        {"png", pictures.convert(args("-alpha off -define png:color-type=2 -define png:bit-depth=8"), "rgb8.png")},
        {"png with alpha", pictures.convert(args("-define png:color-type=6 -define png:bit-depth=8"), "rgba8.png")},
        {"png of a palette",
         pictures.convert(args("-alpha off -colors 30 -define png:color-type=3 -define png:bit-depth=8"), "p8.png")},
        {"png of 16-bit grey",
         pictures.convert(args("-alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=16"),
                          "g16.png")},
        {"interlaced png",
         pictures.convert(args("-interlace PNG -define png:color-type=6 -define png:bit-depth=8"), "i8.png")},
        {"bmp", pictures.convert(args("-alpha off"), "BMP3:b24.bmp")},
        {"bmp of a palette",
         pictures.convert(args("-alpha off -colors 100 -type palette -compress None"), "BMP3:b8.bmp")},
        {"bmp of 4 bits", pictures.convert(args("-alpha off -colors 16 -type palette"), "BMP3:b4.bmp")},
        {"bmp of 1 bit", pictures.convert(args("-alpha off -monochrome -type bilevel"), "BMP3:b1.bmp")},
        {"bmp of fields", pictures.convert(args(""), "BMP:v5.bmp")},
        {"bmp of the core header", pictures.convert(args("-alpha off -colors 100 -type palette"), "BMP2:c8.bmp")},
    };
    constexpr int kDamaged = 300;
    QRandomGenerator random(41);
    for (const auto& original : originals) {
        SCOPED_TRACE(original.name);
        const QByteArray& bytes = original.bytes;
        ASSERT_GT(bytes.size(), 100);
        const char* format = bytes.startsWith("BM") ? "bmp" : "png";
        QStringList wrong;
        int shown = 0;
        for (int k = 0; k < kDamaged; ++k) {
            QString how;
            // Most flips in the headers.
            const QByteArray damaged = cvxTest::damagedCopy(bytes, k, random, 5, 160, how);
            const QImage qts = qtsPicture(damaged, format);
            shown += qts.isNull() ? 0 : 1;
            const QImage ours = cvxPosterCodec::Decode(damaged);
            // Given a picture to fill, Qt's reader takes no notice of its bound on a picture's
            // bytes; read as the windows read, it refuses one past it.
            if (!qts.isNull() && qtsPlainPicture(damaged, format).isNull()) {
                if (!ours.isNull())
                    wrong << how + QStringLiteral(": a picture past the readers' bound");
                continue;
            }
            const testing::AssertionResult same = samePixels(ours, qts);
            if (!same)
                wrong << how + QStringLiteral(": ") + QString::fromUtf8(same.message());
        }
        EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << kDamaged << " differ from Qt's reader:\n"
                                     << wrong.mid(0, 20).join(u'\n').toStdString();
        // Both kinds were made: pictures Qt shows and files it refuses.
        EXPECT_GT(shown, 0);
        EXPECT_LT(shown, kDamaged);
    }
}

// A file Qt's reader refuses gives no picture, with why; one past the readers' bound is refused at
// its header, with no room asked for it: a 15 kB PNG telling 100,000 x 100,000 pixels was taken
// for a shortage. Its thumbnail, decoded at a fraction of its size, is a picture where Qt's reader
// scales it as it reads.
TEST(PosterCodec, RefusedFilesSayWhyAndAskNoRoom)
{
    const Pictures pictures;
    const QByteArray png =
        pictures.convert(args("-alpha off -define png:color-type=2 -define png:bit-depth=8"), "r.png");
    ASSERT_FALSE(png.isEmpty());
    QByteArray badHeader = png;
    badHeader[20] = char(badHeader[20] ^ 0x40); // a byte of the width, under the header's CRC
    const QString tooLarge = QStringLiteral("The picture is too large to open");
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString why;
    } cases[] = {
        {"not a picture", "GIF8 nothing more", lsCommuns::kAfficheFormatInconnu()},
        {"a png whose header is damaged", badHeader, lsCommuns::kAfficheEnTeteRefuse()},
        {"a png cut in its data", png.left(png.indexOf("IDAT") + 20), lsCommuns::kAfficheDonneesRefusees()},
        {"a png telling 100,000 x 100,000", cvxTest::pictureClaiming("png", 100000, 100000), tooLarge},
        {"a jpeg telling 9,000 x 9,000", cvxTest::pictureClaiming("jpeg", 9000, 9000), tooLarge},
        {"a bmp telling 7,368,034 x 6 at 4 bits", bmp(40, 7368034, 6, 4, 0, colours(16), QByteArray(60, '\x12')),
         tooLarge},
        // Past the count of pixels Qt's reader takes, its header well formed: it was "damaged".
        {"a bmp of 20,000 x 20,000 at 1 bit",
         bmp(40, 20000, 20000, 1, 0, QByteArray::fromHex("00000000ffffff00"), "\x5a"), tooLarge},
        // Past the side libpng takes, its header sound: it was "damaged" too.
        {"a png of 33,554,431 x 1", cvxTest::pictureClaiming("png", 33554431, 1), tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(qtsPlainPicture(c.bytes).isNull()) << "Qt's reader shows the file";
        QString why;
        QImage picture;
        EXPECT_NO_THROW(picture = cvxPosterCodec::Decode(c.bytes, &why));
        EXPECT_TRUE(picture.isNull());
        EXPECT_EQ(why.toStdString(), c.why.toStdString());
        // Named by the size its header tells, as every run names it.
        if (c.why == tooLarge) {
            QBuffer header;
            header.setData(c.bytes);
            ASSERT_TRUE(header.open(QIODevice::ReadOnly));
            // Past libpng's side Qt's reader tells no size, and the import counts no poster by it.
            const bool pastLibpngsSide = c.bytes.startsWith("\x89PNG") && QImageReader(&header).size().isEmpty();
            ASSERT_TRUE(header.seek(0));
            EXPECT_NE(cvxPosterCodec::SizeOf(header).isValid(), pastLibpngsSide);
        }
    }

    // A picture had leaves no refusal behind, whole or scaled: the header's was left set.
    for (const QByteArray& shown : {png, bmp(40, 2, 1, 24, 0, {}, QByteArray::fromHex("0000ff 00ff00 0000")),
                                    cvxTest::pictureClaiming("jpeg", 40, 40)}) {
        QString why;
        EXPECT_FALSE(cvxPosterCodec::Decode(shown, &why).isNull());
        EXPECT_EQ(why.toStdString(), "");
        QBuffer buffer;
        buffer.setData(shown);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_FALSE(cvxPosterCodec::DecodeScaled(
                         buffer, [](QSize) { return QSize(3, 2); }, &why)
                         .isNull());
        EXPECT_EQ(why.toStdString(), "");
    }

    const QByteArray large = cvxTest::pictureClaiming("jpeg", 9000, 9000);
    QBuffer buffer;
    buffer.setData(large);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader reader(&buffer);
    reader.setScaledSize({400, 400});
    ASSERT_FALSE(reader.read().isNull()) << "Qt's reader doesn't scale it as it reads";
    ASSERT_TRUE(buffer.seek(0));
    QString why;
    EXPECT_EQ(cvxPosterCodec::DecodeScaled(
                  buffer, [](QSize) { return QSize(400, 400); }, &why)
                  .size(),
              QSize(400, 400))
        << why.toStdString();
}

// A BMP file of the core header of 12 bytes, whose sides are 16 bits.
QByteArray coreBmp(int width, int height, int bits, const QByteArray& colours, const QByteArray& pixels)
{
    const QByteArray info =
        le(12, 4) + le(quint32(width), 2) + le(quint32(height), 2) + le(1, 2) + le(quint32(bits), 2);
    const quint32 offset = quint32(14 + info.size() + colours.size());
    return "BM" + le(offset + quint32(pixels.size()), 4) + le(0, 4) + le(offset, 4) + info + colours + pixels;
}

// Small BMP files whose headers tell pictures about the readers' bound and past it, at every depth:
// a picture exactly when Qt's reader, read as the windows read, gives one. Its bound is on four
// bytes a pixel whatever the depth: the codec made blank pictures of 4,097 x 16,641 pixels out of
// 36 bytes, where Qt's reader refuses them.
TEST(PosterCodec, BmpHeadersPastTheBoundAreRefusedAsQtRefusesThem)
{
    const qint64 pixels = qint64(QImageReader::allocationLimit()) << 18; // four bytes each
    ASSERT_GT(pixels, 0);
    const int wide = 4097;
    const int high = int(pixels / wide); // the last line within the bound
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"1 bit, the last line within", bmp(40, wide, high, 1, 0, QByteArray::fromHex("00000000ffffff00"), "\x5a")},
        {"1 bit, a line past", bmp(40, wide, high + 1, 1, 0, QByteArray::fromHex("00000000ffffff00"), "\x5a")},
        {"8 bits, the last line within", bmp(40, wide, high, 8, 0, colours(256), "\x11")},
        {"8 bits, a line past", bmp(40, wide, high + 1, 8, 0, colours(256), "\x11")},
        {"8 bits, top line first, a line past", bmp(40, wide, -(high + 1), 8, 0, colours(256), "\x11")},
        {"8 bits of runs, a line past", bmp(40, wide, high + 1, 8, 1, colours(256), QByteArray::fromHex("0311 0001"))},
        {"24 bits, a line past", bmp(40, wide, high + 1, 24, 0, {}, "\x11\x22\x33")},
        {"core of 1 bit, 4,097 x 16,641", coreBmp(4097, 16641, 1, QByteArray(6, '\x40'), "\x5a\x5a\x5a\x5a")},
        {"8 bits, 16,121,861 x 3", bmp(40, 16121861, 3, 8, 0, colours(256), QByteArray(10, '\x11'))},
        {"4 bits, 7,368,034 x 6", bmp(40, 7368034, 6, 4, 0, colours(16), QByteArray(60, '\x12'))},
        {"4 bits of runs, 5 x 14,155,779", bmp(40, 5, 14155779, 4, 2, colours(16), QByteArray::fromHex("0312 0000"))},
    };
    int shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool qtShows = !qtsPlainPicture(c.bytes, "bmp").isNull();
        shown += qtShows ? 1 : 0;
        QString why;
        const QImage ours = cvxPosterCodec::Decode(c.bytes, &why);
        EXPECT_EQ(!ours.isNull(), qtShows) << why.toStdString();
        // Qt's picture in the same format: compared whole, the quicker way for 33 million pixels.
        if (qtShows) {
            EXPECT_TRUE(ours == qtsPicture(c.bytes, "bmp"));
        }
    }
    // Both kinds were there.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, int(std::size(cases)));
}

// A GIF of one frame of one pixel given, on a screen of that size, the frame at left, top.
QByteArray gif(int screenWidth, int screenHeight, int left, int top, int width, int height)
{
    return "GIF89a" + le(quint32(screenWidth), 2) + le(quint32(screenHeight), 2) + QByteArray("\x80\0\0", 3) +
           QByteArray::fromHex("000000ffffff") + ',' + le(quint32(left), 2) + le(quint32(top), 2) +
           le(quint32(width), 2) + le(quint32(height), 2) + QByteArray::fromHex("000202440100") + ';';
}

// A GIF is of the size its reader makes its picture, which SizeOf tells before it is decoded and
// which the bound is judged on: a screen's side of 0 is as far as the first frame reaches. SizeOf
// told 8 x 6 of a picture of 47,112 x 6, and 1 x 2,400 of one of 2,400 x 2,400.
TEST(PosterCodec, AGifIsOfTheSizeItsReaderMakes)
{
    const QByteArray cases[] = {
        gif(8, 6, 0, 0, 8, 6), gif(47112, 6, 0, 0, 8, 6), gif(47112, 0, 0, 0, 8, 6),     gif(2400, 0, 0, 0, 1, 2400),
        gif(0, 0, 3, 2, 5, 4), gif(0, 7, 10, 0, 30, 2),   gif(3000, 0, 0, 100, 2, 2800),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.mid(6, 4).toHex().toStdString() + " " + bytes.mid(20, 8).toHex().toStdString());
        const QImage qts = qtsPlainPicture(bytes, "gif");
        ASSERT_FALSE(qts.isNull());
        QBuffer buffer;
        buffer.setData(bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(cvxPosterCodec::SizeOf(buffer), qts.size());
        EXPECT_EQ(cvxPosterCodec::Decode(bytes).size(), qts.size());
    }
}

// With QtGui's lookup lock held by a reader stuck in its probe, PNG and BMP posters are decoded,
// whole and as thumbnails: the codec's reader of them took that lock and waited on it.
TEST(PosterCodec, PngAndBmpNeedNoPluginLookup)
{
    const QByteArray png = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        detailed({30, 20}, QImage::Format_RGB32).save(&buffer, "PNG");
        return bytes;
    }();
    const QByteArray bmp = ::bmp(40, 2, 1, 24, 0, {}, QByteArray::fromHex("0000ff 00ff00 0000"));
    // A plain reader beside it, which must wait on the lock while it is held.
    QSemaphore plainDone;
    const std::unique_ptr<QThread> plain(QThread::create([&png, &plainDone] {
        QBuffer buffer;
        buffer.setData(png);
        buffer.open(QIODevice::ReadOnly);
        (void)QImageReader(&buffer, "png").read();
        plainDone.release();
    }));
    QSemaphore decoded;
    QImage pictures[3];
    const std::unique_ptr<QThread> decoder(QThread::create([&] {
        pictures[0] = cvxPosterCodec::Decode(png);
        pictures[1] = cvxPosterCodec::Decode(bmp);
        QBuffer buffer;
        buffer.setData(png);
        buffer.open(QIODevice::ReadOnly);
        pictures[2] = cvxPosterCodec::DecodeScaled(buffer, [](QSize) { return QSize(10, 7); });
        decoded.release();
    }));
    std::optional<cvxTest::HeldImageLookup> lookup;
    lookup.emplace();
    // However the test ends, the lock is let go and every thread joined.
    const auto release = qScopeGuard([&] {
        lookup.reset();
        for (QThread* thread : {plain.get(), decoder.get()})
            thread->wait();
    });
    ASSERT_TRUE(lookup->held()) << "the lookup never read the device";
    plain->start();
    decoder->start();
    ASSERT_TRUE(decoded.tryAcquire(1, 30000)) << "the decode waited on QtGui's lookup lock";
    EXPECT_FALSE(plainDone.tryAcquire()) << "a plain reader went through: the lock was not held";
    EXPECT_EQ(pictures[0].size(), QSize(30, 20));
    EXPECT_EQ(pictures[1].size(), QSize(2, 1));
    EXPECT_EQ(pictures[1].pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pictures[2].size(), QSize(10, 7));
}

} // namespace

namespace {

// The most memory the process has held, in MB.
long peakMb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

namespace {

// A PNG cut 2 kB into its data.
QByteArray cutInItsData(const QByteArray& png)
{
    return png.left(png.indexOf("IDAT") + 2048);
}

} // namespace

// The file CVX_PICTURE read by CVX_READER ("ours", "our thumbnail", "our check", "qt"), the peak of
// memory the child held and the read's time printed after: "<MB> <ms> <shown: 0 or 1> <why>".
CVX_TEST_CHILD(ReadATinyFileChild)
{
    QFile file(qEnvironmentVariable("CVX_PICTURE"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString reader = qEnvironmentVariable("CVX_READER");
    QString why;
    bool shown = false;
    QElapsedTimer read;
    read.start();
    if (reader == QLatin1String("qt"))
        shown = !QImageReader(&file).read().isNull();
    else if (reader == QLatin1String("ours"))
        shown = !cvxPosterCodec::Decode(file, &why).isNull();
    else if (reader == QLatin1String("our check"))
        shown = cvxPosterCodec::JpegShows(file, &why);
    else
        shown = !cvxPosterCodec::DecodeScaled(
                     file,
                     [](QSize own) {
                         return own.boundedTo({40, 50});
                     },
                     &why)
                     .isNull();
    const qint64 ms = read.elapsed();
    std::printf("%ld %lld %d %s\n", peakMb(), qlonglong(ms), shown ? 1 : 0, qPrintable(why));
}

// Files of a few bytes whose headers tell large pictures, each read in a child of its own, by ours
// whole, as a thumbnail (and the JPEG check of the import), and by Qt's reader: ours holds no more
// than Qt's reader does, give or take 24 MB, and takes no more than a second past its time; a JPEG
// of many scans past the bound on what its decoder holds is refused as too large, and one of one
// scan past it on what its decoder goes through. A progressive JPEG of 521 bytes telling 23,000 x
// 23,000 took the thumbnail 1.5 GB: libjpeg holds such a file's coefficients whole, whatever the
// scale it is decoded at; a baseline one of 172 bytes telling 45,000 x 45,000 took it 1 to 9 s and
// 145 MB at an eighth of its sides, every block of the picture decoded, where Qt's reader refused it
// at once; BMP files of 62 bytes had their whole picture written blank, and the thumbnail of one line
// of 33 million pixels held a weight and a pixel for each.
TEST(PosterCodec, TinyFilesTellingLargePicturesCostNoMoreThanInQtsReader)
{
    const QByteArray white = QByteArray::fromHex("00000000ffffff00");
    const QString tooLarge = lsCommuns::kAfficheTropGrande();
    // The most pixels within the bound at four bytes each, and the side of the largest square.
    const qint64 pixels = qint64(QImageReader::allocationLimit()) << 18;
    const int side = int(std::sqrt(double(pixels)));
    // Two bytes a pixel: 8,192 at a bound of 128 MB.
    const int greySide = int(std::sqrt(double(pixels * 2)));
    // The largest square of 4:2:0 whose samples, a byte each, are within the bound: 9,456 at 128 MB.
    const int subsampledSide = int(std::sqrt(double(pixels * 4) / 1.5)) / 16 * 16;
    ASSERT_GT(pixels, 0);
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool shown;       // by ours whole
        bool scaledShown; // as a thumbnail and by the JPEG check
    } files[] = {
        {"progressive jpeg of 23,000 x 23,000", cvxTest::pictureClaiming("progressive jpeg", 23000, 23000), false,
         false},
        {"baseline rgb jpeg of 45,000 x 45,000", cvxTest::baselineJpegClaiming("rgb", 45000, 45000), false, false},
        {"baseline 4:2:0 jpeg of 45,000 x 45,000", cvxTest::baselineJpegClaiming("4:2:0", 45000, 45000), false, false},
        // Past the bound whole, its samples within: shown as a thumbnail, as the exports make one of a
        // large poster, but not whole.
        {"baseline 4:2:0 jpeg, the largest square whose samples are within",
         cvxTest::baselineJpegClaiming("4:2:0", subsampledSide, subsampledSide), false, true},
        {"baseline 4:2:0 jpeg a block wider and higher",
         cvxTest::baselineJpegClaiming("4:2:0", subsampledSide + 16, subsampledSide + 16), false, false},
        {"progressive jpeg of 16,000 x 16,000", cvxTest::pictureClaiming("progressive jpeg", 16000, 16000), false,
         false},
        {"progressive jpeg, the largest square within", cvxTest::pictureClaiming("progressive jpeg", side, side), true,
         true},
        // The picture and its coefficients each within the bound, not both together: shown whole, as
        // in Qt's reader.
        {"progressive jpeg of 5,000 x 4,000", cvxTest::pictureClaiming("progressive jpeg", 5000, 4000), true, true},
        // Grey, of one byte a pixel, which Qt's reader reckons at four: past the bound, and its
        // coefficients, the whole picture's, are exactly the bound.
        {"grey progressive jpeg whose coefficients are the bound",
         cvxTest::pictureClaiming("grey progressive jpeg", greySide, greySide), false, false},
        // Cut in its first pass: the pages of the picture its passes never reach are never touched.
        {"interlaced png of 5,792 x 5,792, cut", cutInItsData(cvxTest::pictureClaiming("interlaced png", 5792, 5792)),
         false, false},
        {"bmp of 24 bits, the largest square within", bmp(40, side, side, 24, 0, {}, QByteArray(8, '\x40')), true,
         true},
        {"bmp of 32 bits, the largest square within, top line first",
         bmp(40, side, -side, 32, 0, {}, QByteArray(8, '\x40')), true, true},
        {"bmp of 1 bit, one line of the most pixels within",
         bmp(40, int(pixels), 1, 1, 0, white, QByteArray(16, '\x5a')), true, true},
    };
    std::vector<QHash<QString, QString>> runs;
    const QStringList readers{QStringLiteral("qt"), QStringLiteral("ours"), QStringLiteral("our thumbnail"),
                              QStringLiteral("our check")};
    for (size_t f = 0; f < std::size(files); ++f) {
        const QString path = cvxTest::tempPath(QStringLiteral("tiny%1").arg(f));
        ASSERT_TRUE(cvxTest::writeFile(path, files[f].bytes));
        for (const QString& reader : readers)
            runs.push_back({{QStringLiteral("CVX_PICTURE"), path}, {QStringLiteral("CVX_READER"), reader}});
    }
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ReadATinyFileChild", runs, 120000);
    for (size_t f = 0; f < std::size(files); ++f) {
        SCOPED_TRACE(files[f].name);
        const bool jpeg = files[f].bytes.startsWith("\xFF\xD8");
        long qts = 0;
        long qtMs = 0;
        for (int r = 0; r < readers.size(); ++r) {
            const cvxTest::ChildEnd& end = ends[f * size_t(readers.size()) + size_t(r)];
            SCOPED_TRACE(readers[r].toStdString());
            ASSERT_TRUE(end.ended && end.normal) << end.errors.toStdString();
            const QStringList told = QString::fromUtf8(end.output).trimmed().split(u' ');
            ASSERT_GE(told.size(), 3) << end.output.toStdString();
            const long mb = told[0].toLong();
            const long ms = told[1].toLong();
            const bool shown = told[2] == QLatin1String("1");
            std::printf("%s, %s: %ld MB, %ld ms, %s\n", files[f].name, qPrintable(readers[r]), mb, ms,
                        shown ? "shown" : "refused");
            if (r == 0) {
                qts = mb;
                qtMs = ms;
                continue;
            }
            if (readers[r] == QLatin1String("our check") && !jpeg)
                continue;
            EXPECT_LE(mb, qts + 24) << "Qt's reader held " << qts << " MB";
            EXPECT_LE(ms, qtMs + 2000) << "Qt's reader took " << qtMs << " ms";
            EXPECT_EQ(shown, r == 1 ? files[f].shown : files[f].scaledShown) << end.output.toStdString();
            if (!shown && jpeg) {
                EXPECT_EQ(told.mid(3).join(u' ').toStdString(), tooLarge.toStdString());
            }
        }
    }
}
