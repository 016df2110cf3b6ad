#pragma once

#include "cvxImportData.h"
#include "cvxProcessRun.h"
#include "cvxProfileDatabase.h"
#include "cvxThreads.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

class CSVParser;

namespace cvxImport {

// The report of a read, over a run's queue: what the import window gives its run's worker.
class ProcessReport : public Report
{
public:
    explicit ProcessReport(const cvxProcessReporter& reporter)
        : m_reporter(reporter)
    {
    }
    void AddMessage(const QString& text, qint64 icon) override { m_reporter.ProcessAddMessage(text, icon); }
    void SetProgression(qint64 value, qint64 max, const QString& text) override
    {
        m_reporter.ProcessSetProgression(value, max, text);
    }
    [[nodiscard]] bool Cancelled() const override { return m_reporter.ProcessCancelled(); }

private:
    const cvxProcessReporter& m_reporter;
};

// A poster to store. A JPEG file is kept as its bytes: it is stored as it is, neither decoded nor
// encoded again. Any other picture is decoded.
struct Poster
{
    QByteArray jpeg;
    QImage picture;
    // The file it came from, to name it when it can't be stored.
    QString file;
    // Why the file gave no poster, or what it lacks where it is stored all the same (a JPEG cut
    // short), naming it: a line of the run's messages.
    QString failure;
    // The picture's room in the pictures' budget, held until it is encoded.
    cvxThreads::Budget::Hold place;

    [[nodiscard]] bool isNull() const { return jpeg.isEmpty() && picture.isNull(); }
};

// The poster in a file, null when the file is no picture.
[[nodiscard]] Poster ReadPosterFile(const QString& path);

// A folder of poster files named "Cinovaxel_" + the ID on five digits at least + ".JPG" or
// ".PNG". The folder is listed once, so that thousands of lookups stay cheap; the extension is
// matched whatever its case.
class PosterFolder
{
public:
    explicit PosterFolder(const QString& folder);
    // The poster at its full size, the JPEG one first; null for none. std::bad_alloc when the room
    // for it can't be had.
    [[nodiscard]] QImage Read(qint64 id) const;
    // The thumbnail of the poster Read() gives, made without decoding it whole, for the review's
    // window: null for none, and when the room for it can't be had.
    [[nodiscard]] Thumb ReadThumbnail(qint64 id) const;
    // The same thumbnail pending: the poster's header was read, its pixels were not.
    [[nodiscard]] Thumb FindThumbnail(qint64 id) const;
    // The poster Read() gives, as the write-out stores it.
    [[nodiscard]] Poster ReadPoster(qint64 id) const;
    // The line of the run's messages that names the ID's poster file when FindThumbnail() gives
    // none, with why; empty when the folder holds no file for the ID.
    [[nodiscard]] QString LeftOut(qint64 id) const;
    // The IDs whose posters the folder holds under the names Candidates() gives, in order.
    [[nodiscard]] QList<qint64> IDs() const;

private:
    // The files that may hold the poster, in the order they are tried.
    [[nodiscard]] QStringList Candidates(qint64 id) const;

    QString m_folder;
    bool m_exists = false;
    QHash<QString, QString> m_names; // base + lower-case extension -> name on disk
};

// One poster lookup, for a caller that needs a single one.
[[nodiscard]] QImage ReadPosterID(const QString& folder, qint64 id);

// f(i) for every i below n, worked out on a few threads; the results by index. For work on
// files, whose waits then overlap.
template <class T, class F> [[nodiscard]] std::vector<T> ParallelMap(qsizetype n, const F& f)
{
    std::vector<T> results(static_cast<size_t>(std::max<qsizetype>(n, 0)));
    const size_t threads = cvxThreads::count(size_t(std::max<qsizetype>(n, 0)), 1, 4);
    if (n < 16 || threads == 1) {
        for (qsizetype i = 0; i < n; ++i)
            results[static_cast<size_t>(i)] = f(i);
        return results;
    }
    std::atomic<qsizetype> next{0};
    cvxThreads::run(threads, [&](size_t) {
        for (qsizetype i; (i = next++) < n;)
            results[static_cast<size_t>(i)] = f(i);
    });
    return results;
}

// The side files of the media files of one folder, found by base name whatever the case of their
// extension.
class SideFiles
{
public:
    explicit SideFiles(const QStringList& names);
    // The file name for base + "." + extension (given in upper case), empty for none.
    [[nodiscard]] QString Find(const QString& base, const QString& extension) const;

private:
    QHash<QString, QString> m_names;
};

// Settings of the profile in use that the readers need, read once at the window's edge.
struct ProfileSettings
{
    QString decimalSeparator = QStringLiteral(",");
    // The default profile's database, for the disk scan's duplicate check and the write-out.
    cvxProfileDatabase database;
    // What the write-out gives a film that lacks them, and the folder for its temporary files.
    QString zone;
    QString note = QStringLiteral("10");
    QString tempFolder;

    // The default profile's settings as stored now.
    [[nodiscard]] static ProfileSettings FromPreferences();
};

// The readers of the import sources. Each reads into the import data, reports through the
// window's report, and sets PreProcessError when it stops on an error or on a cancel.
class Reader
{
public:
    Reader(Data& data, Report& report, ProfileSettings settings = {});
    ~Reader();

    // The worker's work for a step.
    void ThreadAction(ImportSteps step);

    // The newLine handlers of the four parsers.
    void CSVParserFilms_newLine(CSVParser& parser, const QList<QByteArray>& fields);
    void CSVParserBorrowings_newLine(CSVParser& parser, const QList<QByteArray>& fields);
    void CSVParserListeTitres_newLine(CSVParser& parser, const QList<QByteArray>& fields);
    void CSVParserAMC_newLine(CSVParser& parser, qint64 line, const QList<QByteArray>& fields);

    void XMLImport();

private:
    // The read of a source.
    void read(ImportSteps step);
    // encoding: the one the reader decodes the fields in when the file is not UTF-8.
    void parse(CSVParser& parser, const QString& path, const QString& encoding);
    void cancelCheck(CSVParser& parser);
    [[nodiscard]] Thumb posterByID(const QString& id);

    Data& m_data;
    Report& m_report;
    ProfileSettings m_settings;
    std::unique_ptr<PosterFolder> m_posters;
};

} // namespace cvxImport
