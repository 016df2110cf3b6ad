// The multiple-film edit on 1,000 films of the 50,000-film collection: the ticks' work without
// their 10 ms pause, beside the sqlite3 shell running the same read by ID and one-row update per
// film, each in its own transaction.

#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxEditionMultiple.h"
#include "cvxShellWord.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kFilms = 1000;
// Film i of the edit has the ID i * 50, from 50 to 50,000, which spreads the 1,000 edits over the
// whole file. The shell's script uses the same IDs.
constexpr int kPas = 50; // every 50th film of the collection

// A copy of the collection to write into.
QString copie(QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("edit.data"));
    // QFile::copy() refuses to overwrite, so an earlier copy has to go first. An empty path tells
    // the caller that the copy failed.
    QFile::remove(path);
    return QFile::copy(cvxBenchDatabase::collection(), path) ? path : QString();
}

void BM_EditionMultiple1000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = copie(dir);
    cvxDatabase db;
    // The empty path is tested first, so no connection is tried without a copy.
    if (path.isEmpty() ||
        db.ConnectDatabase(QStringLiteral("RealSQL"), path, {}, 0, {}, {}, {}, {}) != cvxDatabase::DBOk) {
        state.SkipWithError("no database");
        return;
    }
    using namespace cvxEditionMultiple;
    Saisie saisie;
    saisie.Cocher(Genre, QStringLiteral("Western"));
    saisie.Cocher(Note, QStringLiteral("7"));
    // Day first, as the pattern given to VersColonnes() says: 5 March 2021, the '2021-03-05' of
    // the shell's update.
    saisie.Cocher(EntreeDate, QStringLiteral("05/03/2021"));
    // Converted once, outside the clock, and applied unchanged to each film.
    const Colonnes colonnes = VersColonnes(saisie, QStringLiteral("JJ/MM/AAAA"));
    for (auto _ : state) {
        // The copy is made once, so passes after the first write the same values over themselves.
        for (int i = 1; i <= kFilms; ++i) {
            cvxError erreur;
            if (!AppliquerFilm(db, qint64(i) * kPas, colonnes, erreur)) {
                state.SkipWithError(erreur.text().toUtf8().constData());
                return;
            }
        }
    }
    state.counters["films"] = kFilms;
}
BENCHMARK(BM_EditionMultiple1000)->Unit(benchmark::kMillisecond);

// The script is written before the loop; the time covers the start of the shell and of sqlite3,
// the reads and the updates.
void BM_EditionSqliteShell1000(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = copie(dir);
    QByteArray sql;
    for (int i = 1; i <= kFilms; ++i) {
        const QByteArray id = QByteArray::number(i * kPas);
        sql += "BEGIN;\nSELECT * FROM films WHERE ID = " + id +
               ";\nUPDATE films SET Genre = 'Western', Note = 7, EntreeDate = '2021-03-05', DateHeureMAJ = "
               "datetime('now') WHERE ID = " +
               id + ";\nCOMMIT;\n";
    }
    const QString script = dir.filePath(QStringLiteral("edit.sql"));
    QFile file(script);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no script");
        return;
    }
    file.write(sql);
    // Closing flushes what was written, so that sqlite3 finds the whole script.
    file.close();
    // The rows of the SELECTs are still formatted and written, but to /dev/null, so no disk time
    // is added for them.
    const QByteArray command = QByteArrayLiteral("sqlite3 ") + cvxShellWord(path) + QByteArrayLiteral(" < ") +
                               cvxShellWord(script) + QByteArrayLiteral(" > /dev/null");
    for (auto _ : state)
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sqlite3 failed");
    state.counters["films"] = kFilms;
}
BENCHMARK(BM_EditionSqliteShell1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
