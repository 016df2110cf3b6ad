#pragma once

#include <QImage>
#include <QSize>

#include <utility>

class QIODevice;

// A BMP picture read as QtGui's own reader reads it: the headers it takes (the core header, the
// Windows one of 40 bytes, OS/2's of 64, the fourth and fifth versions), their checks, depths and
// compressions, and its pixels, lines past the end of a file cut short left at 0; no QImageReader,
// whose plugin lookup holds a lock of QtGui's. For cvxPosterCodec alone, which allocates the
// picture. Every size and offset the file gives is bounded by the picture's or the device's.
class cvxBmpDecoder
{
public:
    explicit cvxBmpDecoder(QIODevice& device);

    // The file's headers read and checked; false for ones Qt's reader refuses, among them a picture
    // past the readers' bound, which it judges by four bytes a pixel whatever the depth.
    [[nodiscard]] bool ReadHeader();
    // Whether ReadHeader refused the picture for its size alone.
    [[nodiscard]] bool PastBound() const { return m_pastBound; }
    // As the picture is held, top line first whichever way the file has its lines; also for one
    // past the bound.
    [[nodiscard]] QSize Size() const;
    [[nodiscard]] QImage::Format Format() const;

    // The picture into one of Size() and Format() that the caller allocated zeroed, with its
    // colours; false for one Qt's reader refuses. Lines the file doesn't hold are left as they
    // came, so that a picture far larger than its file costs the room it was given, never touched.
    [[nodiscard]] bool Read(QImage& picture);
    // After Read, the lines of the picture, first to last, that the file held none of, all alike:
    // the file cut short before them. first > last for none.
    [[nodiscard]] std::pair<int, int> BlankLines() const { return m_blank; }

private:
    QIODevice& m_device;
    qint64 m_start = 0;
    bool m_headerRead = false;
    bool m_pastBound = false;
    qint32 m_dataOffset = 0;
    qint32 m_headerSize = 0;
    qint32 m_width = 0;
    qint32 m_height = 0;
    int m_bits = 0;
    qint32 m_compression = 0;
    qint32 m_coloursUsed = 0;
    qint32 m_dotsX = 0;
    qint32 m_dotsY = 0;
    quint32 m_masks[4] = {};
    QImage::Format m_format = QImage::Format_Invalid;
    std::pair<int, int> m_blank{0, -1};
};
