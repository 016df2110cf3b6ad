#pragma once

#include "cvxError.h"
#include "cvxFichierDeTravail.h"

#include <QString>

#include <memory>

class QPageLayout;
class QPagedPaintDevice;
class QPdfWriter;

// A print to a file is made under a working name beside the file and takes the file's name only
// once the run is complete, as the exports write theirs: a cancelled or failed print leaves no
// half file, and an older file of that name stays as it was until the new one replaces it. What a
// print killed before that left for the same file goes as the next one starts.
class cvxPrintFile
{
public:
    // target empty: the print goes to no file, and there is nothing to do.
    explicit cvxPrintFile(const QString& target);
    // Removes the working file unless it was kept.
    ~cvxPrintFile();
    cvxPrintFile(const cvxPrintFile&) = delete;
    cvxPrintFile& operator=(const cvxPrintFile&) = delete;

    [[nodiscard]] const QString& Target() const { return mTarget; }
    // Where the run writes; empty for no file.
    [[nodiscard]] const QString& WorkingName() const { return mWorking; }
    // What the run paints on: a PDF writer into the working file, on the page and at the resolution
    // of the printer the user chose. A printer writes its file by name and keeps the disk's refusals
    // to itself; through the working file they stay, and Keep tells them. Null for no file, or
    // without a working file (the printer then writes under the working name).
    [[nodiscard]] QPagedPaintDevice* Writer(const QPageLayout& page, int resolution);
    // Puts the complete file in the target's place; the error tells the user why it could not.
    [[nodiscard]] cvxError Keep();

private:
    QString mTarget;
    QString mWorking;
    cvxFichierDeTravail mWorkingFile;
    cvxError mOpenError;
    // Goes before the working file it writes into.
    std::unique_ptr<QPdfWriter> mWriter;
};
