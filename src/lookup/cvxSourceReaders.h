#pragma once

#include "cvxLookupReading.h"
#include "cvxLookupSession.h"

#include <optional>

// The built-in sources' readers applied to a lookup session: the candidate rows, the internet
// record, the poster choice and the review rows to uncheck. What the window shows is told back:
// the counts, the failure, the pictures to ask for and whether the review is filled.
namespace cvxSourceReaders {

enum class Source
{
    DVDfr,
    TMDb,
    MovieCovers
};

struct ListOutcome
{
    qsizetype titres = 0;   // rows in the candidate list after the reading
    qint64 lignesLues = -1; // MovieCovers: lines of the data file read; -1 for the others
    std::optional<cvxReadFailure> failure;
};

struct DetailOutcome
{
    std::optional<cvxReadFailure> failure;
    QString erreursService;     // DVDfr: "code : message" lines the service sent
    QStringList images;         // GET through the picture socket, in this order
    qsizetype affiches = 0;     // TMDb: pictures offered in the poster menu (0: menu hidden)
    QStringList decoches;       // review rows whose check box is cleared
    bool remplirDetail = false; // the review is filled from tempRecord
    bool finAnalyse = false;    // the status shows the end of the analysis
};

struct DetailSettings
{
    bool roles = false;
    QString langueInterface;
    QString urlImagesTMDb;  // TMDb picture server: scheme and host
    QString urlVideo;       // trailer site: scheme and host
    QString urlMovieCovers; // MovieCovers site, ending with "/"
};

// List readers: rows appended to the session's candidates (MovieCovers empties them first).
[[nodiscard]] ListOutcome AnalyseDVDfrList(cvxLookupSession& session, const QByteArray& answer);
[[nodiscard]] ListOutcome AnalyseTMdbList(cvxLookupSession& session, const QByteArray& answer);
[[nodiscard]] ListOutcome AnalyseMovieCoversList(cvxLookupSession& session, const QString& file,
                                                 const QString& motsCles);

// Detail readers: tempRecord replaced by what was read, failures included.
[[nodiscard]] DetailOutcome AnalyseDVDfrDetail(cvxLookupSession& session, const QByteArray& answer);
[[nodiscard]] DetailOutcome AnalyseTMdbDetail(cvxLookupSession& session, const QByteArray& answer,
                                              const DetailSettings& settings);
// selectedCandidate: the text of the candidate chosen in the list; none when no row is selected.
[[nodiscard]] DetailOutcome AnalyseMovieCoversDetail(cvxLookupSession& session, const QByteArray& answer,
                                                     const std::optional<QString>& selectedCandidate,
                                                     const DetailSettings& settings);

} // namespace cvxSourceReaders
