#include "cvxListSeparatorDelegate.h"
#include "cvxAppearanceGuard.h"
#include "cvxWidgetGrab.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The colours down one column of the list's second row, from its top to below its bottom.
QList<QColor> columnThroughRow(QTreeWidget& list, int row)
{
    const QImage image = cvxTest::grab(list.viewport());
    const QRect cell = list.visualItemRect(list.topLevelItem(row));
    QList<QColor> colours;
    const qreal ratio = image.devicePixelRatio();
    for (int y = cell.top(); y <= cell.bottom() + 1; ++y)
        colours.append(image.pixelColor(QPoint(cell.left() + 40, y) * ratio));
    return colours;
}

} // namespace

TEST(cvxListSeparatorDelegate, EachRowEndsWithALineInTheAppearanceGrey)
{
    for (const bool dark : {false, true}) {
        const cvxAppearanceGuard appearance(dark);
        QTreeWidget list;
        list.setColumnCount(2);
        list.setRootIsDecorated(false);
        list.setItemDelegate(new cvxListSeparatorDelegate(&list));
        for (int i = 0; i < 4; ++i)
            list.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("row %1").arg(i), QString()}));
        list.resize(300, 200);
        list.setCurrentItem(list.topLevelItem(2));
        const QColor line = dark ? QColor(0x33, 0x33, 0x33) : QColor(0xEE, 0xEE, 0xEE);
        for (const int row : {1, 2}) {
            const QList<QColor> colours = columnThroughRow(list, row);
            ASSERT_GE(colours.size(), 4);
            // The bottom pixel row of the cell is the line, the selected row's included; the
            // row's own background above it is something else.
            EXPECT_EQ(colours.at(colours.size() - 2), line) << (dark ? "dark" : "light") << " row " << row;
            EXPECT_NE(colours.at(colours.size() / 2), line) << (dark ? "dark" : "light") << " row " << row;
        }
        cvxTest::grabToPng(&list, dark ? QStringLiteral("cvxListSeparatorDelegate-dark")
                                       : QStringLiteral("cvxListSeparatorDelegate-light"));
    }
}
