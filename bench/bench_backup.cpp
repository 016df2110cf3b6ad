/*
 * Times a profile's backup beside a plain copying tool: the SQLite backup next to cp, the MySQL
 * backup next to mariadb-dump. backUp() drives one cvxBackupRun and is the timed step of both
 * backup benchmarks, while emptyFolder() clears the folder with the clock stopped. The two MySQL
 * benchmarks share one server and one seeded database, made at the first call of serverSource()
 * and kept for the rest of the run, so either may run first or alone. When the server or its data
 * can't be had, both report an error and time nothing.
 */
#include "cvxBackupRun.h"
#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// Runs the backup of the one source into the folder; false unless its copy was made.
bool backUp(const QString& folder, const cvxBackupSource& source)
{
    // The single entry bears the source's profile name and starts with its flags false, so the
    // front() read at the end is this source's result.
    cvxBackupEntries entries({cvxBackupEntry{source.profil, QStringLiteral("Never"), {}, false, false}});
    cvxBackupRun::Run(folder, QDateTime::currentDateTime(), QStringLiteral("JJ/MM/AAAA"), {source}, entries,
                      cvxBackupHooks{[](qint64, qint64, const QString&) {},
                                     [] {
                                         return false;
                                     }});
    // The outcome is read from the entries, which the run was handed and marks as it goes.
    return entries.Snapshot().front().backedUp;
}

// Removes the folder's own files, hidden ones too, and leaves subfolders alone. The list of names
// is complete before the first removal, so deleting doesn't disturb the loop.
void emptyFolder(const QString& folder)
{
    QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(f);
}

// A MariaDB server of this run, from the tests' fixture script, stopped when the program ends.
struct Server
{
    // Stays false until the info file has given a port; serverSource() tests it before it sends
    // any statement.
    bool ok = false;
    // What the script wrote to its error output when it failed; the MySQL benchmarks quote it in
    // their message.
    QString error;
    QString state;
    QHash<QString, QString> info;

    Server()
    {
        // The process ID in the folder's name keeps two benchmark runs at the same time from
        // sharing a server.
        state =
            QDir::tempPath() + QStringLiteral("/cvx-mariadb-state-bench-%1").arg(QCoreApplication::applicationPid());
        QProcess p;
        p.start(QStringLiteral(CVX_MARIADB_FIXTURE_SCRIPT), {QStringLiteral("start"), state});
        // Waits up to two minutes, as a server's first start can be slow.
        p.waitForFinished(120000);
        if (p.exitCode() != 0) {
            error = QString::fromUtf8(p.readAllStandardError());
            return;
        }
        QFile f(state + QStringLiteral("/info"));
        if (!f.open(QIODevice::ReadOnly))
            return;
        // Each line is cut at its first '=': "port=3307" gives the key "port" and the value
        // "3307", and a value may itself hold a '='. A line without one (-1), or starting with one
        // (0), is passed over, as is the empty piece after the last line break.
        for (const QByteArray& line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                info.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        ok = info.contains(QStringLiteral("port"));
    }
    // Runs after a failed start too. The script is given the folder to stop the server by, so the
    // folder goes last.
    ~Server()
    {
        QProcess::execute(QStringLiteral(CVX_MARIADB_FIXTURE_SCRIPT), {QStringLiteral("stop"), state});
        QDir(state).removeRecursively();
    }
    // Runs statements with the mariadb client as the test user.
    bool sql(const QString& statements, const QString& base = {}) const
    {
        QProcess p;
        // The client accepts --defaults-file as its first argument only, so the database name has
        // to come after it.
        QStringList args{QStringLiteral("--defaults-file=%1/cvx.cnf").arg(info.value(QStringLiteral("dir")))};
        if (!base.isEmpty())
            args << base;
        p.start(QStringLiteral("mariadb"), args);
        p.write(statements.toUtf8());
        // The client reads statements until its input ends: without this close it would wait for
        // more, and the unlimited wait below would not return.
        p.closeWriteChannel();
        p.waitForFinished(-1);
        return p.exitCode() == 0;
    }
};

// The server starts at the first call, so a run filtered to the SQLite benchmarks doesn't start
// one.
Server& server()
{
    static Server s;
    return s;
}

// Sets the rows of both inserts below; the name BM_BackupMySQL10000 states the same number.
constexpr int kServerFilms = 10000;

// A profile database of 10,000 films, a loan for every fifth, on the server.
const cvxBackupSource* serverSource()
{
    // Runs once and keeps its result, a failure included. A second run would fail on CREATE
    // DATABASE, as the database would already be there.
    static const std::optional<cvxBackupSource> source = []() -> std::optional<cvxBackupSource> {
        Server& s = server();
        if (!s.ok || !s.sql(QStringLiteral("CREATE DATABASE bench_backup;")))
            return std::nullopt;
        cvxBackupSource src;
        src.profil = QStringLiteral("Server");
        src.database.type = QStringLiteral("MySQL");
        src.database.host = s.info.value(QStringLiteral("host"));
        src.database.port = s.info.value(QStringLiteral("port")).toLongLong();
        src.database.base = QStringLiteral("bench_backup");
        src.database.user = s.info.value(QStringLiteral("user"));
        src.database.password = s.info.value(QStringLiteral("password"));
        // The prefix is why the statements below, and the dump's arguments, name p_films,
        // p_emprunteurs and p_affiches.
        src.database.prefix = QStringLiteral("p_");
        const cvxError dbError =
            cvxDatabase::CreateMySQLDatabase(src.database.host, src.database.port, src.database.user,
                                             src.database.password, src.database.base, src.database.prefix);
        if (dbError.code != 0)
            return std::nullopt;
        // seq_1_to_10000 is a table MariaDB's sequence engine makes up, one row per number. Films
        // 5, 10, 15 and so on are marked as lent and get a loan row, 2,000 in all, so the two
        // tests on seq must stay alike. The repeated letters give each film 800 characters of
        // text.
        const bool seeded =
            s.sql(QStringLiteral("INSERT INTO p_films (ID, TitreVF, TitreVO, Commentaires, Synopsis, PretEnCours) "
                                 "SELECT seq, CONCAT('Film ', seq), CONCAT('Movie ', seq), REPEAT('c', 200), "
                                 "REPEAT('r', 600), IF(seq % 5 = 0, 'OUI', 'NON') FROM seq_1_to_%1;"
                                 "INSERT INTO p_emprunteurs (IDFilm, Emprunteur, DateEmprunt, DateRetour) "
                                 "SELECT seq, CONCAT('B', seq), '2024-01-01', '0000-00-00' FROM seq_1_to_%1 "
                                 "WHERE seq % 5 = 0;")
                      .arg(kServerFilms),
                  src.database.base);
        if (!seeded)
            return std::nullopt;
        return src;
    }();
    // Points into the static above, so callers may keep it through the run; null when the server
    // or the seeding failed.
    return source ? &*source : nullptr;
}

} // namespace

// The backup of a SQLite profile: the 50,000-film database copied into the backup folder.
static void BM_BackupSQLite50000(benchmark::State& state)
{
    QTemporaryDir dir;
    cvxBackupSource source;
    source.profil = QStringLiteral("Films");
    source.database.type = QStringLiteral("RealSQL");
    source.database.filename = cvxBenchDatabase::collection();
    for (auto _ : state) {
        state.PauseTiming();
        emptyFolder(dir.path());
        state.ResumeTiming();
        if (!backUp(dir.path(), source))
            state.SkipWithError("backup failed");
    }
    // The size of the database copied, in units of 1,048,576 bytes, to set the time against.
    state.counters["MB"] = double(QFileInfo(source.database.filename).size()) / (1 << 20);
}
BENCHMARK(BM_BackupSQLite50000)->Unit(benchmark::kMillisecond)->Iterations(5);

// cp of the same file, for comparison.
static void BM_CpSameFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("copy.data"));
    for (auto _ : state) {
        state.PauseTiming();
        // Removed off the clock, so that each pass writes a new file as the backup does.
        QFile::remove(target);
        state.ResumeTiming();
        // The time includes starting the cp process, which the backup has no counterpart for.
        if (QProcess::execute(QStringLiteral("cp"), {cvxBenchDatabase::collection(), target}) != 0)
            state.SkipWithError("cp failed");
    }
}
BENCHMARK(BM_CpSameFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The backup of a MySQL profile of 10,000 films from the MariaDB server of this run.
static void BM_BackupMySQL10000(benchmark::State& state)
{
    const cvxBackupSource* source = serverSource();
    if (!source)
        return state.SkipWithError(
            QString(QStringLiteral("no MariaDB server: ") + server().error).toStdString().c_str());
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        emptyFolder(dir.path());
        state.ResumeTiming();
        if (!backUp(dir.path(), *source))
            state.SkipWithError("backup failed");
    }
}
BENCHMARK(BM_BackupMySQL10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// mariadb-dump of the same tables into a file, for comparison.
static void BM_MariadbDumpSameTables(benchmark::State& state)
{
    const cvxBackupSource* source = serverSource();
    if (!source)
        return state.SkipWithError(
            QString(QStringLiteral("no MariaDB server: ") + server().error).toStdString().c_str());
    QTemporaryDir dir;
    for (auto _ : state) {
        QProcess p;
        // The file is truncated at each start, so this loop needs no clearing between passes.
        p.setStandardOutputFile(dir.filePath(QStringLiteral("dump.sql")));
        p.start(QStringLiteral("mariadb-dump"),
                {QStringLiteral("--defaults-file=%1/cvx.cnf").arg(server().info.value(QStringLiteral("dir"))),
                 source->database.base, QStringLiteral("p_films"), QStringLiteral("p_emprunteurs"),
                 QStringLiteral("p_affiches")});
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            state.SkipWithError(p.readAllStandardError().constData());
    }
}
BENCHMARK(BM_MariadbDumpSameTables)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return cvxBenchDatabase::runBenchmarks(argc, argv);
}
