#include "CommunGlobals.h"
#include "MPref2.h"
#include "Window1.h"
#include "cvxBenchDatabase.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxFilmList.h"
#include "cvxFilmListRow.h"
#include "cvxTextFold.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>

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

void BM_QuickSearchKeystroke(benchmark::State& state)
{
    const Keystroke& k = kKeystrokes[state.range(0)];
    Window1* w = Window1::instance();
    if (!w->isActiveWindow()) {
        w->show();
        QApplication::setActiveWindow(w);
    }
    w->LBListe->ChampsModeListe = cvxBenchDatabase::listColumns();
    w->ZoneRechercheListe = QLatin1String(k.field);
    w->LBLibrarie->selectRow(1);
    // The entry's whole list is on show before the user types, as after a click on the entry.
    w->LBListe->setFocus();
    if (const std::shared_ptr<cvxDBSearch> entry = w->LibrarieSearch(1))
        w->LBListeMiseAJour(*entry);
    // The user clicks into the field first; only the typing is timed.
    w->EFRechercheListe->setFocus();
    const QString letter(QLatin1Char(k.key));
    for (auto _ : state) {
        state.PauseTiming();
        w->LBListe->setFocus();
        w->EFRechercheListe->setText(QLatin1String(k.before));
        w->EFRechercheListe->setFocus();
        w->EFRechercheListe->end(false);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (k.key - 'a'), Qt::NoModifier, letter);
        QCoreApplication::sendEvent(w->EFRechercheListe, &press);
        benchmark::DoNotOptimize(w->LBListe->model()->rowCount());
    }
    state.counters["rows"] = double(w->LBListe->model()->rowCount());
    state.SetLabel(
        QStringLiteral("%1 + %2 in %3").arg(QLatin1String(k.before), letter, QLatin1String(k.field)).toStdString());
}
BENCHMARK(BM_QuickSearchKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The database's share of the same keystrokes: the filtered query read into list rows, no model.
void BM_QuickSearchQuery(benchmark::State& state)
{
    const Keystroke& k = kKeystrokes[state.range(0)];
    const QString text = QLatin1String(k.before) + QLatin1Char(k.key);
    cvxDBSearch all;
    (void)all.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("N'est pas vide"), {}, {});
    QList<cvxFilmListRow> rows;
    for (auto _ : state) {
        Commun::currentDB->SelectAndFillList(rows, Window1::instance()->LBListe->ChampsModeListe, &all,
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
    const QString collection = cvxBenchDatabase::collection();
    if (collection.isEmpty())
        return 1;
    cvxSettingsTable table;
    table.insert(QStringLiteral("preferences_generales/format_dates"), QStringLiteral("JJ/MM/AAAA"));
    table.insert(QStringLiteral("preferences_generales/separateur_decimal"), QStringLiteral(","));
    table.insert(QStringLiteral("preferences_generales/monnaie"), QStringLiteral("€"));
    (void)MPref2::PreferencesAddProfilTable(QStringLiteral("Bench"), table);
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Bench"));
    cvxDatabase db;
    if (db.ConnectDatabase(QStringLiteral("RealSQL"), collection, {}, 0, {}, {}, {}, {}) != cvxDatabase::DBOk)
        return 1;
    Commun::currentDB = &db;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete Window1::instance();
    Commun::currentDB = nullptr;
    return 0;
}
