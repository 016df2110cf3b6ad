/*
 * Checks how column widths become whole percentages, how percentages become left edges, and what
 * the built-in layouts hold. Expected numbers are written out instead of computed, so a change of
 * rounding shows up here. A layout is found by its key, whose text has to match exactly.
 */
#include "cvxPrintLayouts.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(PrintLayouts, TemplatePercentagesFromTheWidths)
{
    // The leading 20 is no column: 300, 150 and 150 sum to 600, so 300 gets 50. Fractions are
    // dropped: 150 and 1 out of 151 give 99 and 0, so shares can sum to less than 100.
    const struct
    {
        const char* largeurs;
        qsizetype columns;
        QList<qint64> expected;
    } cases[] = {
        {"20,300,150,150", 3, {50, 25, 25}},
        {"20,1*,1*,1*", 3, {33, 33, 33}},
        {"20,150,1*", 2, {99, 0}},
        // No width with a number: equal shares instead of a division by zero.
        {"20,*,abc", 2, {50, 50}},
        {"20,0,0,0", 3, {33, 33, 33}},
        // More widths than columns: only the columns there are.
        {"20,100,100,100", 2, {33, 33}},
        // Fewer widths than columns: only the columns that have one.
        {"20,100", 3, {100}},
        {"20", 2, {}},
        {"", 2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxPrintLayouts::TemplatePercents(QString::fromLatin1(c.largeurs), c.columns), c.expected)
            << c.largeurs;
}

TEST(PrintLayouts, ColumnsOfTheFirstLayoutOnA4800UnitWidth)
{
    QList<qint64> percents;
    for (const cvxPrintLayouts::Column& c :
         cvxPrintLayouts::Layout(QStringLiteral("Titre VF - Genre - Durée - Support")))
        percents << c.percent;
    EXPECT_EQ(percents, (QList<qint64>{45, 30, 10, 15}));
    // A start is the sum of the shares before it: 45% of 4800 is 2160, 30% more gives 3600, 10%
    // more 4080.
    EXPECT_EQ(cvxPrintLayouts::ColumnStarts(percents, 4800), (QList<qint64>{0, 2160, 3600, 4080}));
}

TEST(PrintLayouts, SixKeysWithTheirMenuTextsAndWidthsSummingTo100)
{
    const QStringList texts{
        QStringLiteral("Title-Genre-Runtime-Medias"),           QStringLiteral("Title-Genre"),
        QStringLiteral("Medias-Genre-Title-Directors-Runtime"), QStringLiteral("ID-Title-Original title"),
        QStringLiteral("Reference-Genre-Title-Runtime"),        QStringLiteral("Reference-Title-Medias")};
    ASSERT_EQ(cvxPrintLayouts::Keys().size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(cvxPrintLayouts::MenuText(cvxPrintLayouts::Keys().at(i)), texts.at(i));
        qint64 sum = 0;
        for (const auto& c : cvxPrintLayouts::Layout(cvxPrintLayouts::Keys().at(i)))
            sum += c.percent;
        EXPECT_EQ(sum, 100) << i;
    }
    // One missing accent makes the key unknown, which gives an empty layout.
    EXPECT_TRUE(cvxPrintLayouts::Layout(QStringLiteral("Titre VF - Genre - Duree - Support")).isEmpty());
}
