#pragma once

#include "cvxLookupReading.h"

#include <functional>

// MovieCovers: its catalogue is one data file of film names, searched here line by line; a film's
// detail answer is ten fixed lines. Both are ISO-8859-1 text.
namespace cvxMovieCoversParser {

// The search words of two characters or more, in order, each folded by removeAccents (the length is
// that of the word as typed).
[[nodiscard]] QStringList Keywords(const QString& searchText,
                                   const std::function<QString(const QString&)>& removeAccents);

// Every line holding all keywords (upper-cased, anywhere in the line), "%26" read as "&". With no
// keyword every line is a candidate. An empty file counts one line read.
[[nodiscard]] cvxListReading ScanFile(const QString& path, const QStringList& keywords);

// The site key of a candidate: a final short article in parentheses moves to the front
// ("CITY (THE)" gives "THE CITY", "AMANT (L')" gives "L'AMANT").
[[nodiscard]] QString DecodeIDMC(const QString& title);

// The site key as it goes into a form body or an address: every byte outside the unreserved
// characters percent-encoded from UTF-8.
[[nodiscard]] QByteArray EncodedKey(const QString& siteKey);

// Running time line: hours, "H", minutes; a number without "H" is minutes.
[[nodiscard]] qint64 DurationMinutes(const QString& line);

// The review rows that a detail answer never fills.
[[nodiscard]] const QStringList& UnsuppliedFields();

// selectedCandidate: column 1 of the candidate chosen in the list, from which the cover address is
// made; none selected ends the reading with a failure once the title is stored.
[[nodiscard]] cvxDetailReading ReadDetail(const QByteArray& answer, const std::optional<QString>& selectedCandidate,
                                          const QString& siteBase);
[[nodiscard]] cvxDetailReading ReadDetailFile(const QString& path, const std::optional<QString>& selectedCandidate,
                                              const QString& siteBase);

} // namespace cvxMovieCoversParser
