// Exporting 10,000 films of the 50,000-film collection to the XML files (films and loans) and to
// the CSV files, beside the sqlite3 shell writing the same rows with -csv; posters timed apart.
#include "cvxBenchDatabase.h"
#include "cvxExportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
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

void BM_ExportXml10k(benchmark::State& state)
{
    exporter(state, cvxExportOptions::Format::XML, false);
}
BENCHMARK(BM_ExportXml10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportCsv10k(benchmark::State& state)
{
    exporter(state, cvxExportOptions::Format::CSV, false);
}
BENCHMARK(BM_ExportCsv10k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportPosters10k(benchmark::State& state)
{
    exporter(state, cvxExportOptions::Format::XML, true);
}
BENCHMARK(BM_ExportPosters10k)->Unit(benchmark::kMillisecond)->Iterations(1);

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
BENCHMARK(BM_ExportPosterBytesCopy10k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The sqlite3 shell writing the same films and their loans as CSV.
void BM_ExportSqliteShellCsv10k(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray db = cvxBenchDatabase::collection().toUtf8();
    const QByteArray out = dir.filePath(QStringLiteral("out.csv")).toUtf8();
    const QByteArray command = "sqlite3 -csv '" + db +
                               "' 'SELECT * FROM films WHERE ID % 5 = 0 AND ID <= 50000; "
                               "SELECT * FROM emprunteurs WHERE IDFilm % 5 = 0 AND IDFilm <= 50000 ORDER BY ID;' > '" +
                               out + "'";
    for (auto _ : state)
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sqlite3 failed");
}
BENCHMARK(BM_ExportSqliteShellCsv10k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = cvxBenchDatabase::run({}, {{"BM_ExportXml10k", "BM_ExportSqliteShellCsv10k", 2.0},
                                                  {"BM_ExportCsv10k", "BM_ExportSqliteShellCsv10k", 2.0},
                                                  {"BM_ExportPosters10k", "BM_ExportPosterBytesCopy10k", 2.0}});
    benchmark::Shutdown();
    return status;
}
