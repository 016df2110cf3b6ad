#pragma once

#include "cvxImportData.h"

#include <QFileInfo>

class cvxXML;

namespace cvxImport {

// Fills a film from a media-center NFO document already loaded into the reader; the media file
// gives the default title. The poster and fanart addresses go into the comments between their
// marker lines, so that an export to NFO writes them again.
void ReadNFO(Film& film, const cvxXML& xml, const QFileInfo& media);

// The number a text begins with (blanks before it skipped; a point as decimal mark), 0 for none.
[[nodiscard]] double LeadingNumber(const QString& text);
// A number as decimal text, without a fractional part when it is whole.
[[nodiscard]] QString NumberText(double value);

} // namespace cvxImport
