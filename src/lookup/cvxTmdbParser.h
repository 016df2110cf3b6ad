#pragma once

#include "cvxLookupReading.h"

// The TMDb JSON answers: the movie search (candidate rows) and the movie request with its images,
// casts and trailers (the internet record and the poster choice). A missing key or a value of the
// wrong kind ends the reading with a message naming it.
namespace cvxTmdbParser {

[[nodiscard]] cvxListReading ReadList(const QByteArray& answer);
[[nodiscard]] cvxListReading ReadListFile(const QString& path);

struct DetailOptions
{
    bool roles = false;      // the actors' roles after their names
    QString langueInterface; // "Français" gives French language names
    QString pictureBase;     // picture server: scheme and host
    QString videoBase;       // video site: its watch page is "/watch?v=" under it
};

// Picture name of a path on the picture server: "/abc.jpg" gives "abc".
[[nodiscard]] QString PictureName(const QString& path);

[[nodiscard]] cvxDetailReading ReadDetail(const QByteArray& answer, const DetailOptions& options);
[[nodiscard]] cvxDetailReading ReadDetailFile(const QString& path, const DetailOptions& options);

} // namespace cvxTmdbParser
