// The poster codec's BMP decoder beside Qt's reader of the same file, at each depth, the
// thumbnail of a small file whose header tells a picture at the readers' bound, and files of a few
// bytes telling large pictures read by ours, whole and as a thumbnail, beside Qt's reader.
#include "cvxPosterCodec.h"

#include "cvxBenchDatabase.h"
#include "cvxPictureFaults.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// A BMP file of 1000 x 1500 pixels of stripes of two colours, the darker first in its palette, as
// Qt's writer writes it at that depth (1, 4 or 24 bits: it writes a picture of a palette of 16
// colours or fewer at 4).
QByteArray bmpOf(int bits)
{
    QImage picture(1000, 1500, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(20, 60, 90), qRgb(250, 240, 230)});
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, (x / 7 + y / 5) % 2);
    const QImage made = bits == 1   ? picture.convertToFormat(QImage::Format_Mono, picture.colorTable())
                        : bits == 4 ? picture
                                    : picture.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    made.save(&buffer, "BMP");
    return bytes;
}

void BM_CodecBmp(benchmark::State& state)
{
    const QByteArray bytes = bmpOf(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(cvxPosterCodec::Decode(bytes));
}
BENCHMARK(BM_CodecBmp)->Arg(1)->Arg(4)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_QtReaderBmp(benchmark::State& state)
{
    const QByteArray bytes = bmpOf(int(state.range(0)));
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QImageReader(&buffer, "bmp").read());
    }
}
BENCHMARK(BM_QtReaderBmp)->Arg(1)->Arg(4)->Arg(24)->Unit(benchmark::kMicrosecond);

// A 40 x 30 thumbnail of a file of 78 bytes whose header tells 5 x 6,710,886 pixels at 1 bit, the
// most within the readers' bound: the file holds none of its lines.
void BM_ThumbnailOfATallEmptyBmp(benchmark::State& state)
{
    QByteArray info(40, 0);
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(5, info.data() + 4);
    qToLittleEndian<qint32>(6710886, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(1, info.data() + 14);
    QByteArray file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(14 + 40 + 8, file.data() + 10);
    const QByteArray bytes = file + info + QByteArray::fromHex("00000000ffffff00") + QByteArray(16, 0);
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(cvxPosterCodec::DecodeScaled(buffer, [](QSize) { return QSize(5, 30); }));
    }
}
BENCHMARK(BM_ThumbnailOfATallEmptyBmp)->Unit(benchmark::kMillisecond);

// A BMP file of 40 bytes of header whose lines the file doesn't hold.
QByteArray tinyBmp(qint32 width, qint32 height, quint16 bits)
{
    const QByteArray colours = bits == 1 ? QByteArray::fromHex("00000000ffffff00") : QByteArray();
    QByteArray info(40, 0);
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(width, info.data() + 4);
    qToLittleEndian<qint32>(height, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(bits, info.data() + 14);
    QByteArray file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + 40 + colours.size()), file.data() + 10);
    return file + info + colours + QByteArray(8, '\x40');
}

QByteArray tinyFile(int which)
{
    switch (which) {
    case 0:
        return cvxTest::pictureClaiming("progressive jpeg", 23000, 23000);
    case 1:
        return cvxTest::pictureClaiming("progressive jpeg", 5792, 5792);
    case 2:
        return tinyBmp(5792, 5792, 24);
    case 3:
        return tinyBmp(5792, -5792, 32);
    default:
        return tinyBmp(33554432, 1, 1);
    }
}

const char* const kTinyFiles[] = {"jpeg 23000 progressive", "jpeg 5792 progressive", "bmp24 5792x5792",
                                  "bmp32 5792x-5792", "bmp1 33554432x1"};

// Each read of the file, the memory its picture holds resident after it counted as "held_MB".
template <typename Read> void readTiny(benchmark::State& state, Read read)
{
    const QByteArray bytes = tinyFile(int(state.range(0)));
    state.SetLabel(kTinyFiles[state.range(0)]);
    double held = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const double before = cvxBenchDatabase::residentMB();
        const QImage picture = read(buffer);
        held = std::max(held, cvxBenchDatabase::residentMB() - before);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["held_MB"] = held;
}

void BM_QtReaderTinyFile(benchmark::State& state)
{
    readTiny(state, [](QBuffer& buffer) { return QImageReader(&buffer).read(); });
}
BENCHMARK(BM_QtReaderTinyFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_CodecTinyFile(benchmark::State& state)
{
    readTiny(state, [](QBuffer& buffer) { return cvxPosterCodec::Decode(buffer); });
}
BENCHMARK(BM_CodecTinyFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_CodecThumbnailOfTinyFile(benchmark::State& state)
{
    readTiny(state, [](QBuffer& buffer) {
        return cvxPosterCodec::DecodeScaled(buffer, [](QSize own) {
            return QSize(std::max(1, std::min(own.width(), 40)), std::max(1, std::min(own.height(), 50)));
        });
    });
}
BENCHMARK(BM_CodecThumbnailOfTinyFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
