#include "CSVParser.h"
#include "cvxImportReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class NoReport : public cvxImport::Report
{
public:
    void AddMessage(const QString&, qint64) override {}
    void SetProgression(qint64, qint64, const QString&) override {}
    [[nodiscard]] bool Cancelled() const override { return false; }
};

// A films file as the export writes it: 37 fields a line, some quoted, accents in UTF-8.
QString filmsFile(const QTemporaryDir& dir, int films)
{
    const QString path = dir.filePath(QStringLiteral("films.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    for (int id = 1; id <= films; ++id) {
        QByteArray line = QByteArray::number(id) + ",2024-01-01 10:00:00,\"Le film n\xc2\xb0 " +
                          QByteArray::number(id) +
                          ", \xc3\xa9"
                          "dition\",Original,Drame,France,1999,105,7,\"Un synopsis assez long, avec "
                          "des virgules, et des \"\"guillemets\"\".\",\"Acteur A, Acteur B\",R\xc3\xa9"
                          "alisateur,,DVD,1,"
                          "Standard,2,fr,fr,fr,,Achat,Magasin,2024-01-01,\"12,50\",NON,,,0000-00-00,0,NON,OUI,REF" +
                          QByteArray::number(id) + ",,,/films/" + QByteArray::number(id) + ".mkv,Fichier\n";
        f.write(line);
    }
    return path;
}

void BM_ParseFilmsCsv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = filmsFile(dir, static_cast<int>(state.range(0)));
    qint64 fields = 0;
    for (auto _ : state) {
        CSVParser parser;
        parser.newLine = [&fields](CSVParser&, qint64, const QList<QByteArray>& f) {
            fields += f.size();
        };
        parser.parse(path);
    }
    benchmark::DoNotOptimize(fields);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseFilmsCsv)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReadFilmsCsv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = filmsFile(dir, static_cast<int>(state.range(0)));
    qint64 films = 0;
    for (auto _ : state) {
        cvxImport::Data data;
        data.EmpruntsImport.emplace();
        data.ImportParameters = QVariantHash{{cvxImport::kMoviePath, path},
                                             {cvxImport::kSeparator, QStringLiteral(",")},
                                             {cvxImport::kEncoding, QStringLiteral("UTF8")},
                                             {cvxImport::kIgnore1stLine, false},
                                             {cvxImport::kForceFilmVu, false}};
        NoReport report;
        cvxImport::Reader(data, report).ThreadAction(cvxImport::CSVSource);
        films = data.FilmsImport.size();
    }
    if (films != state.range(0))
        state.SkipWithError("not every film was read");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadFilmsCsv)->Arg(50000)->Unit(benchmark::kMillisecond);

// The memory that 50,000 films read for the review hold, each with its thumbnail and its columns
// filled, against the 200 MB goal of the import window.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

void BM_ReviewMemory(benchmark::State& state)
{
    QImage poster(400, 565, QImage::Format_RGB32);
    poster.fill(Qt::darkCyan);
    double megabytes = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        cvxImport::Data data;
        for (int id = 0; id < state.range(0); ++id) {
            cvxImport::Film film;
            for (int k = 0; k < cvxImport::kFilmKeyCount; ++k)
                film.insert(cvxImport::FilmKeys()[size_t(k)], QStringLiteral("value %1 of film %2").arg(k).arg(id));
            film.Affiche = cvxImport::Thumbnail(poster);
            data.FilmsImport.append(std::move(film));
        }
        megabytes = double(residentBytes() - before) / (1024 * 1024);
        benchmark::DoNotOptimize(data.FilmsImport.size());
    }
    state.counters["MB"] = megabytes;
}
BENCHMARK(BM_ReviewMemory)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
