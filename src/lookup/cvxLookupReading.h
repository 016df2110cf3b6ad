#pragma once

#include "cvxDBRecord.h"
#include "cvxError.h"
#include "cvxLookupSession.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the readers of the film data services make of an answer: candidate rows for the list, or
// the internet record with the pictures to ask for. The lookup window applies it; the readers
// themselves touch no window.

// Why a reading stopped. code: the file's error number when the answer could not be opened or
// read (ioFailure), 0 for every other failure. message: the reader's own words, for the log and,
// for TMDb, the bracketed part of the detail text.
struct cvxReadFailure : cvxError
{
    bool ioFailure = false;

    cvxReadFailure() = default;
    cvxReadFailure(qint64 number, bool io, const QString& words)
        : cvxError{number, {}, words, {}}
        , ioFailure(io)
    {
    }
};

struct cvxListReading
{
    QList<cvxLookupCandidate> rows; // rows read before a failure stay
    qint64 linesRead = 0;           // MovieCovers data file only
    std::optional<cvxReadFailure> failure;
};

struct cvxDetailReading
{
    cvxDBRecord record;
    QStringList pictureRequests;    // asked for with GET through the picture socket, in this order
    QStringList listeURLAffiches;   // TMDb poster choice: addresses...
    QStringList listeTypesAffiches; // ...and their labels, parallel
    QStringList uncheckedFields;    // review rows whose check box is cleared
    QString serviceErrors;          // errors the service sent inside a well-formed answer
    bool webPage = false;           // MovieCovers sent a web page: nothing else is done
    std::optional<cvxReadFailure> failure;
};

namespace cvxLookupReading {

// The whole file, or a failure carrying the file's error number.
[[nodiscard]] std::optional<cvxReadFailure> ReadFile(const QString& path, QByteArray& contents);

// A list answer read from its file by the given list reader; a file that can't be read is the failure.
template <typename ListReader> [[nodiscard]] cvxListReading ReadListFile(const QString& path, ListReader readList)
{
    QByteArray answer;
    if (std::optional<cvxReadFailure> failure = ReadFile(path, answer)) {
        cvxListReading reading;
        reading.failure = failure;
        return reading;
    }
    return readList(answer);
}

// A detail answer read from its file by the given detail reader; a file that can't be read is the
// failure, with an empty record.
template <typename DetailReader>
[[nodiscard]] cvxDetailReading ReadDetailFile(const QString& path, DetailReader readDetail)
{
    QByteArray answer;
    if (std::optional<cvxReadFailure> failure = ReadFile(path, answer)) {
        cvxDetailReading reading;
        reading.record.Clear();
        reading.failure = failure;
        return reading;
    }
    return readDetail(answer);
}

// The number a text begins with, 0 when it begins with none ("1999-05" gives 1999, "H" gives 0).
[[nodiscard]] double NumericValue(const QString& text);

// The first letter of each word in capitals, the others in lower case; words end at any
// character that is not a letter or a digit, apostrophes included.
[[nodiscard]] QString TitleCase(const QString& text);

} // namespace cvxLookupReading
