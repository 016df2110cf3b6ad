#pragma once

#include "cvxDBSearch.h"
#include "cvxDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

// The saved searches of the side panel: one file "<label>.XML" per search in the saved-search
// folder, shared by every profile.
namespace cvxSavedSearches {

struct Entry
{
    QString label; // the file's name without its extension
    cvxDBSearch search;
};

struct Reading
{
    // In ascending order of label.
    QList<Entry> entries;
    // One per file that could not be read, for the caller to show.
    QList<cvxError> failures;
    // The folder could not be had: no entry was read.
    bool folderMissing = false;
};

// Reads every saved-search file of the folder, which is made when it does not exist yet. An empty
// path (settings never set up) reads nothing.
[[nodiscard]] Reading Read(const QString& folder);

// A label that can name a file of the folder: not empty, without a path separator and without "..".
[[nodiscard]] bool IsPlainName(const QString& label);

// The file of a saved search inside the folder: "<label>.XML", or the file whose name matches it
// but for the letter case of its extension. Empty when the label is no plain name or the path
// would leave the folder.
[[nodiscard]] QString FileOf(const QString& folder, const QString& label);

// Moves the file of the label to the trash, or deletes it when the trash refuses it. True when no
// such file is left (also when there was none); false, touching nothing, for a label that is no
// plain name.
[[nodiscard]] bool Remove(const QString& folder, const QString& label);

// The profiles whose publishing works by default on the side-panel entry of that label, in the
// order of the profile list.
[[nodiscard]] QStringList PublishingProfiles(const QString& label);

// The side-panel row that publishing offers first for the profile's default name: the first
// built-in entry (rows 1 to lastSearchRow - 1) whose label equals the name but for letter case,
// then the first saved search (rows after savedHeaderRow) that does, which wins over it. "Last
// search" and the headers are never taken; row 1, every film, when nothing matches.
[[nodiscard]] int PublishedRow(const QStringList& labels, int lastSearchRow, int savedHeaderRow, const QString& name);

} // namespace cvxSavedSearches
