#pragma once

#include <QImage>
#include <QSize>

#include <memory>

class QIODevice;

// A PNG picture read with libpng as QtGui's own reader reads it, the same transforms asked in the
// same order, so that its pixels and formats are Qt's, and a file Qt refuses is refused here: no
// QImageReader, whose plugin lookup holds a lock of QtGui's. For cvxPosterCodec alone, which
// allocates the picture. libpng's errors jump back to one function that holds nothing to undo.
class cvxPngDecoder
{
public:
    explicit cvxPngDecoder(QIODevice& device);
    ~cvxPngDecoder();
    cvxPngDecoder(const cvxPngDecoder&) = delete;
    cvxPngDecoder& operator=(const cvxPngDecoder&) = delete;

    // The chunks up to the picture's data read; false for a file Qt's reader refuses there, or when
    // libpng found no room to read them.
    [[nodiscard]] bool ReadHeader();
    // After ReadHeader failed: the file's header is whole and sound, but tells a side past what
    // libpng takes (1,000,000 pixels), which no reader opens. Size() then tells that header's size.
    [[nodiscard]] bool PastBound() const;
    [[nodiscard]] QSize Size() const;
    [[nodiscard]] QImage::Format Format() const;
    [[nodiscard]] bool Interlaced() const;

    // The whole picture into one of Size() and Format() that the caller allocated zeroed, with its
    // colours; false for data Qt's reader refuses, or when libpng found no room. What the file does
    // not reach is left as it came, untouched: an interlaced file cut short costs the pages its
    // passes wrote, as in Qt's reader.
    [[nodiscard]] bool Read(QImage& picture);

    // Or, for a picture that is not interlaced, its lines one after another: StartLines sets the
    // colours on a line of Size()'s width and Format(), which each ReadLine then fills; Finish reads
    // what follows the last line, as Read does. Each false as Read.
    [[nodiscard]] bool StartLines(QImage& line);
    [[nodiscard]] bool ReadLine(QImage& line);
    [[nodiscard]] bool Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
