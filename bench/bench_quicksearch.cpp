#include "CommunGlobals.h"
#include "MPref2.h"
#include "Window1.h"
#include "cvxBenchDatabase.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmList.h"
#include "cvxFilmListRow.h"
#include "cvxTextFold.h"
#include "cvxWindow1Parts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// A keystroke in the quick search field on the 50,000-film database, up to the refilled list.
struct Keystroke
{
    const char* before; // the field's text before the key
    char key;
    const char* field;
};

const Keystroke kKeystrokes[] = {
    {"", 'g', "TitreVF"},     // the first letter: most of the collection stays
    {"gh", 'o', "TitreVF"},   // a word under way: one film in ten or so
    {"ghos", 't', "TitreVF"}, // the whole word
    {"", 'q', "Synopsis"},    // long texts, nothing found: the query alone
};

// The window's parts, found by their names as the tests find them.
Window1* gWindow = nullptr;

Window1* window()
{
    if (!gWindow)
        gWindow = Window1::instance();
    return gWindow;
}

// The window with the entry's whole list on show and the quick search in the field given; null
// (the benchmark skipped) when a part is missing.
Window1* showEntry(benchmark::State& state, const char* field)
{
    Window1* w = window();
    if (!w->isActiveWindow()) {
        w->show();
        QApplication::setActiveWindow(w);
    }
    cvxFilmList* list = cvxWindow1Parts::LBListe(w);
    QLineEdit* edit = cvxWindow1Parts::EFRechercheListe(w);
    if (!list || !edit) {
        state.SkipWithError("the window has no film list or quick search field");
        return nullptr;
    }
    list->ChampsModeListe = cvxBenchDatabase::listColumns();
    // The field from the quick search's own menu, with nothing typed yet: the list stays as it is.
    edit->clear();
    cvxWindow1Parts::chooseQuickSearchField(w, QLatin1String(field));
    if (cvxWindow1Parts::quickSearchField(w) != QLatin1String(field)) {
        state.SkipWithError("the quick search's menu did not take the field");
        return nullptr;
    }
    cvxWindow1Parts::LBLibrarie(w)->selectRow(1);
    if (!w->LibrarieSearch(1)) {
        state.SkipWithError("the library has no entry for every film");
        return nullptr;
    }
    return w;
}

// The list a user sees before the key: the entry's whole list, as after a click on the entry, or
// the list the letters already typed left.
void showListBefore(Window1* w, const Keystroke& k)
{
    cvxFilmList* list = cvxWindow1Parts::LBListe(w);
    QLineEdit* field = cvxWindow1Parts::EFRechercheListe(w);
    list->setFocus();
    w->LBListeMiseAJour(*w->LibrarieSearch(1));
    // The user clicks into the field, then types.
    field->setFocus();
    field->setText(QLatin1String(k.before));
    field->end(false);
}

void BM_QuickSearchKeystroke(benchmark::State& state)
{
    const Keystroke& k = kKeystrokes[state.range(0)];
    Window1* w = showEntry(state, k.field);
    if (!w)
        return;
    cvxFilmList* list = cvxWindow1Parts::LBListe(w);
    QLineEdit* field = cvxWindow1Parts::EFRechercheListe(w);
    const QString letter(QLatin1Char(k.key));
    for (auto _ : state) {
        state.PauseTiming();
        showListBefore(w, k);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (k.key - 'a'), Qt::NoModifier, letter);
        QCoreApplication::sendEvent(field, &press);
        benchmark::DoNotOptimize(list->model()->rowCount());
    }
    state.counters["rows"] = double(list->model()->rowCount());
    state.SetLabel(
        QStringLiteral("%1 + %2 in %3").arg(QLatin1String(k.before), letter, QLatin1String(k.field)).toStdString());
}
// Each key is typed over a list filled again, untimed: a fixed count keeps the run short.
BENCHMARK(BM_QuickSearchKeystroke)->DenseRange(0, 3)->Iterations(20)->Unit(benchmark::kMillisecond);

// The entry's whole list filled again, as a click on the entry does: from the whole list (0), or
// from the list a quick search left (1). What the quick search keeps from a fill must not make it
// slower.
void BM_QuickSearchEntryFill(benchmark::State& state)
{
    const Keystroke& k = kKeystrokes[0];
    Window1* w = showEntry(state, k.field);
    if (!w)
        return;
    cvxFilmList* list = cvxWindow1Parts::LBListe(w);
    QLineEdit* field = cvxWindow1Parts::EFRechercheListe(w);
    const std::shared_ptr<cvxDBSearch> entry = w->LibrarieSearch(1);
    const bool afterSearch = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        list->setFocus();
        w->LBListeMiseAJour(*entry);
        if (afterSearch) {
            field->setFocus();
            field->setText(QString(QLatin1Char(k.key)));
            list->setFocus();
        }
        state.ResumeTiming();
        w->LBListeMiseAJour(*entry);
        benchmark::DoNotOptimize(list->model()->rowCount());
    }
    state.counters["rows"] = double(list->model()->rowCount());
    state.SetLabel(afterSearch ? "after a quick search" : "from the whole list");
}
BENCHMARK(BM_QuickSearchEntryFill)->DenseRange(0, 1)->Iterations(10)->Unit(benchmark::kMillisecond);

// The database's share of the same keystrokes: the filtered query read into list rows, no model.
void BM_QuickSearchQuery(benchmark::State& state)
{
    const Keystroke& k = kKeystrokes[state.range(0)];
    const QString text = QLatin1String(k.before) + QLatin1Char(k.key);
    cvxDBSearch all;
    (void)all.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("N'est pas vide"), {}, {});
    QList<cvxFilmListRow> rows;
    for (auto _ : state) {
        Commun::currentDB->SelectAndFillList(rows, cvxWindow1Parts::LBListe(window())->ChampsModeListe, &all,
                                             cvxListSettings::FromProfile(), text, QLatin1String(k.field));
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = double(rows.size());
    state.SetLabel(QStringLiteral("%1 in %2").arg(text, QLatin1String(k.field)).toStdString());
}
BENCHMARK(BM_QuickSearchQuery)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The filtered statement's scan of every film with the connection's LIKE, which folds the case of
// every alphabet, beside SQLite's own LIKE (ASCII letters only) on another connection to the same
// file: the cost of the folding when the list must be asked of the database.
struct Scan
{
    const char* column;
    const char* pattern;
};
const Scan kScans[] = {
    {"TitreVF", "%gho%"},
    {"Synopsis", "%q%"},
};

void BM_LikeScan(benchmark::State& state)
{
    const Scan& scan = kScans[state.range(0)];
    const bool folded = state.range(1) == 1;
    const QString name = folded ? QStringLiteral("bench-folded") : QStringLiteral("bench-builtin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(cvxBenchDatabase::collection());
        if (!db.open() || (folded && !cvxTextFold::InstallLike(db))) {
            state.SkipWithError("cannot open the collection");
            return;
        }
        QSqlQuery query(db);
        query.prepare(QLatin1String("SELECT count(*) FROM films WHERE ") + QLatin1String(scan.column) +
                      QLatin1String(" LIKE ? ESCAPE '!'"));
        qint64 found = 0;
        for (auto _ : state) {
            query.addBindValue(QLatin1String(scan.pattern));
            query.exec();
            query.next();
            found = query.value(0).toLongLong();
        }
        state.counters["rows"] = double(found);
        state.SetLabel(std::string(folded ? "folding LIKE " : "SQLite's LIKE ") + scan.column + " " + scan.pattern);
    }
    QSqlDatabase::removeDatabase(name);
}
BENCHMARK(BM_LikeScan)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    cvxDatabase db;
    const int status = cvxBenchDatabase::run([&db] {
        cvxSettingsTable table;
        table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
        table.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
        table.insert(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("€"));
        (void)MPref2::PreferencesAddProfilTable(QStringLiteral("Bench"), table);
        MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Bench"));
        if (db.ConnectDatabase(QStringLiteral("RealSQL"), cvxBenchDatabase::collection(), {}, 0, {}, {}, {}, {}) !=
            cvxDatabase::DBOk)
            return false;
        Commun::currentDB = &db;
        return true;
    });
    benchmark::Shutdown();
    delete gWindow;
    Commun::currentDB = nullptr;
    return status;
}
