#pragma once

#include <QSize>
#include <QtGlobal>

class QIODevice;

// What a poster's file says of itself before it is decoded: the size its reader will give and
// what its decoder will hold, read from its bytes as the readers read them. The device is put back
// where it was.
namespace cvxPosterHeader {

// What a JPEG's decode costs, read from the markers up to the first scan as libjpeg reads them.
struct JpegCost
{
    // What libjpeg holds beside the picture it gives: for a file of more than one scan (progressive,
    // or the first scan without every component), the coefficients of the whole picture, two bytes
    // each, whatever the scale it is decoded at; 0 for a file of one scan.
    qsizetype held = -1;
    // What it goes through past its data: every block of every component is decoded and transformed
    // back at any scale, those the file doesn't hold as zeros, so that a header of 172 bytes telling
    // 45,000 x 45,000 pixels took seconds at an eighth of its sides. For a file whose scan can't hold
    // its blocks, the samples of the whole picture, a byte each; 0 for one whose data hold them, its
    // work that of its data.
    qsizetype work = -1;
};

// -1 for each where the first scan can't be reached (markers cut short, or a stream past the first
// MB), which the bound then refuses.
[[nodiscard]] JpegCost JpegCostOf(QIODevice& device);

// The size of the picture the GIF reader makes: its screen's, but for a side of 0, which it takes
// from how far its first frame reaches on it. Invalid when a side is 0 and no frame can be found.
[[nodiscard]] QSize GifSize(QIODevice& device);

} // namespace cvxPosterHeader
