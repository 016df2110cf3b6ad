// Taking films out and rewriting links on the 50,000-film collection, each beside the sqlite3
// shell doing the same reads and writes: the link run (5,000 links matching), 1,000 films
// deleted for good, 1,000 films marked out (the window's 10 ms pause between films aside).
// Every run works on a fresh copy of the collection, made with the clock stopped.

#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxProfileDatabase.h"
#include "cvxShellWord.h"
#include "cvxSortieFilm.h"
#include "cvxUpdatePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Must agree with the films that Copy::make() gives a file link: IDs 1, 11, ... 49,991 out of
// 50,000 make 5,000. BM_LinkRun compares its result with this number.
constexpr int kLinks = 5000;
constexpr int kFilms = 1000;

// The films that the runs touch: spread over the collection.
qint64 filmAt(int i)
{
    // The IDs are distinct and go from 1 (i = 0) to 46,954 (i = 999). With 50,000 films, kFilms
    // can grow to 1,064 before an ID passes the end.
    return qint64(i) * 47 + 1;
}

// A collection file in a temporary directory of its own, which is deleted along with this object.
// A connection to the file should therefore be closed first.
struct Copy
{
    QTemporaryDir dir;
    QString file;

    bool make(benchmark::State& state, bool links)
    {
        file = dir.filePath(QStringLiteral("films.data"));
        // QFile::copy() does not overwrite, so a file left by an earlier call has to go first.
        QFile::remove(file);
        if (!QFile::copy(cvxBenchDatabase::collection(), file)) {
            state.SkipWithError("copy failed");
            return false;
        }
        if (links) {
            // Film 11 gets the path D:\Films\11.avi, the C++ escapes leaving single backslashes.
            // All films outside the ID % 10 = 1 group become URL links, so only 5,000 file links
            // remain for the link run to change.
            const QByteArray sql =
                "UPDATE films SET MediaType = 'Fichier', MediaChemin = 'D:\\Films\\' || ID || '.avi' "
                "WHERE ID % 10 = 1; UPDATE films SET MediaType = 'URL' WHERE ID % 10 <> 1;";
            if (!run(sql)) {
                state.SkipWithError("sqlite3 failed");
                return false;
            }
        }
        return true;
    }

    // Feeds the SQL to the sqlite3 shell through a script file. Called from a timed benchmark, it
    // counts the writing of the script and the start of the process along with the SQL itself.
    bool run(const QByteArray& sql) const
    {
        const QString script = dir.filePath(QStringLiteral("script.sql"));
        QFile out(script);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(sql);
        // Closing flushes the script to the file before the shell reads it.
        out.close();
        const QByteArray command = QByteArrayLiteral("sqlite3 ") + cvxShellWord(file) + QByteArrayLiteral(" < ") +
                                   cvxShellWord(script) + QByteArrayLiteral(" > /dev/null");
        // Zero means that the command ran and ended with status 0; anything else is reported as a
        // failure.
        return std::system(command.constData()) == 0;
    }

    // For the operations that take a profile instead of an open connection: the link run and the
    // deletion.
    cvxProfileDatabase profil() const
    {
        cvxProfileDatabase p;
        p.type = QStringLiteral("RealSQL");
        p.filename = file;
        return p;
    }
};

// Runs work once an iteration on a fresh copy of the collection, made (links set, a connection
// opened when asked) with the clock stopped.
enum class Prepare
{
    // The enum is scoped, so this name does not clash with the struct Copy.
    Copy,
    CopyWithLinks,
    Connect
};

// The db handed to work is connected only for Prepare::Connect; otherwise work must use the copy.
// A failed preparation marks the benchmark as skipped and leaves it without calling work.
template <typename Work> void onFreshCopies(benchmark::State& state, Prepare prepare, Work work)
{
    for (auto _ : state) {
        state.PauseTiming();
        Copy copy;
        if (!copy.make(state, prepare == Prepare::CopyWithLinks))
            return;
        // Declared after copy, so it is destroyed first, while the directory still exists.
        cvxDatabase db;
        if (prepare == Prepare::Connect && copy.profil().Connect(db) != cvxDatabase::DBOk) {
            state.SkipWithError("no database");
            return;
        }
        state.ResumeTiming();
        work(copy, db);
    }
}

void BM_LinkRun(benchmark::State& state)
{
    onFreshCopies(state, Prepare::CopyWithLinks, [&state](const Copy& copy, cvxDatabase&) {
        qint64 lines = 0;
        cvxUpdatePath::Hooks hooks;
        hooks.message = [&lines](const QString&, qint64) {
            ++lines;
        };
        const auto bilan = cvxUpdatePath::Run(
            copy.profil(),
            {QStringLiteral("D:\\Films"), cvxUpdatePath::kCommencePar, QStringLiteral("E:\\Videos"), true, false},
            hooks);
        // A run that changed fewer or more links than expected would give a meaningless time, so
        // it is reported as an error.
        if (!bilan.ok || bilan.liensModifies != kLinks)
            state.SkipWithError("run failed");
        benchmark::DoNotOptimize(lines);
    });
}
// The count is fixed because each iteration needs its own copy. Real time is used so that the
// shell benchmarks compare fairly: their work happens in a child process, which this process's CPU
// time would miss.
BENCHMARK(BM_LinkRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LinkRunShell(benchmark::State& state)
{
    // Built once, before the loop, so that making the text is not timed. It reads all 50,000 films
    // one by one, then updates IDs 1, 11, 21 and so on, the same 5,000 as in make(), within a
    // single transaction.
    QByteArray sql = "BEGIN;\n";
    for (qint64 id = 1; id <= 50000; ++id)
        sql += "SELECT * FROM films WHERE ID = " + QByteArray::number(id) + ";\n";
    for (qint64 id = 1; id <= 50000; id += 10)
        sql += "UPDATE films SET DateHeureMAJ = '2024-01-01 00:00:00', MediaChemin = 'E:\\Videos\\" +
               QByteArray::number(id) + ".avi' WHERE ID = " + QByteArray::number(id) + ";\n";
    sql += "COMMIT;\n";
    onFreshCopies(state, Prepare::CopyWithLinks, [&state, &sql](const Copy& copy, cvxDatabase&) {
        if (!copy.run(sql))
            state.SkipWithError("sqlite3 failed");
    });
}
BENCHMARK(BM_LinkRunShell)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QList<qint64> films()
{
    QList<qint64> ids;
    for (int i = 0; i < kFilms; ++i)
        ids << filmAt(i);
    return ids;
}

void BM_Delete(benchmark::State& state)
{
    onFreshCopies(state, Prepare::Copy, [&state](const Copy& copy, cvxDatabase&) {
        const auto bilan = cvxSortieFilm::SupprimerFilms(copy.profil(), films(), {});
        // Each of the 1,000 films must be listed as deleted for the time to count.
        if (bilan.supprimes.size() != kFilms)
            state.SkipWithError("deletion failed");
    });
}
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_DeleteShell(benchmark::State& state)
{
    // One transaction per film, so the shell pays for 1,000 commits. The loan and poster rows go
    // before the film they refer to.
    QByteArray sql;
    for (const qint64 id : films()) {
        const QByteArray n = QByteArray::number(id);
        sql += "BEGIN; DELETE FROM emprunteurs WHERE IDFilm = " + n + "; DELETE FROM affiches WHERE IDFilm = " + n +
               "; DELETE FROM films WHERE ID = " + n + "; COMMIT;\n";
    }
    onFreshCopies(state, Prepare::Copy, [&state, &sql](const Copy& copy, cvxDatabase&) {
        if (!copy.run(sql))
            state.SkipWithError("sqlite3 failed");
    });
}
BENCHMARK(BM_DeleteShell)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Mark(benchmark::State& state)
{
    // The values are text as a user types them, with the date format beside them. BM_MarkShell
    // writes the same ones in stored form: 09/03/2024 becomes 2024-03-09 and 12,50 becomes 12.5.
    const cvxSortieFilm::ValeursSortie v{QStringLiteral("Vente"),      QStringLiteral("Paul"),
                                         QStringLiteral("09/03/2024"), QStringLiteral("12,50"),
                                         QStringLiteral("JJ/MM/AAAA"), true};
    // The connection is opened with the clock stopped, so only the marking of the films is timed.
    onFreshCopies(state, Prepare::Connect, [&state, &v](const Copy&, cvxDatabase& db) {
        for (const qint64 id : films()) {
            cvxError erreur;
            if (cvxSortieFilm::MarquerFilm(db, id, v, erreur) != cvxSortieFilm::Resultat::Marque)
                state.SkipWithError("marking failed");
        }
    });
}
BENCHMARK(BM_Mark)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_MarkShell(benchmark::State& state)
{
    // There is no BEGIN here, so SQLite commits each UPDATE on its own: one read and one commit
    // per film.
    QByteArray sql;
    for (const qint64 id : films()) {
        const QByteArray n = QByteArray::number(id);
        sql += "SELECT * FROM films WHERE ID = " + n +
               ";\nUPDATE films SET DateHeureMAJ = '2024-01-01 00:00:00', Sortie = 'OUI', SortieType = 'Vente', "
               "SortieDestinataire = 'Paul', SortieDate = '2024-03-09 00:00:00', SortiePrix = 12.5 WHERE ID = " +
               n + ";\n";
    }
    onFreshCopies(state, Prepare::Copy, [&state, &sql](const Copy& copy, cvxDatabase&) {
        if (!copy.run(sql))
            state.SkipWithError("sqlite3 failed");
    });
}
BENCHMARK(BM_MarkShell)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
