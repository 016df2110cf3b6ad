#pragma once

#include "cvxError.h"

#include <QString>
#include <QStringList>

class cvxDBSearch;

// The saved-search file: one XML document per search, named after the search, in the saved-search
// folder; cvxDBSearch::LectureRecherche reads it back.
namespace cvxSavedSearchFile {

enum class NameCheck
{
    Ok,
    Empty,     // nothing typed
    Forbidden, // "-" or not allowed in a file name
    InUse      // another row of the side panel shows that name, letter case ignored
};

// The name as typed is the file name: nothing is trimmed.
[[nodiscard]] NameCheck CheckName(const QString& name, const QStringList& namesInUse);

// <folder>/<name>.XML
[[nodiscard]] QString FilePath(const QString& folder, const QString& name);

// Writes the document of a search; values are held as typed and stored with each apostrophe
// doubled. Replaces the file atomically: on failure the previous file is as it was, and the answer
// holds the file system's error number and words.
[[nodiscard]] cvxError Write(const QString& file, const cvxDBSearch& search, const QString& version);

// After a rename has been written: removes the file of the previous name, unless both names lead
// to the same file. A failure is of no consequence.
void RemovePrevious(const QString& folder, const QString& previousName, const QString& newName);

} // namespace cvxSavedSearchFile
