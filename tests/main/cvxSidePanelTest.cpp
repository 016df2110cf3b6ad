/*
 * Drives the side panel with clicks, keys and menu answers, and checks the rows, selection,
 * signals and saved-search files that result. One fixture fills the panel by hand with five rows;
 * the other lets it build its own rows and then read two search files from a folder. Row numbers
 * are positions in the panel, so the expected values hold only for the order set up there. Several
 * tests run their cases on one panel, where a case can start from what the one before left behind.
 */
#include "cvxSidePanel.h"
#include "cvxDBSearch.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxMenuAnswer.h"
#include "cvxSavedSearchTestSupport.h"
#include "cvxSearchButton.h"
#include "cvxStartPreferences.h"
#include "cvxTexts.h"
#include "lsCommuns.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The side panel alone: a header, two searches, a row without one ("Last search" before any
// search), and the saved searches' header.
class SidePanelAlone : public ::testing::Test
{
protected:
    // Rows 0, 3 and 4 all get a null search, but only 0 and 4 are headers, and the click test
    // relies on that difference. The panel is shown because centre() reads the rows' positions
    // from its layout.
    void SetUp() override
    {
        all->name = QStringLiteral("All");
        unseen->name = QStringLiteral("Unseen");
        panel.AddRow(lsCommuns::kLibrairieCinovaxeque(), nullptr);
        panel.AddRow(QStringLiteral("All my films"), all);
        panel.AddRow(QStringLiteral("Not seen"), unseen);
        panel.AddRow(QStringLiteral("Last search"), nullptr);
        panel.AddRow(lsCommuns::kLibrairieRecherches(), nullptr);
        panel.resize(270, 200);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    // The point is in the viewport's coordinates, so clicks have to be sent to the viewport and
    // not to the panel.
    [[nodiscard]] QPoint centre(int row) const { return panel.visualRect(panel.model()->index(row, 0)).center(); }

    std::shared_ptr<cvxDBSearch> all = std::make_shared<cvxDBSearch>();
    std::shared_ptr<cvxDBSearch> unseen = std::make_shared<cvxDBSearch>();
    cvxSidePanel panel;
};

} // namespace

TEST_F(SidePanelAlone, AClickedRowHandsOutItsSearchAndAHeaderNeverTakesTheSelection)
{
    // The order matters, as a header's expected selection comes from the case before: row 2 is
    // selected and a click on header 0 leaves 2; row 3 is selected and header 4 leaves 3.
    const struct
    {
        int row;
        const char* chosen; // the search handed out, by name; nullptr for none
        int selectedAfter;
    } cases[] = {
        {2, "Unseen", 2}, {0, nullptr, 2}, // a header: the selection stays where it was
        {1, "All", 1},    {3, nullptr, 3}, // a row without a search is selected all the same
        {4, nullptr, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // New spies for each click start the counts at zero. rowClicked is expected for headers
        // too, searchChosen only where there is a search to hand out.
        QSignalSpy clicked(&panel, &cvxSidePanel::rowClicked);
        QSignalSpy chosen(&panel, &cvxSidePanel::searchChosen);
        QTest::mouseClick(panel.viewport(), Qt::LeftButton, {}, centre(c.row));
        ASSERT_EQ(clicked.count(), 1);
        EXPECT_EQ(clicked.first().first().toInt(), c.row);
        if (c.chosen) {
            ASSERT_EQ(chosen.count(), 1);
            EXPECT_EQ(chosen.first().first().value<std::shared_ptr<cvxDBSearch>>()->name, QLatin1String(c.chosen));
        } else {
            EXPECT_EQ(chosen.count(), 0);
        }
        EXPECT_EQ(panel.SelectedRow(), c.selectedAfter);
    }
}

TEST_F(SidePanelAlone, KeysAndOtherButtonsLeaveTheSelectionAlone)
{
    panel.selectRow(1);
    QSignalSpy chosen(&panel, &cvxSidePanel::searchChosen);
    panel.setFocus();
    // Down and End move the current row in a standard Qt table; here they must not.
    QTest::keyClick(&panel, Qt::Key_Down);
    QTest::keyClick(&panel, Qt::Key_End);
    QTest::mouseClick(panel.viewport(), Qt::RightButton, {}, centre(2));
    QTest::mouseDClick(panel.viewport(), Qt::RightButton, {}, centre(2));
    EXPECT_EQ(panel.SelectedRow(), 1);
    EXPECT_EQ(chosen.count(), 0);
}

namespace {

// The side panel alone as the window opens it: its own rows, then two saved-search files of a folder.
class SidePanelSearches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the panel makes its rows, since labels() is compared with English text.
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        folder = cvxTest::tempPath(QStringLiteral("searches"));
        // The files must exist before InitialiseListeRecherche reads the folder. They become rows
        // 7 and 8, after the panel's own rows 0 to 6.
        cvxSavedSearchTest::write(folder, QStringLiteral("Polars.XML"), QStringLiteral("Polars"),
                                  QStringLiteral("Genre"), QStringLiteral("Polar"));
        cvxSavedSearchTest::write(folder, QStringLiteral("Westerns.XML"), QStringLiteral("Westerns"),
                                  QStringLiteral("Genre"), QStringLiteral("Western"));
        panel.Initialise(12, false);
        panel.InitialiseListeRecherche(folder);
        panel.resize(270, 300);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    [[nodiscard]] std::string labels() const
    {
        QStringList out;
        for (int row = 0; row < panel.rowCount(); ++row)
            out << panel.item(row, 0)->text();
        return out.join(u'|').toStdString();
    }

    QString folder;
    cvxSidePanel panel;
};

} // namespace

TEST_F(SidePanelSearches, OpensWithItsOwnRowsThenTheSavedFilesAndHandsThemToOtherWindows)
{
    EXPECT_EQ(labels(), "LIBRARY|All my movies|Movies not seen|Lent|Latest additions|Last search|SEARCHES|"
                        "Polars|Westerns");
    EXPECT_EQ(panel.indiceDerniereRecherche, 5);
    EXPECT_EQ(panel.indiceRecherche, 6);
    EXPECT_EQ(panel.NomsRecherches().join(u'|').toStdString(), "Last search|SEARCHES|Polars|Westerns");

    const struct
    {
        int selected;
        qint64 offered; // the row the print and export windows start on
    } cases[] = {{2, 2}, {5, 1}, {8, 8}};
    // The entries leave out the headers 0 and 6, and Last search, which has no search yet. With
    // row 5 selected, the offered row therefore falls back to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        panel.selectRow(c.selected);
        const cvxSideSearches searches = panel.SideSearches();
        QStringList rows;
        for (const auto& entry : searches.entries)
            rows << QStringLiteral("%1%2").arg(entry.row).arg(entry.saved ? QStringLiteral("s") : QString());
        EXPECT_EQ(rows.join(u',').toStdString(), "1,2,3,4,7s,8s");
        EXPECT_EQ(searches.selectedRow, c.offered);
    }
}

TEST_F(SidePanelSearches, MenuOffersModifyAndRemoveOnASavedSearchOnly)
{
    // The menu opens over row 1 in every case, so its items depend on the selected row and not on
    // the row under the pointer.
    const QPoint where = panel.visualRect(panel.model()->index(1, 0)).center();
    const struct
    {
        int selected;
        const char* outline;
    } cases[] = {
        {1, "New search [Modify this search] [Remove this search]"},
        {5, "New search [Modify this search] [Remove this search]"},
        {7, "New search Modify this search Remove this search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        panel.selectRow(c.selected);
        cvxSidePanel::MenuChoice choice = cvxSidePanel::MenuChoice::None;
        EXPECT_EQ(cvxTest::answerMenu({}, [&] { choice = panel.ShowMenu(where.x(), where.y()); }).toStdString(),
                  c.outline);
        EXPECT_EQ(choice, cvxSidePanel::MenuChoice::None);
    }
    // Row 7 is still selected from the last case, so the removal can be chosen.
    cvxSidePanel::MenuChoice choice = cvxSidePanel::MenuChoice::None;
    (void)cvxTest::answerMenu(QStringLiteral("Remove this search"),
                              [&] { choice = panel.ShowMenu(where.x(), where.y()); });
    EXPECT_EQ(choice, cvxSidePanel::MenuChoice::Supprimer);
}

TEST_F(SidePanelSearches, RemovingTakesTheSavedRowAndItsFileAndLeavesBuiltInRowsAlone)
{
    panel.selectRow(3);
    EXPECT_FALSE(panel.SupprimerRecherche(folder));
    EXPECT_EQ(panel.rowCount(), 9);

    panel.selectRow(7);
    EXPECT_TRUE(panel.SupprimerRecherche(folder));
    EXPECT_EQ(labels(), "LIBRARY|All my movies|Movies not seen|Lent|Latest additions|Last search|SEARCHES|"
                        "Westerns");
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Polars.XML")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Westerns.XML")));
    // The selection goes back to All my movies, not to Westerns, which has moved up into row 7.
    EXPECT_EQ(panel.SelectedRow(), 1);
}

TEST_F(SidePanelSearches, AnEditedSearchGoesToLastSearchAndASavedOneGetsItsOwnRow)
{
    // The cases build on each other. Answer 0 changes nothing, 1 puts the search in Last search
    // and selects row 5, and 2 also saves it. The third case adds row 9 after rows 0 to 8; the
    // fourth, which is not new, renames the selected row 8 from Westerns to Zed.
    const struct
    {
        qint64 answer;
        bool nouvelle;
        int selected; // before
        int selectedAfter;
        const char* saved; // the labels after the saved searches' header
        bool edited;
    } cases[] = {
        {0, true, 2, 2, "Polars|Westerns", false},
        {1, true, 2, 5, "Polars|Westerns", true},
        {2, true, 2, 9, "Polars|Westerns|Zed", true},
        {2, false, 8, 8, "Polars|Zed|Zed", true}, // the selected saved search takes the new name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto search = std::make_shared<cvxDBSearch>();
        search->name = QStringLiteral("Zed");
        panel.selectRow(c.selected);
        QSignalSpy edited(&panel, &cvxSidePanel::searchEdited);
        panel.RechercheEditee(search, c.answer, c.nouvelle);
        EXPECT_EQ(edited.count(), c.edited ? 1 : 0);
        EXPECT_EQ(panel.SelectedRow(), c.selectedAfter);
        QStringList saved;
        for (int row = 7; row < panel.rowCount(); ++row)
            saved << panel.item(row, 0)->text();
        EXPECT_EQ(saved.join(u'|').toStdString(), c.saved);
        // Compares pointers: each round makes its own search, always named Zed, so the name could
        // not tell it from an earlier one.
        EXPECT_EQ(panel.Search(5) == search, c.edited);
    }
}

TEST_F(SidePanelSearches, EachSearchCountsItsFilmsAndNothingIsShownWithoutADatabase)
{
    const QString path = cvxDatabaseTest::newFilmDatabase();
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, path), cvxDatabase::DBOk);
    // Film 4 has Sortie at OUI and must be in no count, though it is an unseen Polar. That leaves
    // 4 films in all, 2 unseen (1 and 5), 2 for Polar (1 and 3, as Polar noir contains the word)
    // and 1 for Western.
    cvxTest::sqliteShell(path, QStringLiteral("INSERT INTO films (ID, TitreVF, Genre, FilmVu, Sortie) VALUES "
                                              "(1, 'A', 'Polar', 'NON', 'NON'), (2, 'B', 'Western', 'OUI', 'NON'), "
                                              "(3, 'C', 'Polar noir', 'OUI', 'NON'), (4, 'D', 'Polar', 'NON', 'OUI'), "
                                              "(5, 'E', 'Drame', 'NON', 'NON');"));
    const auto cli = [&](const char* where) {
        return cvxTest::sqliteShell(
                   path,
                   QStringLiteral("SELECT count(*) FROM films WHERE %1 AND Sortie <> 'OUI';").arg(QLatin1String(where)))
            .trimmed()
            .toStdString();
    };
    const auto count = [&](int row) {
        return panel.item(row, 1)->text().toStdString();
    };
    panel.MaJCompteurs(&db);
    EXPECT_EQ(count(1), cli("1"));
    EXPECT_EQ(count(2), cli("FilmVu = 'NON'"));
    EXPECT_EQ(count(7), cli("Genre LIKE '%Polar%'"));
    EXPECT_EQ(count(8), cli("Genre LIKE '%Western%'"));
    for (const int header : {0, 5, 6})
        EXPECT_EQ(count(header), "") << header;

    // The counts filled in above have to be cleared, not just left as they were.
    panel.MaJCompteurs(nullptr);
    for (int row = 0; row < panel.rowCount(); ++row)
        EXPECT_EQ(count(row), "") << row;
}
