// The main film list on the 50,000-film database: filling the model from the all-films search
// (beside the sqlite3 shell running the same statement), sorting by each kind of column, painting
// a screenful of a short and of a long list, the memory the filled list holds, the rows of a run's
// films leaving the list (beside the fill), and the selection the list's menu reads after a stopped
// run (beside the one at start).
#include "MPref2.h"
#include "cvxBenchDatabase.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmList.h"
#include "cvxFilmListRow.h"
#include "cvxFilmListTable.h"
#include "cvxFilmsDelegate.h"
#include "cvxFilmsModel.h"
#include "cvxSearchSQL.h"
#include "cvxShellWord.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

namespace {

// The statement the fill runs, with its values written in (the all-films search has none to quote).
QString fillStatement()
{
    QStringList selected;
    for (const QString& column : cvxBenchDatabase::listColumns()) {
        const QString name = cvxSearchSQL::ListColumn(column);
        if (!name.isEmpty() && !cvxSearchSQL::ListFixedColumns().contains(name) && !selected.contains(name))
            selected << name;
    }
    const cvxDBSearch search = cvxBenchDatabase::allFilms();
    const cvxSearchSQL::Statement statement = cvxSearchSQL(false, {}).List(selected, &search, {}, {});
    return statement.values.isEmpty() ? statement.sql : QString();
}

bool connect(cvxDatabase& db, benchmark::State& state)
{
    if (db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {}) ==
        cvxDatabase::DBOk)
        return true;
    state.SkipWithError("connection failed");
    return false;
}

// The list filled once, shared by the sort and paint benchmarks.
cvxFilmsModel& filledModel()
{
    static cvxFilmsModel* model = [] {
        auto* m = new cvxFilmsModel;
        m->SetColumns(cvxBenchDatabase::listColumns().mid(1), false);
        cvxDatabase db;
        if (db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {}) ==
            cvxDatabase::DBOk) {
            const cvxListSettings settings = cvxListSettings::FromProfile();
            cvxFilmListTable table;
            db.SelectAndFillTable(table, m->Fields(), nullptr, settings);
            m->SetListSettings(settings);
            m->SetTable(std::move(table));
        }
        return m;
    }();
    return *model;
}

// The film list of the window, its columns those of the benchmarks, shown in its own view; the
// table of every film, read for its columns, to put in it.
std::optional<cvxFilmListTable> shownList(cvxFilmList& list, benchmark::State& state)
{
    list.InitialiseColonnes(cvxBenchDatabase::listColumns().mid(1), false, {}, 0, {});
    cvxDatabase db;
    if (!connect(db, state))
        return std::nullopt;
    const cvxListSettings settings = cvxListSettings::FromProfile();
    cvxFilmListTable read;
    db.SelectAndFillTable(read, list.ChampsModeListe, nullptr, settings);
    if (db.errorCode() != 0 || read.rowCount() < 49000) {
        state.SkipWithError("fill failed");
        return std::nullopt;
    }
    list.Model()->SetListSettings(settings);
    list.resize(1200, 800);
    list.show();
    return read;
}

} // namespace

// Search to a filled, title-sorted model: what the main window does for the all-films entry.
static void BM_ListFillAllFilms(benchmark::State& state)
{
    cvxDatabase db;
    if (!connect(db, state))
        return;
    const cvxDBSearch search = cvxBenchDatabase::allFilms();
    const double before = cvxBenchDatabase::residentMB();
    for (auto _ : state) {
        cvxFilmsModel model;
        model.SetColumns(cvxBenchDatabase::listColumns().mid(1), false);
        // Read once per fill, as the main window does.
        const cvxListSettings settings = cvxListSettings::FromProfile();
        cvxFilmListTable table;
        db.SelectAndFillTable(table, model.Fields(), &search, settings);
        if (db.errorCode() != 0)
            state.SkipWithError("fill failed");
        model.SetListSettings(settings);
        model.SetTable(std::move(table));
        model.sort(0, Qt::AscendingOrder);
        state.counters["rows"] = double(model.rowCount());
        state.PauseTiming();
        state.counters["list_MB"] = cvxBenchDatabase::residentMB() - before;
        state.counters["resident_MB"] = cvxBenchDatabase::residentMB();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListFillAllFilms)->Unit(benchmark::kMillisecond);

// The same statement stepped through the Qt driver, every value converted as it hands them over.
static void BM_ListDriverStepAllFilms(benchmark::State& state)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-driver"));
    db.setDatabaseName(cvxBenchDatabase::collection());
    const QString sql = fillStatement();
    if (!db.open() || sql.isEmpty()) {
        state.SkipWithError("no statement");
        return;
    }
    for (auto _ : state) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            state.SkipWithError("query failed");
        qint64 rows = 0;
        const int columns = query.record().count();
        while (query.next()) {
            for (int i = 0; i < columns; ++i)
                benchmark::DoNotOptimize(query.value(i).toString());
            ++rows;
        }
        state.counters["rows"] = double(rows);
    }
}
BENCHMARK(BM_ListDriverStepAllFilms)->Unit(benchmark::kMillisecond);

// The sqlite3 shell running the fill's statement, its output sent to /dev/null.
static void BM_ListSqliteShellAllFilms(benchmark::State& state)
{
    const QString sql = fillStatement();
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("fill.sql"));
    QFile file(script);
    if (sql.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no statement");
        return;
    }
    file.write((sql + QLatin1String(";\n")).toUtf8());
    file.close();
    const QByteArray command = QByteArrayLiteral("sqlite3 ") + cvxShellWord(cvxBenchDatabase::collection()) +
                               QByteArrayLiteral(" < ") + cvxShellWord(script) + QByteArrayLiteral(" > /dev/null");
    for (auto _ : state)
        if (cvxBenchDatabase::runProgram(state, command) != 0)
            state.SkipWithError("sqlite3 failed");
}
BENCHMARK(BM_ListSqliteShellAllFilms)->Unit(benchmark::kMillisecond);

// Sorting 50,000 rows by one column of each kind, each run reversing the order of the last.
static void BM_ListSort(benchmark::State& state, const QString& key)
{
    cvxFilmsModel& model = filledModel();
    const int column = int(model.Fields().indexOf(key));
    if (column < 0 || model.rowCount() == 0) {
        state.SkipWithError("no column");
        return;
    }
    bool ascending = true;
    for (auto _ : state) {
        model.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        ascending = !ascending;
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK_CAPTURE(BM_ListSort, title, QStringLiteral("TitreVF"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSort, number, QStringLiteral("Duree"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSort, price, QStringLiteral("EntreePrix"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSort, date, QStringLiteral("EntreeDate"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSort, text, QStringLiteral("Genre"))->Unit(benchmark::kMillisecond);

// One screenful of the list painted, scrolled to its middle, with 500 rows or with all of them.
static void BM_ListPaintScreenful(benchmark::State& state)
{
    cvxFilmsModel& source = filledModel();
    cvxFilmsModel model;
    model.SetColumns(cvxBenchDatabase::listColumns().mid(1), false);
    model.SetListSettings(source.ListSettings());
    QList<cvxFilmListRow> rows;
    const int count = std::min(int(state.range(0)), source.rowCount());
    for (int r = 0; r < count; ++r) {
        cvxFilmListRow row;
        row.id = source.RowID(r);
        row.sortKey = source.SortKey(r);
        row.state = source.RowState(r);
        for (int c = 0; c < source.columnCount(); ++c)
            row.cells << source.CellText(r, c);
        rows << row;
    }
    model.SetRows(std::move(rows));

    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(new cvxFilmsDelegate(&view));
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.resize(1200, 800);
    view.show();
    view.scrollTo(model.index(count / 2, 0), QAbstractItemView::PositionAtTop);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_ListPaintScreenful)->Arg(500)->Arg(50000)->Unit(benchmark::kMillisecond);

// After a run over films, the rows of the films that left the list go: the list shown in its own
// view, all 50,000 rows selected, 4,900 of them leave, one row in ten, each a run of its own (the
// hardest order for the selection); the view lays its rows out again after.
static void BM_ListRowsLeaveAfterARun(benchmark::State& state)
{
    cvxFilmList list;
    const std::optional<cvxFilmListTable> read = shownList(list, state);
    if (!read)
        return;
    constexpr int kLeaving = 4900;
    for (auto _ : state) {
        state.PauseTiming();
        cvxFilmListTable table = *read;
        list.Model()->SetTable(std::move(table));
        if (!list.TrierParDefaut()) {
            state.SkipWithError("the list did not sort");
            break;
        }
        list.selectAll();
        QSet<qint64> leaving;
        for (int i = 0; i < kLeaving; ++i)
            leaving.insert(list.RowID(i * 10));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        list.RetirerFilms(leaving);
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (list.Model()->rowCount() != int(read->rowCount()) - kLeaving ||
            list.selectionModel()->selectedRows().size() != list.Model()->rowCount())
            state.SkipWithError("rows or selection wrong");
        state.counters["rows_left"] = double(list.Model()->rowCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListRowsLeaveAfterARun)->Unit(benchmark::kMillisecond);

// What the list's menu reads first, the selected films, on the 50,000 rows: all of them selected at
// start (Select All), or those a stopped run did not do, one row in ten done, selected as the run's
// end selects them.
static void BM_ListMenuSelection(benchmark::State& state, bool afterARun)
{
    cvxFilmList list;
    std::optional<cvxFilmListTable> read = shownList(list, state);
    if (!read)
        return;
    list.Model()->SetTable(std::move(*read));
    if (afterARun) {
        QSet<qint64> notDone;
        for (int row = 0; row < list.Model()->rowCount(); ++row)
            if (row % 10 != 0)
                notDone.insert(list.RowID(row));
        list.SelectionnerFilms(notDone);
    } else {
        list.selectAll();
    }
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.SelectedIDs());
    state.counters["selected"] = double(list.SelectedIDs().size());
}
BENCHMARK_CAPTURE(BM_ListMenuSelection, at_start, false)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListMenuSelection, after_a_stopped_run, true)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = cvxBenchDatabase::run(
        [] {
            cvxBenchDatabase::useListProfile();
            return true;
        },
        // In about thirty runs of --pairs, half of them beside a busy loop on each core, other
        // programs' load at 15 to 60 besides. The fill's work is on several threads, held to its real
        // time as it stands: 0.57-1.22, the goal some 15 % past it. Rows leaving one by one took five
        // times the fill, against 0.15-0.27 now. The menu's selection computes on one thread:
        // 1.10-1.14 in CPU time, 0.94-1.14 in real time less the load (0.92-1.33 as it stood).
        {{.measured = "BM_ListFillAllFilms", .reference = "BM_ListSqliteShellAllFilms", .goal = 1.4},
         {.measured = "BM_ListRowsLeaveAfterARun", .reference = "BM_ListFillAllFilms", .goal = 0.5},
         {.measured = "BM_ListMenuSelection/after_a_stopped_run",
          .reference = "BM_ListMenuSelection/at_start",
          .goal = 1.4,
          .cpuGoal = 1.4}});
    benchmark::Shutdown();
    return status;
}
