/*
 * Times the database class itself: opening a profile, counting its contents, listing its films and
 * adding films in bulk. The benchmarks open the shared collection through connect(), and the one
 * that adds films first reads them into memory, then writes them to a file in a temporary folder.
 * What is prepared before a loop, or while its clock is paused, isn't part of the time.
 */
#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// SQLite needs just the type and the file name here; the server's fields stay empty.
cvxDatabase::ErrorCodes connect(cvxDatabase& db)
{
    return db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {});
}

// The ID list is filled by the searches; this one lists the whole collection in title order.
class AllFilms : public cvxDatabase
{
public:
    bool Fill() { return FillIDList(QStringLiteral("SELECT ID FROM films ORDER BY TitreVF")); }
};

} // namespace

// Opening a profile: open, version check, flag check over every film, highest ID.
static void BM_ConnectVersionIntegrity(benchmark::State& state)
{
    for (auto _ : state) {
        // A new object at each pass, so that every pass pays for a whole opening, and for the
        // closing at the end of the block.
        cvxDatabase db;
        if (connect(db) != cvxDatabase::DBOk)
            state.SkipWithError("connection failed");
        benchmark::DoNotOptimize(db.lastID);
    }
}
BENCHMARK(BM_ConnectVersionIntegrity)->Unit(benchmark::kMillisecond);

static void BM_DBCount(benchmark::State& state)
{
    cvxDatabase db;
    // An error set before the loop makes it run zero times, so the code needs no return here.
    if (connect(db) != cvxDatabase::DBOk)
        state.SkipWithError("connection failed");
    for (auto _ : state) {
        qint64 films = 0, posters = 0, loans = 0, bytes = 0;
        benchmark::DoNotOptimize(db.DBCount(films, posters, loans, bytes));
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_DBCount)->Unit(benchmark::kMillisecond);

static void BM_IDList(benchmark::State& state)
{
    AllFilms db;
    if (connect(db) != cvxDatabase::DBOk)
        state.SkipWithError("connection failed");
    for (auto _ : state) {
        if (!db.Fill())
            state.SkipWithError("search failed");
        // Walking the list and adding up the IDs makes the time cover reading the result as well
        // as filling it.
        qint64 sum = 0;
        for (const qint64 id : db.IDList())
            sum += id;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["films"] = double(db.Count());
}
BENCHMARK(BM_IDList)->Unit(benchmark::kMillisecond);

// 10,000 films of the collection, read ahead, added to a new file in runs of a thousand films
// per transaction, as the bulk writers (mobile export, import, backup copy) do.
static void BM_AddRecord10000(benchmark::State& state)
{
    cvxDatabase source;
    if (connect(source) != cvxDatabase::DBOk)
        return state.SkipWithError("connection failed");
    QList<qint64> ids;
    for (qint64 id = 1; id <= 10000; ++id)
        ids << id;
    QList<cvxDBRecord> films;
    films.reserve(ids.size());
    if (!source.ReadFilms(ids, [&films](cvxDBRecord& film) {
            films.append(film);
            return true;
        }))
        return state.SkipWithError("read failed");
    // Loans by film ID, read beforehand so that the timed part does no reading. A film without
    // loans has no entry.
    QHash<qint64, cvxDBBorrowerList> loans;
    for (const cvxDBRecord& film : films) {
        const cvxDBBorrowerList& list = source.ReadAllBorrowID(film.ID);
        if (!list.isEmpty())
            loans.insert(film.ID, list);
    }
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy.data"));
    for (auto _ : state) {
        state.PauseTiming();
        // The last pass's file has to go before a new one is created, or the films would be added
        // beside those already there.
        QFile::remove(target);
        (void)cvxDatabase::CreateSQLiteDatabase(target);
        cvxDatabase copy;
        if (copy.ConnectDatabase(QStringLiteral("RealSQL"), target, {}, 0, {}, {}, {}, {}) != cvxDatabase::DBOk)
            return state.SkipWithError("no copy");
        state.ResumeTiming();
        // Passed for a film without loans, so that AddRecord() gets a list, though an empty one.
        const cvxDBBorrowerList none;
        for (qsizetype i = 0; i < films.size(); ++i) {
            // At i = 0 a transaction is just started; at 1000, 2000 and on to 9000 the run before
            // is committed first and the next one started.
            if (i % 1000 == 0 && (i == 0 || copy.CommitTransaction()) && !copy.StartTransaction())
                return state.SkipWithError("no transaction");
            // AddRecord() gets a copy of its own, so the films read stay as they were for the next
            // pass.
            cvxDBRecord film = films.at(i);
            const auto loan = loans.constFind(film.ID);
            (void)copy.AddRecord(film, loan == loans.cend() ? &none : &*loan);
            if (copy.errorCode() != 0)
                return state.SkipWithError("film not added");
        }
        // Commits the last run, films 9000 to 9999, which no later turn of the loop would close.
        if (!copy.CommitTransaction())
            return state.SkipWithError("not committed");
    }
    state.counters["films"] = double(films.size());
}
BENCHMARK(BM_AddRecord10000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
