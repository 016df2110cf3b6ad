// Each statistic of the statistics window on the 50,000-film collection, beside the sqlite3 shell
// doing the same count with one SELECT ... GROUP BY.
#include "cvxBenchDatabase.h"
#include "cvxProfileDatabase.h"
#include "cvxShellWord.h"
#include "cvxStatsDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Pairs one count made through cvxStatsDatabase with the SQL that makes the sqlite3 shell do it.
// The key goes to CountStatistic as it stands, and name ends both benchmark names. An empty group
// marks the count that needs a join, for which shellStatement ignores where.
struct Statistic
{
    const char* name;
    QString key;
    // The shell's count: an expression to group by, over the films it selects.
    QString group;
    QString where;
};

// The leading space matters: shellStatement appends this text straight after the table name. A
// film whose Sortie is NULL matches neither this filter nor kOut.
const QString kHeld = QStringLiteral(" WHERE Note < 99 AND Sortie NOT LIKE 'OUI'");
const QString kOut = QStringLiteral(" WHERE Note < 99 AND Sortie LIKE 'OUI'");

// Builds a CASE that numbers the range a value falls in. The bounds must ascend and hold at least
// one value, since SQL has no CASE without a WHEN. With {30, 60, 90, 120, 150}, 95 fails the tests
// for 150 and 120, passes >= 90 and gives 3; 20 gives 0, as does NULL.
QString ranges(const QString& column, const QList<int>& bounds)
{
    QString cases = QStringLiteral("CASE");
    // Goes from the highest bound down because CASE stops at its first true WHEN: in ascending
    // order, 95 would already match >= 30.
    for (qsizetype i = bounds.size(); i-- > 0;)
        cases += QStringLiteral(" WHEN %1 >= %2 THEN %3").arg(column).arg(bounds[i]).arg(i + 1);
    return cases + QStringLiteral(" ELSE 0 END");
}

const QList<Statistic>& statistics()
{
    static const QList<Statistic> list = {
        {"Genre", QStringLiteral("Genre"), QStringLiteral("lower(Genre)"), kHeld},
        {"Year", QStringLiteral("Année"), QStringLiteral("Annee"), kHeld},
        {"Runtime", QStringLiteral("Durée"), ranges(QStringLiteral("Duree"), {30, 60, 90, 120, 150}), kHeld},
        {"Rating", QStringLiteral("Note"), QStringLiteral("Note"), kHeld},
        {"Countries", QStringLiteral("Pays"), QStringLiteral("lower(Pays)"), kHeld},
        {"Seen", QStringLiteral("Films visionnés"), QStringLiteral("upper(FilmVu) = 'OUI'"), kHeld},
        {"InDate", QStringLiteral("Date de l'entrée"), QStringLiteral("substr(EntreeDate, 1, 4)"), kHeld},
        {"InPrice", QStringLiteral("Tranche de prix de l'entrée"),
         ranges(QStringLiteral("EntreePrix"), {5, 10, 15, 20, 25, 30, 50}), kHeld},
        {"OutType", QStringLiteral("Type de la sortie"), QStringLiteral("lower(SortieType)"), kOut},
        {"Borrower", QStringLiteral("Emprunteur"), {}, {}},
    };
    return list;
}

QString shellStatement(const Statistic& s)
{
    // Counts loans, not films: a film lent three times adds three rows, returned or not.
    if (s.group.isEmpty())
        return QStringLiteral("SELECT lower(e.Emprunteur), count(*) FROM emprunteurs e JOIN films f ON f.ID = "
                              "e.IDFilm WHERE f.Note < 99 AND f.Sortie NOT LIKE 'OUI' GROUP BY lower(e.Emprunteur);");
    return QStringLiteral("SELECT %1, count(*) FROM films%2 GROUP BY %1;").arg(s.group, s.where);
}

cvxProfileDatabase collectionProfile()
{
    cvxProfileDatabase p;
    p.type = QStringLiteral("RealSQL");
    // The reporter calls collection() before the first benchmark and the path is then kept, so
    // generating the films is never timed here.
    p.filename = cvxBenchDatabase::collection();
    return p;
}

// As the window's worker does it: its own connection, then the count.
void BM_StatsCount(benchmark::State& state, const Statistic& s)
{
    qint64 entries = 0;
    for (auto _ : state) {
        // Built inside the loop, so that opening the connection is part of each measured
        // iteration.
        cvxStatsDatabase db;
        if (!db.Connect(collectionProfile())) {
            state.SkipWithError("connection failed");
            return;
        }
        const std::optional<cvxStatsResult> r = db.CountStatistic({s.key, false, false, QStringLiteral("€")});
        if (!r || r->failed) {
            state.SkipWithError("count failed");
            return;
        }
        entries = r->nombre_element;
    }
    state.counters["entries"] = double(entries);
}

void BM_StatsSqliteShell(benchmark::State& state, const Statistic& s)
{
    // Must outlive the loop: its destructor deletes the script that each iteration reads.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("count.sql"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no script");
        return;
    }
    file.write(shellStatement(s).toUtf8() + '\n');
    // Flushes the script to disk before another process reads it.
    file.close();
    // The redirections need a shell, so each iteration also pays for starting one and sqlite3.
    const QByteArray command = QByteArrayLiteral("sqlite3 ") + cvxShellWord(cvxBenchDatabase::collection()) +
                               QByteArrayLiteral(" < ") + cvxShellWord(script) + QByteArrayLiteral(" > /dev/null");
    for (auto _ : state)
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sqlite3 failed");
}

void BM_StatsTotals(benchmark::State& state)
{
    for (auto _ : state) {
        cvxStatsDatabase db;
        if (!db.Connect(collectionProfile()) || !db.Totals()) {
            state.SkipWithError("totals failed");
            return;
        }
    }
}
BENCHMARK(BM_StatsTotals)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Registration has to precede runBenchmarks, which runs what is registered by then.
    for (const Statistic& s : statistics()) {
        benchmark::RegisterBenchmark(QByteArray(QByteArray("BM_StatsCount/") + s.name).constData(), BM_StatsCount, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(QByteArray(QByteArray("BM_StatsSqliteShell/") + s.name).constData(),
                                     BM_StatsSqliteShell, s)
            ->Unit(benchmark::kMillisecond);
    }
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
