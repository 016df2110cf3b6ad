/*
 * Reads TMDb's JSON answers into candidate rows, or into a film record with its poster lists.
 * Values are taken through small helpers that throw JsonError on a missing key or a wrong kind;
 * ReadList and ReadDetail catch it and turn it into the reading's failure. What was stored before
 * the throw stays in the reading, so the order of the steps decides what a partial result holds.
 * ReadDetail clears the record first, since many columns are built by appending, and reads the
 * pictures last.
 */
#include "cvxTmdbParser.h"

#include "ScriptRecherche.h"
#include "cvxUrlJoin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace cvxTmdbParser {

namespace {

struct JsonError
{
    QString message;
};

// Broken JSON and valid JSON whose root is not an object, such as an array, both end as a
// JsonError, so callers can go straight to the keys.
QJsonObject parseObject(const QByteArray& answer)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError) {
        throw JsonError{QStringLiteral("JSON error at offset %1: %2").arg(error.offset).arg(error.errorString())};
    }
    if (!doc.isObject()) {
        throw JsonError{QStringLiteral("the answer is not a JSON object")};
    }
    return doc.object();
}

QJsonValue need(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd()) {
        throw JsonError{QStringLiteral("missing key \"%1\"").arg(key)};
    }
    return it.value();
}

QString asText(const QJsonValue& value, const QString& key)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers are written without fraction or exponent, so an id of 603.0 gives "603".
        // The bound lies just under 2^53 (about 9.007e15), up to which a double holds each integer
        // exactly, and it keeps the cast within qint64.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15) {
            return QString::number(static_cast<qint64>(d));
        }
        // 17 significant digits are enough to get the same double back from the text; 7.5 still
        // gives "7.5".
        return QString::number(d, 'g', 17);
    }
    // A key that is present but null counts as empty text and not as a failure, so a film with a
    // null runtime is still read.
    case QJsonValue::Null:
        return {};
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        throw JsonError{QStringLiteral("\"%1\" holds an object or an array, not a value").arg(key)};
    }
}

QString text(const QJsonObject& object, const QString& key)
{
    return asText(need(object, key), key);
}

// The default replaces an absent key only: null gives empty text, and an object or array still
// throws.
QString textOr(const QJsonObject& object, const QString& key, const QString& defaultValue)
{
    return object.contains(key) ? text(object, key) : defaultValue;
}

// Throws for an absent key as well as for a wrong kind, so callers test contains() first where the
// block is optional.
QJsonArray array(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = need(object, key);
    if (!value.isArray()) {
        throw JsonError{QStringLiteral("\"%1\" is not an array").arg(key)};
    }
    return value.toArray();
}

QJsonObject object(const QJsonObject& parent, const QString& key)
{
    const QJsonValue value = need(parent, key);
    if (!value.isObject()) {
        throw JsonError{QStringLiteral("\"%1\" is not an object").arg(key)};
    }
    return value.toObject();
}

// The index has to lie within the array; callers loop up to its size. The key serves the message
// only, as in: element 2 of "cast" is not an object.
QJsonObject element(const QJsonArray& items, qsizetype index, const QString& key)
{
    const QJsonValue value = items.at(index);
    if (!value.isObject()) {
        throw JsonError{QStringLiteral("element %1 of \"%2\" is not an object").arg(index).arg(key)};
    }
    return value.toObject();
}

// Adds to what the column already holds, so the record has to be cleared before the first call or
// old text would stay in front.
void append(cvxDBRecord& record, const QString& column, const QString& value)
{
    record.SetValue(column, QString(record.GetValue(column).toString() + value));
}

// Names and roles may not hold commas: ", " and then "," become blanks.
void dropCommas(cvxDBRecord& record, const QString& column)
{
    QString value = record.GetValue(column).toString();
    // The pair goes first so that "Smith, Jr." becomes "Smith Jr."; replacing the lone comma first
    // would leave two blanks.
    value.replace(QStringLiteral(", "), QStringLiteral(" ")).replace(QLatin1Char(','), QLatin1Char(' '));
    record.SetValue(column, value);
}

// Fills two lists that must stay in step, the address and the label of a picture sharing one
// index, and sorts the same addresses into posters and backdrops for the Commentaires column.
void readPictures(const QJsonObject& root, const DetailOptions& options, cvxDetailReading& reading)
{
    // The path brings its own leading slash: "/abc.jpg" gives "/t/p/original/abc.jpg" under the
    // picture base.
    const auto original = [&options](const QString& path) {
        return cvxUrlJoin::Joined(options.pictureBase, QStringLiteral("/t/p/original") + path)
            .toString(QUrl::FullyEncoded);
    };
    const QString mainPoster = textOr(root, QStringLiteral("poster_path"), QString());
    QStringList posters;
    QStringList backdrops;
    // An answer without pictures holds "images": {} or no block at all: no posters, no failure.
    if (root.contains(QStringLiteral("images"))) {
        const QJsonObject images = object(root, QStringLiteral("images"));
        struct Kind
        {
            QString key;
            QString label;
            QStringList* addresses;
        };
        const Kind kinds[] = {{QStringLiteral("posters"), QStringLiteral(" - poster - "), &posters},
                              {QStringLiteral("backdrops"), QStringLiteral(" - backdrop - "), &backdrops}};
        for (const Kind& kind : kinds) {
            if (!images.contains(kind.key))
                continue;
            const QJsonArray items = array(images, kind.key);
            for (qsizetype i = 0; i < items.size(); ++i) {
                // The path, width and height are all required. If one is missing, the reading ends
                // here with the earlier pictures still listed, but with no picture request and no
                // Commentaires text.
                const QJsonObject picture = element(items, i, kind.key);
                const QString path = text(picture, QStringLiteral("file_path"));
                const QString width = text(picture, QStringLiteral("width"));
                const QString height = text(picture, QStringLiteral("height"));
                const QString address = original(path);
                *kind.addresses << address;
                reading.listeURLAffiches << address;
                // A poster "/abc.jpg" of 2000 by 3000 is labelled "abc - poster - 2000x3000".
                reading.listeTypesAffiches << PictureName(path) + kind.label + width + QLatin1Char('x') + height;
            }
        }
    }
    // The main poster is used only when neither kind gave a picture; a single backdrop is enough
    // to leave it out. Its label has no size because poster_path gives none.
    if (!mainPoster.isEmpty() && reading.listeURLAffiches.isEmpty()) {
        const QString address = original(mainPoster);
        posters << address;
        reading.listeURLAffiches << address;
        reading.listeTypesAffiches << PictureName(mainPoster) + QStringLiteral(" - poster");
    }
    // Only the first picture is fetched at once, matching the poster index 0 that the session is
    // set to after a TMDb reading.
    if (!reading.listeURLAffiches.isEmpty()) {
        reading.pictureRequests << reading.listeURLAffiches.first();
    }
    // Read back later by the media-center export: keep these bytes as they are.
    const QString cr(QLatin1Char('\r'));
    // Each address ends with a carriage return, and so does the opening tag, but the closing tag
    // does not. An empty list writes no tags, and with both lists empty the column is set to empty
    // text.
    QString comments;
    if (!posters.isEmpty()) {
        comments += cr + QStringLiteral("[XBMC-POSTERS]") + cr;
        for (const QString& address : posters) {
            comments += address + cr;
        }
        comments += QStringLiteral("[/XBMC-POSTERS]");
    }
    if (!backdrops.isEmpty()) {
        comments += cr + QStringLiteral("[XBMC-FANARTS]") + cr;
        for (const QString& address : backdrops) {
            comments += address + cr;
        }
        comments += QStringLiteral("[/XBMC-FANARTS]");
    }
    reading.record.SetValue(QStringLiteral("Commentaires"), comments);
}

} // namespace

QString PictureName(const QString& path)
{
    // Cuts at the first dot, then drops the first character whatever it is: "/a.b.jpg" gives "a",
    // and a path without its slash would lose a letter.
    return path.section(QLatin1Char('.'), 0, 0).mid(1);
}

cvxListReading ReadList(const QByteArray& answer)
{
    cvxListReading reading;
    try {
        const QJsonObject root = parseObject(answer);
        const QJsonArray results = array(root, QStringLiteral("results"));
        for (qsizetype i = 0; i < results.size(); ++i) {
            const QJsonObject result = element(results, i, QStringLiteral("results"));
            // "1999-03-31" gives "1999", shown as "Title (1999)". A missing, null or empty date
            // leaves the bare title.
            const QString year = textOr(result, QStringLiteral("release_date"), QString()).left(4);
            QString title = text(result, QStringLiteral("title"));
            if (!year.isEmpty()) {
                title += QStringLiteral(" (") + year + QLatin1Char(')');
            }
            // A row is added only once its id and title are read, so a fault in the third result
            // keeps the first two rows.
            reading.rows.append({text(result, QStringLiteral("id")), title});
        }
    } catch (const JsonError& e) {
        reading.failure = cvxReadFailure{0, false, e.message};
    }
    return reading;
}

cvxListReading ReadListFile(const QString& path)
{
    return cvxLookupReading::ReadListFile(path, [](const QByteArray& answer) { return ReadList(answer); });
}

cvxDetailReading ReadDetail(const QByteArray& answer, const DetailOptions& options)
{
    cvxDetailReading reading;
    cvxDBRecord& r = reading.record;
    r.Clear();
    const QString cr(QLatin1Char('\r'));
    try {
        const QJsonObject root = parseObject(answer);
        // These five keys are required, release_date included, although the list reader does
        // without it. A null value passes as empty text; an absent key ends the reading and leaves
        // the later columns blank.
        r.SetValue(QStringLiteral("TitreVF"), text(root, QStringLiteral("title")));
        r.SetValue(QStringLiteral("TitreVO"), text(root, QStringLiteral("original_title")));
        r.SetValue(QStringLiteral("Synopsis"), text(root, QStringLiteral("overview")));
        r.SetValue(QStringLiteral("Duree"), text(root, QStringLiteral("runtime")));
        r.SetValue(QStringLiteral("Annee"), text(root, QStringLiteral("release_date")).left(4));

        // Overwrites the column on each call, which is how the last trailer wins. A key "abc"
        // gives the query "v=abc&hd=1".
        const auto trailer = [&](const QString& key) {
            r.SetValue(QStringLiteral("BAChemin"),
                       cvxUrlJoin::Joined(options.videoBase, QStringLiteral("/watch"),
                                          QStringLiteral("v=") + key + QStringLiteral("&hd=1"))
                           .toString(QUrl::FullyEncoded));
        };
        // The service answers "videos" today, "trailers" in its older form: the last trailer counts.
        if (root.contains(QStringLiteral("videos"))) {
            const QJsonArray results = array(object(root, QStringLiteral("videos")), QStringLiteral("results"));
            for (qsizetype i = 0; i < results.size(); ++i) {
                const QJsonObject video = element(results, i, QStringLiteral("results"));
                // The site and type are needed in each entry, but the key is read only for a
                // match, so other videos may lack it.
                if (text(video, QStringLiteral("site")).compare(QLatin1String("YouTube"), Qt::CaseInsensitive) == 0 &&
                    text(video, QStringLiteral("type")).compare(QLatin1String("Trailer"), Qt::CaseInsensitive) == 0)
                    trailer(text(video, QStringLiteral("key")));
            }
        } else if (root.contains(QStringLiteral("trailers"))) {
            // The older form groups trailers by site, so no filter is applied and "source" holds
            // the video key.
            const QJsonArray youtube = array(object(root, QStringLiteral("trailers")), QStringLiteral("youtube"));
            for (qsizetype i = 0; i < youtube.size(); ++i)
                trailer(text(element(youtube, i, QStringLiteral("youtube")), QStringLiteral("source")));
        }
        struct Joined
        {
            QString key;
            QString column;
        };
        for (const Joined& j : {Joined{QStringLiteral("genres"), QStringLiteral("Genre")},
                                Joined{QStringLiteral("production_countries"), QStringLiteral("Pays")}}) {
            if (!root.contains(j.key)) {
                continue;
            }
            const QJsonArray items = array(root, j.key);
            for (qsizetype i = 0; i < items.size(); ++i) {
                // The separator goes before each item but the first: two genres give "Drama /
                // Comedy".
                if (i > 0) {
                    append(r, j.column, QStringLiteral(" / "));
                }
                append(r, j.column, text(element(items, i, j.key), QStringLiteral("name")));
            }
        }
        if (root.contains(QStringLiteral("spoken_languages"))) {
            const QJsonArray items = array(root, QStringLiteral("spoken_languages"));
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (i > 0) {
                    append(r, QStringLiteral("Langues"), QStringLiteral(", "));
                }
                const QString code =
                    text(element(items, i, QStringLiteral("spoken_languages")), QStringLiteral("iso_639_1"));
                append(r, QStringLiteral("Langues"), ScriptRecherche::GetCountryLabel(code, options.langueInterface));
            }
        }
        // "credits" today, "casts" in the older form of the answer; both hold "cast" and "crew".
        const QString creditsKey =
            root.contains(QStringLiteral("credits")) ? QStringLiteral("credits") : QStringLiteral("casts");
        // With neither form present creditsKey is "casts" and the block is skipped. Once the block
        // exists, both its "cast" and "crew" arrays are required.
        if (root.contains(creditsKey)) {
            const QJsonObject casts = object(root, creditsKey);
            const QJsonArray cast = array(casts, QStringLiteral("cast"));
            for (qsizetype i = 0; i < cast.size(); ++i) {
                const QJsonObject actor = element(cast, i, QStringLiteral("cast"));
                // The test is on the text so far and not on the index, so an empty first name does
                // not leave a carriage return at the start.
                if (!r.GetValue(QStringLiteral("Acteurs")).toString().isEmpty()) {
                    append(r, QStringLiteral("Acteurs"), cr);
                }
                QString role;
                // The character key is read only when roles are wanted, so its absence is no
                // failure otherwise.
                if (options.roles) {
                    role = text(actor, QStringLiteral("character"));
                }
                if (!role.isEmpty()) {
                    // Brackets enclose the role in the column, so those inside it are replaced:
                    // "Neo (voice)" is stored as "Name (Neo -voice-)".
                    role.replace(QLatin1Char('('), QLatin1Char('-'))
                        .replace(QLatin1Char(')'), QLatin1Char('-'))
                        .replace(QLatin1Char(','), QLatin1Char(' '));
                    append(r, QStringLiteral("Acteurs"),
                           text(actor, QStringLiteral("name")) + QStringLiteral(" (") + role + QLatin1Char(')'));
                } else {
                    append(r, QStringLiteral("Acteurs"), text(actor, QStringLiteral("name")));
                }
            }
            // Done once on the whole column; the carriage returns between actors are not touched.
            dropCommas(r, QStringLiteral("Acteurs"));
            const QJsonArray crew = array(casts, QStringLiteral("crew"));
            for (qsizetype i = 0; i < crew.size(); ++i) {
                const QJsonObject member = element(crew, i, QStringLiteral("crew"));
                if (text(member, QStringLiteral("job")).compare(QStringLiteral("Director"), Qt::CaseInsensitive) != 0) {
                    continue;
                }
                if (!r.GetValue(QStringLiteral("Realisateurs")).toString().isEmpty()) {
                    append(r, QStringLiteral("Realisateurs"), cr);
                }
                append(r, QStringLiteral("Realisateurs"), text(member, QStringLiteral("name")));
            }
            dropCommas(r, QStringLiteral("Realisateurs"));
        }
        // Pictures come last, so a fault in them leaves the text columns already filled.
        readPictures(root, options, reading);
    } catch (const JsonError& e) {
        reading.failure = cvxReadFailure{0, false, e.message};
    }
    return reading;
}

cvxDetailReading ReadDetailFile(const QString& path, const DetailOptions& options)
{
    return cvxLookupReading::ReadDetailFile(path,
                                            [&](const QByteArray& answer) { return ReadDetail(answer, options); });
}

} // namespace cvxTmdbParser
