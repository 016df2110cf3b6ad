/*
 * Keeps the list of film moves under way in a JSON file, so that a move cut short can be found
 * again at a later start. Read loads the file into mEntries, and Of and Holds answer from that
 * memory alone, so Read has to come first. Add and Remove change the list, then have Write put the
 * whole of it back on disk. An entry is found by its source connection and its film ID together,
 * as two databases can use the same ID.
 */
#include "cvxFilmTransferJournal.h"

#include "CommunTextes.h"
#include "MPref2.h"
#include "cvxFichierDeTravail.h"
#include "lsPrincipal.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Only these seven fields are kept: whatever else a profile holds comes back from fromJson at its
// default. A key changed here must change there too.
QJsonObject toJson(const cvxProfileDatabase& p)
{
    return {{"type", p.type}, {"filename", p.filename}, {"host", p.host},    {"port", p.port},
            {"base", p.base}, {"user", p.user},         {"prefix", p.prefix}};
}

// A missing key gives an empty string, or 0 for the port, and no error.
cvxProfileDatabase fromJson(const QJsonObject& o)
{
    cvxProfileDatabase p;
    p.type = o.value(QLatin1String("type")).toString();
    p.filename = o.value(QLatin1String("filename")).toString();
    p.host = o.value(QLatin1String("host")).toString();
    p.port = o.value(QLatin1String("port")).toInteger();
    p.base = o.value(QLatin1String("base")).toString();
    p.user = o.value(QLatin1String("user")).toString();
    p.prefix = o.value(QLatin1String("prefix")).toString();
    return p;
}

cvxError unreadable(const QString& file, const QString& why)
{
    return {0, lsPrincipal::kDeplacementsInterrompus(),
            Commun::LibelleDynamique(lsPrincipal::kDeplacementsIllisibles(), file), why};
}

} // namespace

// Empty when there is no preferences folder: a path built on an empty one would land in the
// current directory.
QString cvxFilmTransferJournal::ProgramFile()
{
    const QString folder = MPref2::PreferencesGetPreferencesFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("Cinovaxel_Moves.json"));
}

cvxFilmTransferJournal::cvxFilmTransferJournal(QString file)
    : mFile(std::move(file))
{
}

// After a failure the list is empty, so the error must be heeded: an Add made then would write a
// file without the earlier entries.
cvxError cvxFilmTransferJournal::Read()
{
    mEntries.clear();
    if (!Active())
        return {};
    QFile file(mFile);
    if (!file.open(QIODevice::ReadOnly)) {
        // Tested only once opening has failed: no file means no move recorded, while a file that
        // is there but can't be opened is an error.
        if (!file.exists())
            return {};
        return unreadable(mFile, file.errorString());
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (file.error() != QFileDevice::NoError)
        return unreadable(mFile, file.errorString());
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return unreadable(mFile, parse.errorString());
    for (const QJsonValue& value : doc.object().value(QLatin1String("moves")).toArray()) {
        const QJsonObject o = value.toObject();
        Entry e;
        e.source = fromJson(o.value(QLatin1String("source")).toObject());
        e.target = fromJson(o.value(QLatin1String("target")).toObject());
        // A missing or non-numeric ID becomes -1, which the test below refuses: "film": "12", in
        // quotes, fails the whole read.
        e.film = o.value(QLatin1String("film")).toInteger(-1);
        e.title = o.value(QLatin1String("title")).toString();
        e.stamp = o.value(QLatin1String("stamp")).toString();
        e.newFilm = o.value(QLatin1String("newFilm")).toInteger(-1);
        e.newStamp = o.value(QLatin1String("newStamp")).toString();
        // An entry without its IDs can tell nothing: the whole file is in doubt.
        if (e.film < 0 || e.newFilm < 0) {
            mEntries.clear();
            return unreadable(mFile, {});
        }
        mEntries << e;
    }
    return {};
}

// Returns copies, so a caller can Remove entries while walking through them.
QList<cvxFilmTransferJournal::Entry> cvxFilmTransferJournal::Of(const cvxProfileDatabase& source) const
{
    QList<Entry> of;
    for (const Entry& e : mEntries)
        if (e.source.SameConnection(source))
            of << e;
    return of;
}

bool cvxFilmTransferJournal::Holds(const cvxProfileDatabase& source, qint64 film) const
{
    for (const Entry& e : mEntries)
        if (e.film == film && e.source.SameConnection(source))
            return true;
    return false;
}

// When the write fails the entry stays in memory, and goes out with the next write that succeeds.
cvxError cvxFilmTransferJournal::Add(const Entry& entry)
{
    if (!Active())
        return {};
    mEntries << entry;
    return Write();
}

cvxError cvxFilmTransferJournal::Remove(const cvxProfileDatabase& source, qint64 film)
{
    const qsizetype before = mEntries.size();
    mEntries.removeIf([&](const Entry& e) { return e.film == film && e.source.SameConnection(source); });
    // Nothing matched, so the file is left untouched.
    if (!Active() || mEntries.size() == before)
        return {};
    return Write();
}

// With films 7 and 9 recorded, removing 7 rewrites the file with 9 alone, and removing 9 then
// deletes it.
cvxError cvxFilmTransferJournal::Write() const
{
    if (mEntries.isEmpty()) {
        // No entry left: no file, as before the first move.
        QFile file(mFile);
        if (!file.exists() || file.remove())
            return {};
        return {0, lsPrincipal::kDeplacementsInterrompus(), mFile, file.errorString()};
    }
    QJsonArray moves;
    for (const Entry& e : mEntries)
        moves.append(QJsonObject{{"source", toJson(e.source)},
                                 {"target", toJson(e.target)},
                                 {"film", e.film},
                                 {"title", e.title},
                                 {"stamp", e.stamp},
                                 {"newFilm", e.newFilm},
                                 {"newStamp", e.newStamp}});
    return cvxFichierDeTravail::Ecrire(mFile, QJsonDocument(QJsonObject{{"moves", moves}}).toJson());
}
