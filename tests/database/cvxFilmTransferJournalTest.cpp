#include "cvxFilmTransferJournal.h"

#include "cvxChildProcess.h"
#include "cvxTestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {

constexpr int kMoves = 120;

cvxProfileDatabase sqliteFile(const QString& name)
{
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    p.filename = cvxTest::tempPath(name);
    return p;
}

} // namespace

// A copy of the program moving films between the same two profiles as another: each film's entry is
// added before its commit and dropped after, the film's ID told apart by the copy's first ID.
CVX_TEST_CHILD(MovesBesideAnotherCopyChild)
{
    const qint64 first = qEnvironmentVariableIntValue("CVX_FIRST_FILM");
    cvxFilmTransferJournal record(qEnvironmentVariable("CVX_RECORD"));
    cvxFilmTransferJournal::Entry entry;
    entry.source = sqliteFile(QStringLiteral("source.db"));
    entry.target = sqliteFile(QStringLiteral("target.db"));
    for (qint64 film = first; film < first + kMoves; ++film) {
        entry.film = film;
        entry.newFilm = film + 10000;
        entry.title = QStringLiteral("Film %1").arg(film);
        ASSERT_FALSE(record.Add(entry));
        // Every other move is cut before its entry goes, as a kill leaves it.
        if (film % 2 == 0) {
            ASSERT_FALSE(record.Remove(entry.source, film));
        }
    }
}

// Two copies on one settings folder write one record: what each adds or drops is read back from the
// file as the other left it, never written over with an older copy of its own.
TEST(FilmTransferJournal, TwoCopiesMovingAtOnceLoseNoEntryOfEachOther)
{
    const QString record = cvxTest::tempPath(QStringLiteral("Cinovaxel_Moves.json"));
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren(
        "MovesBesideAnotherCopyChild",
        {{{QStringLiteral("CVX_RECORD"), record}, {QStringLiteral("CVX_FIRST_FILM"), QStringLiteral("1000")}},
         {{QStringLiteral("CVX_RECORD"), record}, {QStringLiteral("CVX_FIRST_FILM"), QStringLiteral("5000")}}});
    for (const cvxTest::ChildEnd& end : ends)
        ASSERT_TRUE(end.normal) << end.output.toStdString() << end.errors.toStdString();

    QSet<qint64> expected;
    for (const qint64 first : {1000, 5000})
        for (qint64 film = first; film < first + kMoves; ++film)
            if (film % 2 != 0)
                expected.insert(film);
    // Read as JSON straight from the file, not through the record's own reader.
    QSet<qint64> kept;
    for (const QJsonValue& move : QJsonDocument::fromJson(cvxTest::readFile(record)).object()[u"moves"].toArray())
        kept.insert(move.toObject()[u"film"].toInteger());
    EXPECT_EQ(kept.size(), expected.size());
    EXPECT_EQ(kept, expected);
}
