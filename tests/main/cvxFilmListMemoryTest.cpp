#include "cvxBuiltInSearches.h"
#include "cvxChildProcess.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmList.h"
#include "cvxFilmsModel.h"
#include "cvxServerProfile.h"
#include "cvxStartPreferences.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kServerFilms = 50000;
// The one film the list shows before the whole list is asked for.
const QString kFirstListed = QStringLiteral("T44444");

QString listedIds(const cvxFilmList& list)
{
    QStringList ids;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        ids << QString::number(list.RowID(row));
    return ids.join(u',');
}

} // namespace

// A MySQL profile's list of CVX_CHILD_BASE: one film shown, then every film asked for with
// CVX_SPARE_MB of address space to spare, then again without the cap. A line for each fill: whether
// it was read, whether it was told short of memory, and the films then listed.
CVX_TEST_CHILD(ServerListWithoutMemoryChild)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxDatabase db;
    ASSERT_NE(cvxTest::serverProfile(qEnvironmentVariable("CVX_CHILD_BASE"), QStringLiteral("p_")).Connect(db),
              cvxDatabase::DBOpenError);
    cvxFilmList list;
    list.resize(500, 200);
    list.InitialiseColonnes({QStringLiteral("TitreVF"), QStringLiteral("Commentaires")}, false, {}, 0, {});
    const cvxDBSearch all = cvxBuiltInSearches::TousMesFilms(false);
    ASSERT_TRUE(list.Remplir(&db, &all, {}, kFirstListed, QStringLiteral("TitreVF")));
    ASSERT_TRUE(cvxTest::capAddressSpace());
    const bool read = list.Remplir(&db, &all, {}, {}, {});
    const bool shortOfMemory = db.OutOfMemory();
    const int rows = list.model()->rowCount();
    const QString kept = rows == 1 ? listedIds(list) : QString();
    ASSERT_TRUE(cvxTest::liftAddressSpaceCap());
    std::printf("%d|%d|%d|%s\n", int(read), int(shortOfMemory), rows, qPrintable(kept));
    const bool again = list.Remplir(&db, &all, {}, {}, {});
    std::printf("%d|%d\n", int(again), list.model()->rowCount());
}

// The list of a MySQL profile of 100,000 films, filled in fresh processes with 8 to 256 MB of address
// space to spare, with the allocator's arenas as the system sets them and with one. Each run ends
// by itself: every film listed, or "Out of memory" told with the film listed before still the only
// one (or, short of room for the sort alone, the films read unsorted); the list then fills whole
// once there is room. Short of room, the fill ended the program
// (an uncaught std::bad_alloc).
TEST(FilmListWithoutMemory, AServersListEndsToldSoWithTheListAsItWasOrDone)
{
    CVX_REQUIRE_MARIADB();
    const cvxProfileDatabase server = cvxTest::serverFilmDatabase(QStringLiteral("listmemory"), QStringLiteral("p_"));
    ASSERT_FALSE(server.base.isEmpty());
    const QString seeded = cvxTest::serverOutput(
        server, QStringLiteral("INSERT INTO p_films (ID, TitreVF, Commentaires) SELECT seq, CONCAT('T', seq), "
                               "REPEAT('g', 100) FROM seq_1_to_%1; SELECT ID FROM p_films WHERE TitreVF LIKE '%%2%';")
                    .arg(kServerFilms)
                    .arg(kFirstListed));
    const QString firstId = seeded.section(u'\n', -1);
    ASSERT_FALSE(firstId.isEmpty());
    cvxTest::setChildVariable("CVX_CHILD_BASE", server.base);
    const std::vector<cvxTest::CappedRun> runs = cvxTest::cappedRuns({8, 16, 32, 64, 128, 256});
    std::vector<QHash<QString, QString>> variables;
    for (const cvxTest::CappedRun& c : runs)
        variables.push_back(cvxTest::cappedVariables(c));
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("ServerListWithoutMemoryChild", variables);
    int told = 0;
    int done = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const QStringList lines = QString::fromUtf8(ends[r].output).trimmed().split(u'\n');
        SCOPED_TRACE(QString(cvxTest::describe(runs[r]) + QStringLiteral(": ") + lines.join(u' ')).toStdString());
        EXPECT_TRUE(ends[r].ended) << "never ended";
        EXPECT_TRUE(ends[r].normal) << ends[r].errors.right(2000).toStdString();
        if (!ends[r].normal || lines.size() != 2)
            continue;
        if (lines[0].startsWith(u"0|")) {
            // Without room for the rows, the list as it was; without room for their sort, the
            // rows read in the order they came.
            ++told;
            EXPECT_TRUE(lines[0] == QStringLiteral("0|1|1|") + firstId ||
                        lines[0] == QStringLiteral("0|1|%1|").arg(kServerFilms))
                << lines[0].toStdString();
        } else {
            ++done;
            EXPECT_EQ(lines[0], QStringLiteral("1|0|%1|").arg(kServerFilms));
        }
        EXPECT_EQ(lines[1], QStringLiteral("1|%1").arg(kServerFilms));
    }
    // The room goes from too little for the list to enough.
    EXPECT_GT(told, 0);
    EXPECT_GT(done, 0);
}
