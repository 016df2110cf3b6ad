#pragma once

#include "cvxError.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class cvxDatabase;
class cvxDBSearch;

// A request to the site's API: named values in the order they were added.
class cvxPublishRequest
{
public:
    void insert(const QString& key, const QJsonValue& value);
    [[nodiscard]] bool contains(const QString& key) const;
    [[nodiscard]] QJsonValue value(const QString& key) const;
    [[nodiscard]] qsizetype size() const { return m_values.size(); }
    [[nodiscard]] QStringList keys() const;
    // One JSON object, members in the order of insertion.
    [[nodiscard]] QByteArray toJson() const;

private:
    QList<QPair<QString, QJsonValue>> m_values;
};

// What the comparison of the local films with the site's list leaves to publish.
struct cvxPublishComparison
{
    struct Entry
    {
        QString id;
        QString action; // "ADD", "UPDATE" or "DELETE"
        bool operator==(const Entry&) const = default;
    };
    bool searchFailed = false;
    QList<Entry> queue;
    qint64 add = 0;
    qint64 update = 0;
    qint64 remove = 0;
    qint64 upToDate = 0;
    // Films the site also holds that could not be read: left alone.
    QList<qint64> unreadable;
};

// The site's list of films: ID text to change stamp, in the order of the answer.
using cvxRemoteFilms = QList<QPair<QString, QString>>;

namespace cvxPublication {

// The members of a get_movie_list answer other than "status" and "msg"; nothing when the answer
// is not a JSON object.
[[nodiscard]] std::optional<cvxRemoteFilms> ParseMovieList(const QByteArray& answer);

// The queue for the local films of a search against the site's list. stampOf gives a film's
// DateHeureMAJ, nothing when it can't be read. Keys of found films are removed from remote.
[[nodiscard]] cvxPublishComparison Compare(const QList<qint64>& localIDs,
                                           const std::function<std::optional<QString>(qint64)>& stampOf,
                                           cvxRemoteFilms& remote, bool forced);

// The same on a database: the search (every film when none) runs on db. A failed search queues
// nothing, so that a broken database never empties the site.
[[nodiscard]] cvxPublishComparison CompareDB(cvxDatabase& db, const cvxDBSearch* search, cvxRemoteFilms& remote,
                                             bool forced);

// The film's data for a publish request.
struct PrepareOptions
{
    bool articlesALaFin = false;
    qint64 articlesMode = 0;
    qint64 tailleAffiches = 0;
    bool forceChmod = false;
};

// Adds a film's data to a publish request: every published column, its poster and the chmod flag
// for an addition or update, its title alone for a removal. Nothing is added, and the answer holds
// the database's code and words, when the film can't be read. std::bad_alloc when its poster finds
// no room (decoded, scaled or encoded) or the memory reserve's mark is set at its encoding: the
// caller holds the reserve and catches it.
[[nodiscard]] cvxError prepareData(cvxDatabase& db, const QString& filmID, cvxPublishRequest& request, bool bDelete,
                                   const PrepareOptions& options);

// The published columns of a film, in the order of the request.
[[nodiscard]] const QStringList& PublishedColumns();

} // namespace cvxPublication
