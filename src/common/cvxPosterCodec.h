#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

class QIODevice;
class QImageIOHandler;

// Posters decoded and encoded in runs that may run out of memory: docs/decisions/memory.md.
// QImageReader and QImageWriter look up their plugins under a lock of QtGui's, which has no
// unwinding: an allocation that fails inside leaves the lock held for good, and every later
// picture of the process waits on it. JPEG and GIF, the formats of plugins, are read and written
// by the plugin's own handler, the plugin loaded once for the process; PNG and BMP by decoders of
// our own, with the pixels of Qt's readers; the format is named from the first bytes, so that no
// other plugin is probed; and the picture's room is taken here, where a failure can be seen.
namespace cvxPosterCodec {

// The format the first bytes show ("jpeg", "png", "gif", "bmp"); empty for another, which is not
// decoded.
[[nodiscard]] QByteArray FormatOf(const QByteArray& head);

// The bytes a picture of that size and format holds; 0 for one that QImage can't hold.
[[nodiscard]] qsizetype PictureBytes(QSize size, QImage::Format format);

// The picture the device holds, in a format FormatOf names; null for none, with why in refusal
// when one is given. The size and format the reader will give are read first and the picture
// allocated here, within the readers' own bound, for the decoder to fill in place: a picture past
// that bound is refused at its header, and no room is asked for it, as is one whose decoder would
// hold more than the bound beside it (a JPEG of many scans, the whole picture's coefficients).
// std::bad_alloc only for a shortage: no room for the picture, or, after a decode that failed, none
// the size of the picture it had. The mark of the reserve is the caller's to look at.
[[nodiscard]] QImage Decode(QIODevice& device, QString* refusal = nullptr);
[[nodiscard]] QImage Decode(const QByteArray& bytes, QString* refusal = nullptr);

// The picture a file or the bytes hold, for code that reads one outside a run, as a window reads a
// picture the user chose (the site's header picture): as Decode, with no exception; null also
// where the machine has no room for it, told as a shortage.
[[nodiscard]] QImage Load(const QString& fileName, QString* refusal = nullptr);
[[nodiscard]] QImage Load(const QByteArray& bytes, QString* refusal = nullptr);

// The picture the device holds at the size sizeFor gives for its own, all on the calling thread,
// for a fraction of the work where the format allows it: a JPEG decoded at a half, a quarter or an
// eighth of each side where that is no smaller, a PNG not interlaced scaled line by line as it is
// read, nothing larger than a line of it held; what is left to scale is scaled by Scaled. The
// readers' bound is on what is decoded and what the decoder holds: a JPEG of one scan decoded at an
// eighth of its sides may be past it whole, one of many scans may not, since libjpeg holds its
// coefficients whole. Null for none, or for an empty size, with why as Decode; std::bad_alloc as Decode, and
// when the room to scale can't be had.
[[nodiscard]] QImage DecodeScaled(QIODevice& device, const std::function<QSize(QSize)>& sizeFor,
                                  QString* refusal = nullptr);

// What a decode of the device holds at its height, reckoned from the header as the decode reckons
// it before it allocates: the picture it reads, at the size sizeFor gives for its own when given
// (as DecodeScaled, the picture it scales to besides), and what its decoder holds beside it; the
// size of the picture it gives in given, and its format in givenFormat. 0 for a file it gives no
// picture of, or refuses at its header. The device is put back where it was.
[[nodiscard]] qsizetype DecodeBytes(QIODevice& device, const std::function<QSize(QSize)>& sizeFor = {},
                                    QSize* given = nullptr, QImage::Format* givenFormat = nullptr);

// A stored poster decoded at the size sizeFor gives for its own (DecodeScaled), or whole without
// it (Decode), holding what DecodeBytes reckons for the decode from the pictures' budget
// (cvxThreads::pictures()) meanwhile, as the pools' jobs hold it: for a poster read one at a time,
// beside whatever pool decodes at once. As DecodeScaled otherwise.
[[nodiscard]] QImage DecodeWithinBudget(QIODevice& device, const std::function<QSize(QSize)>& sizeFor,
                                        QString* refusal = nullptr);

// The size of the picture the device holds, as its reader takes it from the header (a BMP's
// whichever way its lines run, a GIF's screen, which its reader gives whatever its first frame),
// also for one past the readers' bound; invalid for none, or a format FormatOf doesn't name.
[[nodiscard]] QSize SizeOf(QIODevice& device);

// Whether Qt shows a JPEG file: decoded at an eighth of each side, which reads the whole file for
// a fraction of the work, and let go; with why not as Decode, refused past the readers' bound on
// what libjpeg holds (a file of many scans holds the whole picture's coefficients at any scale).
// Without the plugin there is nothing to judge by, and the file is taken as it came.
// std::bad_alloc when the room for the picture can't be had.
[[nodiscard]] bool JpegShows(QIODevice& device, QString* refusal = nullptr);

// Whether JPEG holds a picture of that size: no side over 65,500 pixels.
[[nodiscard]] bool JpegHolds(QSize size);

// Whether a JPEG file ends before its last scan does: no end of image after its last start of
// scan. Qt shows such a file, the part it lacks grey.
[[nodiscard]] bool JpegCutShort(const QByteArray& bytes);

// A picture in JPEG by the plugin's own handler, for code the windows call too: no mark looked at.
// Empty when it could not be encoded.
[[nodiscard]] QByteArray EncodeJpeg(const QImage& picture);

// The picture at that size, in RGB32, its transparent parts over white: each pixel the mean of the
// part of the picture it covers when smaller, interpolated between the nearest two when larger.
// All on the calling thread: Qt's smooth scaling, and its painter on a large picture, share the
// work out to QtGui's thread pool and wait for it, for good when no thread can start there (no
// room for a stack). Null for an empty size or picture, or when the room for it can't be had.
[[nodiscard]] QImage Scaled(const QImage& picture, QSize size);

// Pictures encoded in JPEG, one after another on one thread, by one handler of the plugin. Looks
// at the reserve's mark on both sides, so only for a run that holds the reserve and catches.
class JpegEncoder
{
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // Empty, with the reason in failure, for a picture that can't be encoded: one side past what
    // JPEG holds, or the encoder's own refusal. std::bad_alloc for a shortage: the reserve's mark,
    // the plugin that could not be had at all, or no room the size of the picture after a failure.
    [[nodiscard]] QByteArray Encode(const QImage& picture, QString& failure);

private:
    QBuffer m_buffer;
    std::unique_ptr<QImageIOHandler> m_handler;
};

} // namespace cvxPosterCodec
