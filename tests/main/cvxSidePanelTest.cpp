#include "cvxDBSearch.h"
#include "cvxSidePanel.h"
#include "lsCommuns.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The side panel alone: a header, two searches, a row without one ("Last search" before any
// search), and the saved searches' header.
class SidePanelAlone : public ::testing::Test
{
protected:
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

    [[nodiscard]] QPoint centre(int row) const { return panel.visualRect(panel.model()->index(row, 0)).center(); }

    std::shared_ptr<cvxDBSearch> all = std::make_shared<cvxDBSearch>();
    std::shared_ptr<cvxDBSearch> unseen = std::make_shared<cvxDBSearch>();
    cvxSidePanel panel;
};

} // namespace

TEST_F(SidePanelAlone, AClickedRowHandsOutItsSearchAndAHeaderNeverTakesTheSelection)
{
    const struct
    {
        int row;
        const char* chosen; // the search handed out, by name; nullptr for none
        int selectedAfter;
    } cases[] = {
        {2, "Unseen", 2},
        {0, nullptr, 2}, // a header: the selection stays where it was
        {1, "All", 1},
        {3, nullptr, 3}, // a row without a search is selected all the same
        {4, nullptr, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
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
    QTest::keyClick(&panel, Qt::Key_Down);
    QTest::keyClick(&panel, Qt::Key_End);
    QTest::mouseClick(panel.viewport(), Qt::RightButton, {}, centre(2));
    QTest::mouseDClick(panel.viewport(), Qt::RightButton, {}, centre(2));
    EXPECT_EQ(panel.SelectedRow(), 1);
    EXPECT_EQ(chosen.count(), 0);
}
