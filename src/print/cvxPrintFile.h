#pragma once

#include "cvxError.h"
#include "cvxFichierDeTravail.h"

#include <QString>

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
    // Puts the complete file in the target's place; the error tells the user why it could not.
    [[nodiscard]] cvxError Keep();

private:
    QString mTarget;
    QString mWorking;
    cvxFichierDeTravail mWorkingFile;
    cvxError mOpenError;
};
