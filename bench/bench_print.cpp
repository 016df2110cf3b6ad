// Printing the 50,000-film collection as a list to a PDF file, against a bare loop that draws the
// same titles one per line on the same page; sorting the rows; how soon a cancel is honoured; and
// the memory the run takes.
#include "cvxBenchDatabase.h"
#include "cvxDatabase.h"
#include "cvxPrintEngine.h"
#include "cvxPrintSortList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

const QPageSize kPage(QPageSize::A4);
constexpr int kResolution = 600;

QString outputPath(const char* name)
{
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

void setUpWriter(QPdfWriter& writer)
{
    writer.setResolution(kResolution);
    writer.setPageSize(kPage);
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

cvxPrintJob listJob()
{
    cvxPrintJob job;
    job.database.type = QStringLiteral("RealSQL");
    job.database.filename = cvxBenchDatabase::collection();
    job.selection = cvxPrintJob::Selection::Recherche;
    job.search = cvxBenchDatabase::allFilms();
    job.nomTheme = QStringLiteral("Titre VF - Genre - Durée - Support");
    job.titre = QStringLiteral("Bench");
    job.today = QDate(2026, 12, 16);
    job.triSansArticles = true;
    return job;
}

// Peak resident memory of the process, in MB.
double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The print run: the 50,000 films read, sorted by title and genre, drawn in the first layout.
void BM_PrintList(benchmark::State& state)
{
    qint64 pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(outputPath("list.pdf"));
        setUpWriter(writer);
        cvxPrintEngine engine(listJob());
        bool failed = false;
        engine.onError = [&failed](const cvxError&) {
            failed = true;
        };
        if (engine.Imprimer(&writer) != cvxPrintEngine::Outcome::Done || failed) {
            state.SkipWithError("print failed");
            return;
        }
        pages = engine.num_page;
    }
    state.counters["pages"] = double(pages);
    state.counters["peak RSS MB"] = peakResidentMB();
}
BENCHMARK(BM_PrintList)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: one SELECT of the titles in order, drawn one per line by a bare loop on the same
// page, font and line pitch.
void BM_ReferenceTitles(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reference"));
        db.setDatabaseName(cvxBenchDatabase::collection());
        if (!db.open()) {
            state.SkipWithError("open failed");
            return;
        }
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.exec(QStringLiteral("SELECT TitreVF FROM films ORDER BY TitreVF"))) {
                state.SkipWithError("select failed");
                return;
            }
            QPdfWriter writer(outputPath("reference.pdf"));
            setUpWriter(writer);
            QPainter g(&writer);
            const double e = kResolution / 72.0;
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(qRound(10 * e));
            g.setFont(font);
            const double bottom = writer.height() - 30 * e;
            double y = 75 * e;
            while (q.next()) {
                g.drawText(QPointF(0, y), q.value(0).toString());
                y += 12 * e;
                if (y > bottom) {
                    writer.newPage();
                    y = 75 * e;
                }
            }
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    }
}
BENCHMARK(BM_ReferenceTitles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Part of the run: reading every film once, without its poster, as each of its two passes does.
void BM_ReadAllFilms(benchmark::State& state)
{
    cvxDatabase db;
    if (db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {}) !=
        cvxDatabase::DBOk) {
        state.SkipWithError("connection failed");
        return;
    }
    const cvxDBSearch all = cvxBenchDatabase::allFilms();
    if (!db.SelectID(&all)) {
        state.SkipWithError("select failed");
        return;
    }
    const QList<qint64> ids = db.IDList();
    for (auto _ : state)
        for (qint64 id : ids)
            benchmark::DoNotOptimize(db.ReadID(id, false).TitreVF.size());
    state.counters["films"] = double(ids.size());
}
BENCHMARK(BM_ReadAllFilms)->Unit(benchmark::kMillisecond)->Iterations(1);

// Sorting the 50,000 rows of the sort list by title and genre (the rows made outside the timing).
void BM_SortRows(benchmark::State& state)
{
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(cvxBenchDatabase::collection());
        if (db.open()) {
            QSqlQuery q(db);
            (void)q.exec(QStringLiteral("SELECT ID, Genre, TitreVF FROM films"));
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    for (auto _ : state) {
        state.PauseTiming();
        cvxPrintSortList list;
        list.SetHeadings({QStringLiteral("ID"), QStringLiteral("Genre"), QStringLiteral("TitreVF")});
        for (const QStringList& r : rows)
            list.AddRow(r);
        state.ResumeTiming();
        list.Sort();
        benchmark::DoNotOptimize(list.RowCount());
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_SortRows)->Unit(benchmark::kMillisecond);

// From the cancel request, during the drawing of the pages, to the end of the run.
void BM_CancelLatency(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        QPdfWriter writer(outputPath("cancel.pdf"));
        setUpWriter(writer);
        cvxPrintEngine engine(listJob());
        std::thread run([&] { (void)engine.Imprimer(&writer); });
        while (engine.progressEntry < 1000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QElapsedTimer t;
        t.start();
        engine.cancelRequested = true;
        run.join();
        worst = std::max(worst, double(t.elapsed()));
    }
    state.counters["cancel ms"] = worst;
}
BENCHMARK(BM_CancelLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = cvxBenchDatabase::run();
    benchmark::Shutdown();
    return status;
}
