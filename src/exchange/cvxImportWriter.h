#pragma once

#include "cvxImportData.h"
#include "cvxImportReader.h"

class cvxDBRecord;

namespace cvxImport {

// What a write-out stored: films, and the loans and posters that went in with them.
struct WriteCounts
{
    qint64 films = 0;
    qint64 loans = 0;
    qint64 posters = 0;
};

// The last step of an import: every ticked film of the review becomes a new film of the profile's
// database, with its full-size poster and its loans under its new ID. It runs on the worker with a
// connection of its own and only reads the import data.
class Writer
{
public:
    Writer(const Data& data, Report& report, ProfileSettings settings);

    void ImportDatabase();
    [[nodiscard]] const WriteCounts& Counts() const { return m_counts; }
    // The ticked films (their numbers in the review) that the write-out did not import; a film it
    // kept apart is not among them: taken again, it could be there twice.
    [[nodiscard]] const QList<qint64>& NotImported() const { return m_notImported; }

    // Films that share one commit. Each film is still all or nothing through its own savepoint,
    // and what a crash keeps is always the first ticked films, whole. A commit waits for the
    // disk: 500 films a commit spent half the write-out waiting.
    qint64 filmsPerCommit = 5000;

private:
    // The record's fields from the entry, with the defaults and bounds of the write-out.
    void FillRecord(cvxDBRecord& record, const Film& film) const;
    [[nodiscard]] Poster FullPoster(const Film& film) const;
    void PostEnd();

    const Data& m_data;
    Report& m_report;
    ProfileSettings m_settings;
    WriteCounts m_counts;
    QList<qint64> m_notImported;
    std::unique_ptr<PosterFolder> m_posters;
};

} // namespace cvxImport
