#pragma once

#include <QByteArray>
#include <QtGlobal>

class QImageIOPlugin;

// What the poster codec's source files share between them only.
namespace cvxPosterCodec::detail {

// Null for a format whose plugin is missing, or that QtGui reads itself.
[[nodiscard]] QImageIOPlugin* pluginOf(const QByteArray& format);

// After a decode or an encode that failed: the coders' own allocations don't go through the
// reserve, and where room the size of the picture can't be had, the failure was a shortage.
void throwIfNoRoomFor(qsizetype bytes);

} // namespace cvxPosterCodec::detail
