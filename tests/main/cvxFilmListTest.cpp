#include "cvxFilmList.h"
#include "cvxFilmsModel.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The film list alone, three films in its model.
class FilmListAlone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.Model()->SetColumns({QStringLiteral("TitreVF")}, false);
        QList<cvxFilmListRow> rows;
        for (const auto& [id, title] : {std::pair{30, "Zorro"}, {10, "Alien"}, {20, "Brazil"}})
            rows << cvxFilmListRow{id, QLatin1String(title), {QString(), QLatin1String(title)}};
        list.Model()->SetRows(std::move(rows));
        list.resize(400, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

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
    select({2, 0});
    EXPECT_EQ(list.SelectedIDs(), QList<qint64>({30, 20}));
    select({});
    EXPECT_TRUE(list.SelectedIDs().isEmpty());

    QSignalSpy asked(&list, &cvxFilmList::menuAsked);
    emit list.customContextMenuRequested(QPoint(10, 10));
    EXPECT_EQ(asked.count(), 1);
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
        std::optional<bool> seen;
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
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
        QSignalSpy chosen(&list, &cvxFilmList::menuChosen);
        list.ShowMenu(state);
        ASSERT_TRUE(seen.has_value()) << "no Multiple edit entry";
        EXPECT_EQ(*seen, c.enabled);
        ASSERT_EQ(chosen.count(), c.enabled ? 1 : 0);
        if (c.enabled)
            EXPECT_EQ(chosen.first().first().value<cvxListContextMenu::Choice>().action,
                      cvxListContextMenu::Action::EditionMultiple);
    }
}
