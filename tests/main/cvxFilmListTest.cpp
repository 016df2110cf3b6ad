/*
 * Checks the film list widget through its public calls, its Qt model and its selection model. One
 * group of tests puts three rows straight into the model and drives selection, typing and the
 * context menu. A second fills the list from a small SQLite file and compares it with what the
 * sqlite3 shell reads from that file, so the expected rows don't come from the code under test.
 * The last removes films from sixty generated rows and checks order, selection and current row.
 * Throughout, column 0 is the state column, so the setting's own columns start at 1.
 */
#include "cvxFilmList.h"
#include "cvxBuiltInSearches.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFilmsModel.h"
#include "cvxListSettings.h"
#include "cvxStartPreferences.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

// The film list alone, three films in its model.
class FilmListAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One column is asked for, yet each row below carries two cells: an empty one for the
        // state column, then the title.
        list.Model()->SetColumns({QStringLiteral("TitreVF")}, false);
        QList<cvxFilmListRow> rows;
        // Neither the IDs nor the titles are in sorted order, so a result in row order can't be
        // mistaken for a sorted one.
        for (const auto& [id, title] : {std::pair{30, "Zorro"}, {10, "Alien"}, {20, "Brazil"}})
            rows << cvxFilmListRow{id, QLatin1String(title), {QString(), QLatin1String(title)}};
        list.Model()->SetRows(std::move(rows));
        list.resize(400, 200);
        list.show();
        // A fatal failure here keeps the test body from running, so no test sends keys or opens a
        // menu over a window that isn't on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Replaces the selection with whole rows, given by row number and not by film ID. It goes
    // through the selection model and leaves the current index where it is.
    void select(std::initializer_list<int> rows)
    {
        list.clearSelection();
        for (const int row : rows)
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    cvxFilmList list;
};

} // namespace

TEST_F(FilmListAlone, SelectedFilmsComeTopToBottomWhateverTheOrderPicked)
{
    // Row 2 is film 20 and row 0 is film 30. Picked bottom first, they must still come back as 30,
    // 20.
    select({2, 0});
    EXPECT_EQ(list.SelectedIDs(), QList<qint64>({30, 20}));
    select({});
    EXPECT_TRUE(list.SelectedIDs().isEmpty());

    // The signal a right click would raise is emitted by hand. The list must pass it on once, even
    // with nothing selected.
    QSignalSpy asked(&list, &cvxFilmList::menuAsked);
    emit list.customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(asked.count(), 1);
}

// A run over the films selected (Ctrl+A, Mark as seen stopped) leaves those not done selected and
// the current row on the first of them: typing a title's first letters still finds it, as before.
TEST_F(FilmListAlone, TypingATitlesFirstLettersFindsItAfterARunAsBefore)
{
    list.setFocus();
    list.setCurrentIndex(list.model()->index(0, 1));
    // Reads column 1 of the current row whichever column is current, so a search or a selection
    // that changes the current column doesn't alter what is compared.
    const auto currentTitle = [this] {
        return list.currentIndex().siblingAtColumn(1).data().toString();
    };
    const std::pair<const char*, std::function<void()>> befores[] = {
        {"before a run",
         [] {
         }},
        {"after a run that leaves films selected",
         [this] {
             list.SelectionnerFilms({30, 20});
         }},
    };
    for (const auto& [name, before] : befores) {
        SCOPED_TRACE(name);
        // Both passes start from Zorro, so the Brazil reached in the first can't satisfy the
        // second.
        list.setCurrentIndex(list.model()->index(0, 1));
        before();
        // An empty search string resets the text Qt gathers from keys typed close together.
        // Without it the second pass could search for "brbr".
        list.keyboardSearch(QString());
        QTest::keyClicks(&list, QStringLiteral("br"));
        EXPECT_EQ(currentTitle().toStdString(), "Brazil");
    }
}

TEST_F(FilmListAlone, MenuEnablesMultipleEditForSeveralFilmsAndHandsOutTheChoice)
{
    const struct
    {
        qsizetype selected;
        bool enabled;
    } cases[] = {{1, false}, {3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        cvxListContextMenu::State state;
        state.selected = c.selected;
        // Three outcomes: empty if the menu or the entry was not found, otherwise whether the
        // entry was enabled.
        std::optional<bool> seen;
        // Queued before ShowMenu, which returns only once the menu has closed. The captures by
        // reference hold because the locals outlive that call.
        QTimer::singleShot(0, &list, [&] {
            // The menu is open by the time its event loop runs this.
            (void)QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                if (action->text() != QLatin1String("Multiple edit"))
                    continue;
                seen = action->isEnabled();
                if (action->isEnabled()) {
                    // Return triggers the active entry and closes the menu, hence the return
                    // without a call to close.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            // Reached when the entry is disabled or absent. The menu has to be closed here, or
            // ShowMenu would go on waiting.
            menu->close();
        });
        QSignalSpy chosen(&list, &cvxFilmList::menuChosen);
        list.ShowMenu(state);
        ASSERT_TRUE(seen.has_value()) << "no Multiple edit entry";
        EXPECT_EQ(*seen, c.enabled);
        // The disabled entry must hand out no choice at all, and the enabled one exactly one.
        ASSERT_EQ(chosen.count(), c.enabled ? 1 : 0);
        if (c.enabled) {
            EXPECT_EQ(chosen.first().first().value<cvxListContextMenu::Choice>().action,
                      cvxListContextMenu::Action::EditionMultiple);
        }
    }
}

namespace {

// The film list alone over a small SQLite film database, its columns from a list setting.
class FilmListOverDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        path = cvxDatabaseTest::newFilmDatabase();
        ASSERT_EQ(cvxDatabaseTest::connectFile(db, path), cvxDatabase::DBOk);
        // Alphaville alone has Sortie at OUI, so it tells apart searches with and without such
        // films. The title with a percent sign serves the quick filter.
        cvxTest::sqliteShell(path, QStringLiteral("INSERT INTO films (ID, TitreVF, Annee, Sortie) VALUES "
                                                  "(1, 'Alien', '1979', 'NON'), (2, 'Brazil', '1985', 'NON'), "
                                                  "(3, 'Aliens', '1986', 'NON'), (4, 'Alphaville', '1965', 'OUI'), "
                                                  "(5, '100% Alien', '2001', 'NON');"));
        list.resize(500, 200);
        list.InitialiseColonnes({QStringLiteral("TitreVF"), QStringLiteral("Annee")}, false, {}, 0, {});
    }

    // The list's films as "ID title year", by ID.
    [[nodiscard]] std::string listed() const
    {
        // Keyed by ID, the map gives the same order as the shell's ORDER BY ID, however the list
        // is sorted.
        QMap<qint64, QString> rows;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            rows.insert(list.RowID(row), list.model()->index(row, 1).data().toString() + u'|' +
                                             list.model()->index(row, 2).data().toString());
        QStringList out;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out << QString::number(it.key()) + u'|' + it.value();
        return out.join(u'\n').toStdString();
    }

    // What the sqlite3 shell finds, in the same form.
    [[nodiscard]] std::string cli(const QString& where) const
    {
        // The shell separates columns with a vertical bar by default, which is why listed() joins
        // with one. Trimming drops the final newline.
        return cvxTest::sqliteShell(
                   path, QStringLiteral("SELECT ID, TitreVF, Annee FROM films WHERE %1 ORDER BY ID;").arg(where))
            .trimmed()
            .toStdString();
    }

    QString path;
    cvxDatabase db;
    cvxFilmList list;
};

} // namespace

TEST_F(FilmListOverDatabase, FillsWithTheSearchsFilmsNarrowedByTheQuickFilter)
{
    const cvxDBSearch all = cvxBuiltInSearches::TousMesFilms(false);
    // The third field is the SQL condition for the same films. For "0%" it uses instr, which takes
    // the percent sign literally where LIKE would read a wildcard; film 5 is the match. The
    // condition 0 is false for every row, so "zzz" expects an empty list.
    const struct
    {
        const char* text;
        const char* column;
        const char* where;
    } cases[] = {
        {"", "", "Sortie <> 'OUI'"},
        {"alien", "TitreVF", "Sortie <> 'OUI' AND TitreVF LIKE '%alien%'"},
        {"198", "Annee", "Sortie <> 'OUI' AND Annee LIKE '%198%'"},
        {"0%", "TitreVF", "Sortie <> 'OUI' AND instr(TitreVF, '0%') > 0"},
        {"zzz", "TitreVF", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The same list is refilled for each case, so a fill must also clear the rows of the one
        // before.
        ASSERT_TRUE(list.Remplir(&db, &all, {}, QLatin1String(c.text), QLatin1String(c.column)));
        EXPECT_EQ(listed(), cli(QLatin1String(c.where)));
    }
    // Sorted on the first column, as a fill always leaves it.
    EXPECT_EQ(list.horizontalHeader()->sortIndicatorSection(), 0);
}

TEST_F(FilmListOverDatabase, AFailedReadLeavesTheListAsItWasAndSaysSo)
{
    const cvxDBSearch all = cvxBuiltInSearches::TousMesFilms(false);
    ASSERT_TRUE(list.Remplir(&db, &all, {}, {}, {}));
    const std::string before = listed();
    // Without films in the list first, keeping them and losing them would look the same.
    ASSERT_FALSE(before.empty());
    cvxTest::sqliteShell(path, QStringLiteral("DROP TABLE films;"));
    EXPECT_FALSE(list.Remplir(&db, &all, {}, {}, {}));
    EXPECT_EQ(listed(), before);
    EXPECT_NE(db.errorCode(), 0);
}

TEST_F(FilmListOverDatabase, ColumnsFontAndWidthsComeFromTheSettingAndGoBackTheSameWay)
{
    // The widths are for the state column, TitreVF and Note in that order: 120 comes back as 20,
    // 300 is kept, and 10 is raised to 80.
    list.InitialiseColonnes({QStringLiteral("TitreVF"), QStringLiteral("Note")}, true, QStringLiteral("System"), 14,
                            QStringLiteral("120,300,10"));
    EXPECT_EQ(list.ChampsModeListe, QStringList({QString(), QStringLiteral("TitreVF"), QStringLiteral("Note")}));
    // The state column keeps its width; the graphic rating no less than its stars need.
    EXPECT_EQ(list.LargeursColonnes().toStdString(), "20,300,80");
    EXPECT_EQ(list.PoliceNom().toStdString(), "System");
    EXPECT_EQ(list.PoliceTaille(), 14);
    EXPECT_EQ(list.font().pixelSize(), 14);

    list.ChoisirTaille(16);
    EXPECT_EQ(list.font().pixelSize(), 16);
    list.ChoisirPolice(QStringLiteral("Courier"));
    EXPECT_EQ(list.font().family().toStdString(), "Courier");
    EXPECT_EQ(list.PoliceNom().toStdString(), "Courier");
    // The font before this is Courier, so "System" can't be left over: the lower-case name was
    // accepted and given back in its usual spelling.
    list.ChoisirPolice(QStringLiteral("system"));
    EXPECT_EQ(list.PoliceNom().toStdString(), "System");
}

TEST_F(FilmListOverDatabase, RemovedFilmsLeaveTheirRowsOnly)
{
    const cvxDBSearch all = cvxBuiltInSearches::TousMesFilms(true);
    ASSERT_TRUE(list.Remplir(&db, &all, {}, {}, {}));
    qint64 looked = 0;
    // Film 99 is not in the list and is passed over. The progress value ends at 5, the rows looked
    // at, not the 3 IDs asked for or the 2 removed.
    list.RetirerFilms({2, 4, 99}, [&](qint64 done) { looked = done; });
    EXPECT_EQ(looked, 5);
    // The films are still in the file, so the shell has to exclude them by condition: only the
    // list's rows went.
    EXPECT_EQ(listed(), cli(QStringLiteral("ID NOT IN (2, 4)")));
}

namespace {

struct LeavingCase
{
    const char* name;
    // Of 60 rows, films 1 to 60 top to bottom: the films that leave, those selected, the current one.
    QList<qint64> leaving;
    QList<qint64> selected;
    // A film ID, which must not be among those leaving, since the test expects it to stay current.
    qint64 current;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw contents.
void PrintTo(const LeavingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both ends are included when the step lands on them: every(3, 1, 60) gives 1, 4, up to 58. The
// step must be positive or the loop won't end.
QList<qint64> every(int step, int from, int to)
{
    QList<qint64> ids;
    for (int id = from; id <= to; id += step)
        ids << id;
    return ids;
}

class RowsLeaving : public ::testing::TestWithParam<LeavingCase>
{
};

} // namespace

// Rows leave by runs of neighbours, or all at once when they are many: the rows left are the others
// in their order, the films selected that stay are selected and they alone, the current film stays
// current, and the model keeps its contract throughout.
TEST_P(RowsLeaving, TheOthersStayAsTheyWere)
{
    cvxFilmList list;
    list.Model()->SetColumns({QStringLiteral("TitreVF")}, false);
    QList<cvxFilmListRow> rows;
    for (int id = 1; id <= 60; ++id)
        rows << cvxFilmListRow{
            id, QStringLiteral("%1").arg(id, 3, 10, QLatin1Char('0')), {QString(), QStringLiteral("Film %1").arg(id)}};
    list.Model()->SetRows(std::move(rows));
    list.resize(400, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Created once the rows are in, so it watches the removal. In Fatal mode a broken model rule
    // aborts the program on the spot.
    const QAbstractItemModelTester tester(list.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const LeavingCase& c = GetParam();
    for (int row = 0; row < 60; ++row)
        if (c.selected.contains(list.RowID(row)))
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Film n is on row n - 1. NoUpdate moves the current index without touching the selection just
    // made.
    list.selectionModel()->setCurrentIndex(list.model()->index(int(c.current) - 1, 0), QItemSelectionModel::NoUpdate);

    list.RetirerFilms(QSet<qint64>(c.leaving.cbegin(), c.leaving.cend()));

    QList<qint64> left;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        left << list.RowID(row);
    QList<qint64> others;
    QList<qint64> stillSelected;
    for (qint64 id = 1; id <= 60; ++id) {
        if (c.leaving.contains(id))
            continue;
        others << id;
        if (c.selected.contains(id))
            stillSelected << id;
    }
    EXPECT_EQ(left, others);
    EXPECT_EQ(list.SelectedIDs(), stillSelected);
    // Asked of Qt's selection model too, so that a row selected in excess would show.
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), stillSelected.size());
    // The current row's number may change, but not its film: in ThreeRuns film 10 goes from row 9
    // to row 6, as films 2, 3 and 4 leave above it.
    EXPECT_EQ(list.RowID(list.currentIndex().row()), c.current);
}

// The cases differ in their runs of neighbours: 3 in ThreeRuns, one of them at the very end, 20 in
// OneRowInThree, 15 in NoneSelected and 30 in the two others. In SomeSelectedManyRuns, selected
// films both leave (2, 4, 6) and stay (1, 11, 21).
INSTANTIATE_TEST_SUITE_P(List, RowsLeaving,
                         ::testing::Values(LeavingCase{"ThreeRuns", {2, 3, 4, 20, 58, 59, 60}, every(1, 1, 60), 10},
                                           LeavingCase{"OneRowInThree", every(3, 1, 60), every(1, 1, 60), 35},
                                           LeavingCase{"SomeSelectedManyRuns", every(2, 2, 60),
                                                       every(5, 1, 60) << 2 << 4, 21},
                                           LeavingCase{"NoneSelected", every(4, 1, 60), {}, 2},
                                           LeavingCase{"NoneSelectedManyRuns", every(2, 1, 60), {}, 2}),
                         [](const ::testing::TestParamInfo<LeavingCase>& p) { return std::string(p.param.name); });

// A list whose selection model is gone (deleted with the view's model still set) takes its rows out
// in one reset all the same, with no selection to let go or set again.
TEST(RowsLeavingWithoutSelection, ManyRunsLeaveByOneReset)
{
    cvxFilmList list;
    list.Model()->SetColumns({QStringLiteral("TitreVF")}, false);
    QList<cvxFilmListRow> rows;
    for (int id = 1; id <= 60; ++id)
        rows << cvxFilmListRow{id, QStringLiteral("Film %1").arg(id), {QString(), QStringLiteral("Film %1").arg(id)}};
    list.Model()->SetRows(std::move(rows));
    // The view only watches its selection model, so its pointer turns null once that is deleted,
    // as the next line confirms.
    delete list.selectionModel();
    ASSERT_EQ(list.selectionModel(), nullptr);

    // The even films are 30 runs of one row each, which leaves the odd ones from 1 to 59.
    const QList<qint64> leaving = every(2, 2, 60);
    list.RetirerFilms(QSet<qint64>(leaving.cbegin(), leaving.cend()));

    QList<qint64> left;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        left << list.RowID(row);
    EXPECT_EQ(left, every(2, 1, 59));
}
