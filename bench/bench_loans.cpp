// The loans window's two reads on the 50,000-film collection, beside the sqlite3 shell running the
// same films-loans join; and how soon a stopped history gathering ends.

#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxHistoriquePrets.h"
#include "cvxPretsEnCours.h"
#include "cvxShellWord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

namespace {

// Used both to open a connection directly and to fill the `database` member of a gathering, so the
// two reads run on the same file.
cvxProfileDatabase collection()
{
    cvxProfileDatabase where;
    where.type = QStringLiteral("RealSQL");
    where.filename = cvxBenchDatabase::collection();
    return where;
}

// Each iteration starts a new sqlite3 process, so the time includes its launch and its opening of
// the database as well as the query. The caller's `sql` must end with its own semicolon.
void shell(benchmark::State& state, const char* sql)
{
    // Must live until the loop ends: its destructor deletes the directory, and the script with it.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("join.sql"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no script");
        return;
    }
    file.write(sql);
    // Flushes the buffered text to disk before sqlite3 reads the script.
    file.close();
    const QByteArray command = QByteArrayLiteral("sqlite3 ") + cvxShellWord(cvxBenchDatabase::collection()) +
                               QByteArrayLiteral(" < ") + cvxShellWord(script) + QByteArrayLiteral(" > /dev/null");
    for (auto _ : state)
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sqlite3 failed");
}

void BM_CurrentLoansFill(benchmark::State& state)
{
    // Connected before the loop, so only the read is timed.
    cvxDatabase db;
    if (collection().Connect(db) != cvxDatabase::DBOk) {
        state.SkipWithError("no database");
        return;
    }
    QList<cvxPretsEnCours::Ligne> lignes;
    for (auto _ : state) {
        if (!cvxPretsEnCours::Lire(db, false, lignes))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(lignes.size());
    }
    state.counters["films"] = double(lignes.size());
}
BENCHMARK(BM_CurrentLoansFill)->Unit(benchmark::kMillisecond);

void BM_CurrentLoansSqliteShell(benchmark::State& state)
{
    // The return-date test sits in the ON clause so that a film marked as lent but without an open
    // loan still gives one row, with a null borrower; in WHERE it would drop out. `substr` cuts
    // '0000-00-00 00:00:00' to '0000-00-00', so both forms count as not returned.
    shell(state, "SELECT f.ID, f.Reference, f.TitreVF, e.Emprunteur, e.DateEmprunt FROM films f LEFT JOIN "
                 "emprunteurs e ON e.IDFilm = f.ID AND substr(e.DateRetour, 1, 10) IN ('0000-00-00', '') "
                 "WHERE f.PretEnCours = 'OUI' AND f.Sortie = 'NON' ORDER BY f.ID, e.ID;\n");
}
BENCHMARK(BM_CurrentLoansSqliteShell)->Unit(benchmark::kMillisecond);

void BM_HistoryGathering(benchmark::State& state)
{
    qsizetype rows = 0;
    for (auto _ : state) {
        cvxHistoriquePrets historique;
        historique.database = collection();
        historique.formatDates = QStringLiteral("JJ/MM/AAAA");
        if (!historique.Run())
            state.SkipWithError("gathering failed");
        rows = historique.lignes.size();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_HistoryGathering)->Unit(benchmark::kMillisecond);

void BM_HistorySqliteShell(benchmark::State& state)
{
    // An inner join: a film with three loans gives three rows, one with none gives no row.
    shell(state, "SELECT f.ID, f.TitreVF, e.Emprunteur, e.DateEmprunt, e.DateRetour FROM films f JOIN emprunteurs e "
                 "ON e.IDFilm = f.ID WHERE f.Note < 99 AND f.Sortie = 'NON' ORDER BY f.ID, e.ID;\n");
}
BENCHMARK(BM_HistorySqliteShell)->Unit(benchmark::kMillisecond);

// From the stop request to the worker's end, the worst of several stops at different moments.
void BM_HistoryStopLatency(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        // A gathering that ends before its delay is over leaves almost nothing to wait for, hence
        // several delays and the largest wait kept.
        for (int delay : {5, 20, 60, 150}) {
            cvxHistoriquePrets historique;
            historique.database = collection();
            historique.formatDates = QStringLiteral("JJ/MM/AAAA");
            // The thread holds a reference to `historique`, so it must be joined before the end of
            // this pass destroys the object.
            std::thread worker([&historique] { (void)historique.Run(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            QElapsedTimer t;
            t.start();
            historique.stop = true;
            worker.join();
            // Nanoseconds to milliseconds: 3,200,000 gives 3.2.
            worst = qMax(worst, double(t.nsecsElapsed()) / 1e6);
        }
    }
    // The figure to read: the benchmark's own time also includes the sleeps, at least 5 + 20 + 60
    // + 150 = 235 ms.
    state.counters["stop ms"] = worst;
}
BENCHMARK(BM_HistoryStopLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
