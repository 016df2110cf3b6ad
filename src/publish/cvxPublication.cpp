/*
 * Works out what has to be sent to bring a published site in line with the local films, and builds
 * the data for each film. The site's answer is parsed into key and stamp pairs, which are compared
 * with the local stamps to give a queue of ADD, UPDATE and DELETE; prepareData then fills the
 * request for one film, and toJson turns it into text. The comparison also rewrites the caller's
 * remote list, which afterwards holds only the films to delete.
 */
#include "cvxPublication.h"

#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxFilmListRow.h"
#include "cvxPosterCodec.h"
#include "lsPublication.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <new>

// A key inserted again keeps its first position and takes the new value. The pairs sit in a list
// because QJsonObject would sort them by key, and toJson writes them in insertion order.
void cvxPublishRequest::insert(const QString& key, const QJsonValue& value)
{
    for (auto& entry : m_values) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_values.append({key, value});
}

bool cvxPublishRequest::contains(const QString& key) const
{
    return std::any_of(m_values.begin(), m_values.end(), [&key](const auto& e) { return e.first == key; });
}

// An absent key gives Undefined, which differs from a stored JSON null.
QJsonValue cvxPublishRequest::value(const QString& key) const
{
    for (const auto& entry : m_values) {
        if (entry.first == key)
            return entry.second;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QStringList cvxPublishRequest::keys() const
{
    QStringList keys;
    for (const auto& entry : m_values)
        keys.append(entry.first);
    return keys;
}

QByteArray cvxPublishRequest::toJson() const
{
    // QJsonDocument takes only an array or an object, so the value is wrapped in an array and the
    // two brackets cut off: a"b becomes ["a\"b"], then "a\"b". This needs the Compact form, which
    // adds no spaces or line break around the brackets.
    auto encoded = [](const QJsonValue& value) {
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    QByteArray json = "{";
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (i > 0)
            json += ',';
        json += encoded(m_values.at(i).first) + ':' + encoded(m_values.at(i).second);
    }
    return json + '}';
}

namespace cvxPublication {

// An answer that isn't a JSON object gives nullopt; an object with no film gives an empty list,
// even if it carries a status and a msg, so a caller interested in those reads them itself.
// QJsonObject yields its keys sorted as text, "10" before "9".
std::optional<cvxRemoteFilms> ParseMovieList(const QByteArray& answer)
{
    const QJsonDocument doc = QJsonDocument::fromJson(answer);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    cvxRemoteFilms films;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == u"status" || it.key() == u"msg")
            continue;
        // A stamp that isn't a JSON string becomes an empty text, so it differs from any stamp
        // that isn't empty and the film is sent again.
        films.append({it.key(), it.value().toString()});
    }
    return films;
}

// With local films 1, 2, 3 stamped X, A, B and a remote list of 2:A, 3:C, 9:D, the queue is ADD 1,
// UPDATE 3, DELETE 9; film 2 counts as up to date, or as an UPDATE when forced. On return remote
// holds only 9:D.
cvxPublishComparison Compare(const QList<qint64>& localIDs,
                             const std::function<std::optional<QString>(qint64)>& stampOf, cvxRemoteFilms& remote,
                             bool forced)
{
    cvxPublishComparison result;
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < remote.size(); ++i)
        index.insert(remote.at(i).first, i);
    QList<bool> found(remote.size(), false);
    QSet<qint64> seen;
    for (const qint64 id : localIDs) {
        // An id given twice is queued and counted once.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // Keys match as text, in plain decimal form: a remote "007" isn't film 7 and would be
        // deleted while 7 is added.
        const QString key = QString::number(id);
        const auto at = index.constFind(key);
        if (at == index.constEnd()) {
            result.queue.append({key, QStringLiteral("ADD")});
            ++result.add;
            continue;
        }
        // Marked before the stamp is read: a film whose stamp can't be read still exists locally
        // and must not end up among the deletions.
        found[*at] = true;
        const auto stamp = stampOf(id);
        if (!stamp) {
            result.unreadable.append(id);
            continue;
        }
        if (*stamp == remote.at(*at).second && !forced) {
            ++result.upToDate;
        } else {
            result.queue.append({key, QStringLiteral("UPDATE")});
            ++result.update;
        }
    }
    // Whatever no local id claimed is gone from the local list, so its deletion is queued, after
    // the additions and updates.
    cvxRemoteFilms left;
    for (qsizetype i = 0; i < remote.size(); ++i) {
        if (found.at(i))
            continue;
        left.append(remote.at(i));
        result.queue.append({remote.at(i).first, QStringLiteral("DELETE")});
        ++result.remove;
    }
    remote = left;
    return result;
}

cvxPublishComparison CompareDB(cvxDatabase& db, const cvxDBSearch* search, cvxRemoteFilms& remote, bool forced)
{
    // One query for the search's films and their stamps, as stored: a whole collection compares
    // in the time of one read.
    QList<cvxFilmListRow> rows;
    // The stamps are compared as stored, in no profile's forms.
    db.SelectAndFillList(rows, {QStringLiteral("DateHeureMAJ")}, search, cvxListSettings{});
    // A short read must stop here: each film missing from the rows would look deleted and be
    // queued for removal from the site. The remote list is left untouched in this case.
    if (db.errorCode() != 0 || rows.size() != db.IDList().size()) {
        cvxPublishComparison failed;
        failed.searchFailed = true;
        return failed;
    }
    QList<qint64> ids;
    QHash<qint64, QString> stamps;
    ids.reserve(rows.size());
    stamps.reserve(rows.size());
    for (const cvxFilmListRow& row : rows) {
        ids.append(row.id);
        // Cell 0 is DateHeureMAJ, the one column asked for.
        stamps.insert(row.id, row.cells.value(0));
    }
    return Compare(
        ids,
        [&stamps](qint64 id) -> std::optional<QString> {
            const auto it = stamps.constFind(id);
            if (it == stamps.constEnd())
                return std::nullopt;
            return *it;
        },
        remote, forced);
}

// The order here is the order of the fields in the request. The poster isn't listed, as it needs
// scaling and encoding first.
const QStringList& PublishedColumns()
{
    static const QStringList columns = {
        QStringLiteral("DateHeureMAJ"), QStringLiteral("TitreVF"),      QStringLiteral("TitreVO"),
        QStringLiteral("Genre"),        QStringLiteral("Synopsis"),     QStringLiteral("Acteurs"),
        QStringLiteral("Realisateurs"), QStringLiteral("Commentaires"), QStringLiteral("Bonus"),
        QStringLiteral("Annee"),        QStringLiteral("Duree"),        QStringLiteral("Pays"),
        QStringLiteral("Note"),         QStringLiteral("Langues"),      QStringLiteral("SousTitres"),
        QStringLiteral("Audio"),        QStringLiteral("Support"),      QStringLiteral("NombreSupport"),
        QStringLiteral("Edition"),      QStringLiteral("Zone"),         QStringLiteral("EntreeType"),
        QStringLiteral("EntreeSource"), QStringLiteral("EntreeDate"),   QStringLiteral("EntreePrix"),
        QStringLiteral("Sortie"),       QStringLiteral("SortieType"),   QStringLiteral("SortieDestinataire"),
        QStringLiteral("SortieDate"),   QStringLiteral("SortiePrix"),   QStringLiteral("PretEnCours"),
        QStringLiteral("FilmVu"),       QStringLiteral("Reference"),    QStringLiteral("BAChemin"),
        QStringLiteral("BAType"),       QStringLiteral("MediaChemin"),  QStringLiteral("MediaType")};
    return columns;
}

// Fills the request without clearing it, so entries the caller put in stay. An error is returned
// before anything is inserted, while a lack of memory for the poster leaves as std::bad_alloc.
cvxError prepareData(cvxDatabase& db, const QString& filmID, cvxPublishRequest& request, bool bDelete,
                     const PrepareOptions& options)
{
    bool ok = false;
    const qint64 id = filmID.toLongLong(&ok);
    // The poster decoded at the size it is sent at.
    const auto posterSize = [largest = options.tailleAffiches](QSize own) {
        // Only shrinks, and keeps the proportions: with a limit of 500, a poster of 1000 x 1500 is
        // read at 500 x 750. A limit of 0 or less keeps the poster's own size.
        return largest > 0 && own.width() > largest ? QSize(int(largest), int(own.height() * largest / own.width()))
                                                    : own;
    };
    const cvxDBRecord& record =
        bDelete ? db.ReadID(ok ? id : -1, false) : db.ReadIDPosterSized(ok ? id : -1, posterSize);
    // The ID test catches a read that reports no error but didn't bring the film asked for. Text
    // that isn't a number is read as -1 and refused here through ok.
    if (!ok || db.errorCode() != 0 || record.ID != id)
        return {db.errorCode(),
                {},
                lsPublication::kErreurSQLPublication()
                    .replace(QStringLiteral("%1"), db.errorCode() != 0 ? db.errorMessage() : filmID)
                    .replace(QStringLiteral("%2"), QString::number(db.errorCode())),
                {}};
    const QString title =
        record.GetDisplayValue(QStringLiteral("TitreVF"), options.articlesALaFin, options.articlesMode).toString();
    // A deletion sends the title alone.
    if (bDelete) {
        request.insert(QStringLiteral("TitreVF"), title);
        return {};
    }
    for (const QString& column : PublishedColumns()) {
        if (column == u"TitreVF") {
            request.insert(column, title);
            continue;
        }
        const QVariant value = record.GetValue(column);
        // Numbers stay JSON numbers and the rest goes as text, a bool as "true" or "false". A
        // column without a value gives an empty string, so its key is still sent.
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            request.insert(column, value.toLongLong());
            break;
        case QMetaType::Double:
            request.insert(column, value.toDouble());
            break;
        default:
            request.insert(column, value.toString());
        }
    }
    QImage poster = record.GetValue(QStringLiteral("Affiche")).value<QImage>();
    // The read shows a poster without room to decode as none: decoded again, a shortage throws.
    if (poster.isNull() && record.asRead && !record.asRead->poster.isEmpty()) {
        QBuffer stored;
        stored.setData(record.asRead->poster);
        if (stored.open(QIODevice::ReadOnly))
            poster = cvxPosterCodec::DecodeWithinBudget(stored, posterSize);
    }
    if (!poster.isNull()) {
        QImage scaled = poster;
        // Scaled and encoded by the poster codec: on this thread, with no lookup under QtGui's lock.
        if (options.tailleAffiches > 0 && poster.width() > options.tailleAffiches) {
            // Truncated to whole pixels: a very wide picture, 2000 x 1 for a limit of 500, comes
            // to height 0 and is left out instead of raising an error.
            const int height = int(poster.height() * options.tailleAffiches / poster.width());
            scaled = cvxPosterCodec::Scaled(poster, QSize(int(options.tailleAffiches), height));
            // A scaling with pixels to it lacked only room.
            if (scaled.isNull() && height >= 1)
                throw std::bad_alloc();
        }
        // A picture that can't be encoded goes without; a shortage throws.
        cvxPosterCodec::JpegEncoder encoder;
        QString failure;
        // JSON can't carry raw bytes, hence the base64, which is plain ASCII and passes through
        // fromLatin1 unchanged. Without a picture the key is absent, not empty.
        if (const QByteArray jpeg = scaled.isNull() ? QByteArray() : encoder.Encode(scaled, failure); !jpeg.isEmpty())
            request.insert(QStringLiteral("Affiche"), QString::fromLatin1(jpeg.toBase64()));
    }
    if (options.forceChmod)
        request.insert(QStringLiteral("forceCHMOD"), QStringLiteral("OUI"));
    return {};
}

} // namespace cvxPublication
