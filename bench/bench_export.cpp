// Exporting 10,000 films of the 50,000-film collection to the XML files (films and loans) and to
// the CSV files, beside the sqlite3 shell writing the same rows with -csv; posters timed apart, with
// and without the record of the items made; the
// peak of memory of an export with very large posters beside the same export without them.
#include "cvxBenchDatabase.h"
#include "cvxExportRun.h"
#include "cvxFichierDeTravail.h"
#include "cvxMemory.h"
#include "cvxPosterCodec.h"
#include "cvxShellWord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

cvxExportOptions options(const QString& folder, cvxExportOptions::Format format, bool affiches)
{
    cvxExportOptions o;
    o.format = format;
    o.database.type = QStringLiteral("RealSQL");
    o.database.filename = cvxBenchDatabase::collection();
    o.repertoire = folder;
    for (qint64 id = 1; id <= 10000; ++id)
        o.selectedID << id * 5;
    o.films = !affiches;
    o.emprunts = !affiches;
    o.affiches = affiches;
    o.lireAffiches = affiches;
    const bool csv = format == cvxExportOptions::Format::CSV;
    o.nomFichierFilms = csv ? QStringLiteral("Cinovaxel_Movies.CSV") : QStringLiteral("Cinovaxel_Movies.XML");
    o.nomFichierEmprunts = csv ? QStringLiteral("Cinovaxel_Lent.CSV") : QStringLiteral("Cinovaxel_Lent.XML");
    o.sousDossierAffiches = QStringLiteral("Posters");
    QDir(folder).mkdir(o.sousDossierAffiches);
    return o;
}

void exporter(benchmark::State& state, cvxExportOptions::Format format, bool affiches)
{
    QTemporaryDir dir;
    const cvxExportOptions o = options(dir.path(), format, affiches);
    for (auto _ : state) {
        cvxExportRun run(o);
        run.Run({});
        if (run.echec)
            state.SkipWithError("export failed");
        state.counters["films"] = double(affiches ? run.compteur_affiche : run.compteur_film);
    }
}

// One export a run: the pairs take the fastest of five runs of each side, and the suite runs them.
void BM_ExportXml10k(benchmark::State& state)
{
    exporter(state, cvxExportOptions::Format::XML, false);
}
BENCHMARK(BM_ExportXml10k)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportCsv10k(benchmark::State& state)
{
    exporter(state, cvxExportOptions::Format::CSV, false);
}
BENCHMARK(BM_ExportCsv10k)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportPosters10k(benchmark::State& state)
{
    exporter(state, cvxExportOptions::Format::XML, true);
}
BENCHMARK(BM_ExportPosters10k)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same export with the record of the items the program makes kept, as the program keeps it in
// its data folder: the record's cost is the difference with the one above, in the same run. The
// record's size after it, as the file system sees it.
void BM_ExportPosters10kNoted(benchmark::State& state)
{
    QTemporaryDir data;
    cvxFichierDeTravail::Registre(data.path());
    exporter(state, cvxExportOptions::Format::XML, true);
    state.counters["record_bytes"] = double(QFileInfo(data.filePath(QStringLiteral("Cinovaxel_items/record"))).size());
    cvxFichierDeTravail::Registre({});
}
BENCHMARK(BM_ExportPosters10kNoted)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference of the posters' export: the same films' stored poster bytes read with SQLite's own
// interface and copied each to its file, with no picture decoded or encoded.
void BM_ExportPosterBytesCopy10k(benchmark::State& state)
{
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(cvxBenchDatabase::collection().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("no database");
        return;
    }
    const char* sql = "SELECT IDFilm, Affiche FROM affiches WHERE ID IN (SELECT MIN(ID) FROM affiches "
                      "WHERE IDFilm % 5 = 0 AND IDFilm <= 50000 GROUP BY IDFilm)";
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        qint64 files = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QByteArray path = QFile::encodeName(dir.filePath(
                QStringLiteral("Cinovaxel_%1.JPG").arg(sqlite3_column_int64(statement, 0), 5, 10, QLatin1Char('0'))));
            FILE* file = std::fopen(path.constData(), "wb");
            if (!file || std::fwrite(sqlite3_column_blob(statement, 1), 1, size_t(sqlite3_column_bytes(statement, 1)),
                                     file) != size_t(sqlite3_column_bytes(statement, 1)))
                state.SkipWithError("write failed");
            if (file)
                std::fclose(file);
            ++files;
        }
        sqlite3_finalize(statement);
        state.counters["films"] = double(files);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ExportPosterBytesCopy10k)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peak of resident memory of one export, as the kernel counts it from what the process holds
// as it starts; -1 when /proc can't tell it.
double exportPeakMB(const cvxExportOptions& o, bool& failed)
{
    cvxMemory::ReleaseFreed();
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1 || !reset.flush())
        return -1;
    reset.close();
    cvxExportRun run(o);
    run.Run({});
    failed = run.echec || run.compteur_affiche == 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// How far past the same export's the peak of the XML export of 5,000 films with their posters may
// lie when 20 of the posters are 6,000 x 4,000 pixels.
constexpr double kLargePostersGoalMB = 150;

// The XML export of 5,000 films with their posters, and the same export where 20 of them are JPEG
// files of 6,000 x 4,000 pixels of one colour (a few hundred kB, 96 MB each once decoded), each
// from its own copy of the profile: the peak of resident memory of each, measured in this run, and
// how far the second lies past the first. Past the goal, the benchmark fails. Decoded eight at a
// time, twenty such posters took the peak 1.5 GB past the export's own.
void BM_ExportXml5kLargePosters(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.data"));
    const QString large = dir.filePath(QStringLiteral("large.data"));
    const QString base = cvxBenchDatabase::filmDatabase(5000);
    if (base.isEmpty() || !QFile::copy(base, plain) || !QFile::copy(base, large))
        return state.SkipWithError("no database");
    QByteArray jpeg;
    {
        QImage picture(6000, 4000, QImage::Format_RGB32);
        picture.fill(QColor(60, 120, 180));
        jpeg = cvxPosterCodec::EncodeJpeg(picture);
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* update = nullptr;
    const char* sql = "UPDATE affiches SET Affiche = ?1, Taille = length(?1) WHERE ID IN (SELECT ID FROM (SELECT "
                      "MIN(ID) AS ID, row_number() OVER (ORDER BY IDFilm) AS n FROM affiches GROUP BY IDFilm) "
                      "WHERE n % 200 = 0 LIMIT 20)";
    const bool made = !jpeg.isEmpty() && sqlite3_open(large.toUtf8().constData(), &db) == SQLITE_OK &&
                      sqlite3_prepare_v2(db, sql, -1, &update, nullptr) == SQLITE_OK &&
                      sqlite3_bind_blob(update, 1, jpeg.constData(), int(jpeg.size()), SQLITE_STATIC) == SQLITE_OK &&
                      sqlite3_step(update) == SQLITE_DONE && sqlite3_changes(db) == 20;
    sqlite3_finalize(update);
    sqlite3_close(db);
    if (!made)
        return state.SkipWithError("no large posters");
    const auto exportOf = [&dir](const QString& profile, const QString& name) {
        cvxExportOptions o = options(dir.filePath(name), cvxExportOptions::Format::XML, true);
        o.database.filename = profile;
        o.films = o.emprunts = true;
        o.selectedID.clear();
        for (qint64 id = 1; id <= 5000; ++id)
            o.selectedID << id;
        return o;
    };
    QDir(dir.path()).mkpath(QStringLiteral("plain-out"));
    QDir(dir.path()).mkpath(QStringLiteral("large-out"));
    double without = 0;
    double with = 0;
    bool failed = false;
    for (auto _ : state) {
        bool f = false;
        without = exportPeakMB(exportOf(plain, QStringLiteral("plain-out")), f);
        failed = failed || f;
        with = exportPeakMB(exportOf(large, QStringLiteral("large-out")), f);
        failed = failed || f;
    }
    state.counters["peak_MB"] = without;
    state.counters["peak_with_large_MB"] = with;
    state.counters["over_MB"] = with - without;
    if (failed || without <= 0 || with <= 0)
        state.SkipWithError("export failed");
    else if (with - without > kLargePostersGoalMB)
        state.SkipWithError(QStringLiteral("peak %1 MB with the large posters, %2 MB without: past the goal of %3 MB")
                                .arg(qRound(with))
                                .arg(qRound(without))
                                .arg(kLargePostersGoalMB)
                                .toUtf8()
                                .constData());
}
BENCHMARK(BM_ExportXml5kLargePosters)->Unit(benchmark::kMillisecond)->Iterations(1);

// The sqlite3 shell writing the same films and their loans as CSV.
void BM_ExportSqliteShellCsv10k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray command = "sqlite3 -csv " + cvxShellWord(cvxBenchDatabase::collection()) +
                               " 'SELECT * FROM films WHERE ID % 5 = 0 AND ID <= 50000; "
                               "SELECT * FROM emprunteurs WHERE IDFilm % 5 = 0 AND IDFilm <= 50000 ORDER BY ID;' > " +
                               cvxShellWord(dir.filePath(QStringLiteral("out.csv")));
    for (auto _ : state)
        if (cvxBenchDatabase::runProgram(state, command) != 0)
            state.SkipWithError("sqlite3 failed");
}
BENCHMARK(BM_ExportSqliteShellCsv10k)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The goals lie some 15 % past the most the pairs gave in about thirty runs of --pairs, half of
    // them beside a busy loop on each core, other programs' load at 15 to 60 besides: in CPU time
    // 1.34-1.57 (XML) and 1.33-1.53 (CSV), in real time less the load 1.47-1.78 and 1.38-1.65 (as it
    // stood, 1.23 to 2.08). An export 50 % slower in CPU time, or waiting as long again as it works,
    // misses them.
    const int status = cvxBenchDatabase::run(
        {}, {{.measured = "BM_ExportXml10k", .reference = "BM_ExportSqliteShellCsv10k", .goal = 2.1, .cpuGoal = 1.8},
             {.measured = "BM_ExportCsv10k", .reference = "BM_ExportSqliteShellCsv10k", .goal = 1.95, .cpuGoal = 1.75},
             // Posters are written on several threads, the copy waits on the disk: held to real time
             // as it stands, which the load took from 3.2 to 7.7 in the same runs.
             {.measured = "BM_ExportPosters10k", .reference = "BM_ExportPosterBytesCopy10k", .goal = 9.0}});
    benchmark::Shutdown();
    return status;
}
