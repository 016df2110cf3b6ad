// Exporting 10,000 films of the 50,000-film collection to the XML files (films and loans) and to
// the CSV files, beside the sqlite3 shell writing the same rows with -csv; posters timed apart.
#include "cvxBenchDatabase.h"
#include "cvxExportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
    if (cvxBenchDatabase::collection().isEmpty())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
