#pragma once

#include "cvxImportData.h"

#include <QString>
#include <QVariantHash>

namespace cvxImport {

// What the import window's controls hold for the source about to be read. A file the user left
// unchosen is empty.
struct Choices
{
    enum class Address
    {
        Trailer,
        Media,
        None,
    };

    QString films;   // the films file, the title list, or the folder to scan
    QString loans;   // XML and CSV
    QString posters; // XML and CSV
    bool forceSeen = false;
    bool skipFirstLine = false;         // CSV
    QString encoding;                   // CSV and title list
    int separatorRow = 0;               // CSV and AMC: the row chosen in the window's separator list
    QString extensions;                 // disk scan: the extensions with ";" between them
    QString dateFormat;                 // AMC
    bool referenceByNumber = true;      // AMC
    Address address = Address::Trailer; // AMC: which web address the film gets
};

// The parameters the readers take for a source step; empty for a step that reads no source.
[[nodiscard]] QVariantHash Parameters(ImportSteps step, const Choices& choices);

} // namespace cvxImport
