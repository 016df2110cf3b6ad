/*
 * Checks the order in which a print lists its rows. A list is given headings, then rows, then two
 * directions, and is sorted in place; the tests read the result back cell by cell. The heading of
 * a column decides whether its cells compare as numbers or as text. The first test compares sorted
 * IDs with orders worked out by hand, and later ones hold the sort against LBTri_CompareRows, so
 * both have to follow the same rules.
 */
#include "cvxPrintSortList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One case of the table below: the cells, the two directions (1 ascending, -1 descending) and the
// IDs in the order wanted. The cases fill the members by position, so their order here matters.
struct SortCase
{
    const char* name;
    QStringList headings;
    QList<QStringList> rows; // cell 0 is the ID
    qint64 sens1;
    qint64 sens2;
    QStringList expected; // IDs, worked out by hand
};

// Sorts a fresh list, so no case sees the rows or directions of another. The directions have to be
// set before Sort, which reads them; afterwards Cell counts rows in their new order.
QStringList sortedIDs(const SortCase& c)
{
    cvxPrintSortList list;
    list.SetHeadings(c.headings);
    for (const QStringList& r : c.rows)
        list.AddRow(r);
    list.sensTriCritere1 = c.sens1;
    list.sensTriCritere2 = c.sens2;
    list.Sort();
    QStringList ids;
    for (qsizetype i = 0; i < list.RowCount(); ++i)
        ids << list.Cell(i, 0);
    return ids;
}

} // namespace

// Column 1 is the first key and column 2 the second; the title breaks ties after them, and rows
// still equal stay in the order they were added. In the case with the same key twice, genre w puts
// 3 first, then the second direction, -1, puts title b before a: 3, 2, 1. For the borrowers, 4
// stays before 3 because their return dates are not compared.
TEST(PrintSortComparison, KeysDirectionsAndTieBreaks)
{
    const QString id = QStringLiteral("ID");
    const QString titre = QStringLiteral("TitreVF");
    const SortCase cases[] = {
        {"runtime is numeric: 0 < 95 < 120",
         {id, QStringLiteral("Duree"), titre},
         {{"1", "120", "b"}, {"2", "95", "a"}, {"3", "0", "c"}},
         1,
         1,
         {"3", "2", "1"}},
        {"runtime descending",
         {id, QStringLiteral("Duree"), titre},
         {{"1", "120", "b"}, {"2", "95", "a"}, {"3", "0", "c"}},
         -1,
         1,
         {"1", "2", "3"}},
        {"a rating that is no number counts 0",
         {id, QStringLiteral("Note"), titre},
         {{"1", "abc", "b"}, {"2", "-1", "c"}, {"3", "5", "a"}, {"4", "10", "d"}},
         1,
         1,
         {"2", "1", "3", "4"}},
        {"ID compares as a number, not as text",
         {id, id, titre},
         {{"10", "10", "x"}, {"9", "9", "x"}, {"100", "100", "x"}},
         1,
         1,
         {"9", "10", "100"}},
        {"genres differing in case are equal and fall through to the title",
         {id, QStringLiteral("Genre"), titre},
         {{"1", "drame", "B"}, {"2", "Drame", "a"}, {"3", "Action", "Z"}},
         1,
         1,
         {"3", "2", "1"}},
        {"no entry date comes first, dates compare as text",
         {id, QStringLiteral("EntreeDate"), QStringLiteral("Genre"), titre},
         {{"1", "2020-01-01", "", "a"}, {"2", "0000-00-00", "", "b"}, {"3", "1999-12-31", "", "c"}},
         1,
         1,
         {"2", "3", "1"}},
        {"years compare by characters",
         {id, QStringLiteral("Annee"), QStringLiteral("Genre"), titre},
         {{"1", "999", "", "a"}, {"2", "1980", "", "b"}},
         1,
         1,
         {"2", "1"}},
        {"the same key twice: the title follows the second direction",
         {id, QStringLiteral("Genre"), titre},
         {{"1", "x", "a"}, {"2", "x", "b"}, {"3", "w", "c"}},
         1,
         -1,
         {"3", "2", "1"}},
        {"empty second key: the title third, always ascending",
         {id, QStringLiteral("Genre"), QString(), titre},
         {{"1", "x", "", "b"}, {"2", "x", "", "a"}},
         1,
         -1,
         {"2", "1"}},
        {"title first and empty second key: equal titles keep the ID list order",
         {id, titre, QString()},
         {{"5", "Same", ""}, {"2", "same", ""}, {"7", "Other", ""}},
         1,
         1,
         {"7", "5", "2"}},
        {"descending first key leaves the second key ascending",
         {id, QStringLiteral("Genre"), QStringLiteral("Duree"), titre},
         {{"1", "A", "20", "t"}, {"2", "B", "10", "t"}, {"3", "A", "10", "t"}},
         -1,
         1,
         {"2", "3", "1"}},
        {"borrowers: return dates take no part",
         {id, QStringLiteral("Emprunteur"), titre, QStringLiteral("DateEmprunt"), QStringLiteral("DateRetour")},
         {{"4", "Ann", "T", "2020-01-01", "2020-02-01"},
          {"3", "Ann", "T", "2020-01-01", "0000-00-00"},
          {"1", "Ann", "A", "2021-01-01", "0000-00-00"}},
         1,
         1,
         {"1", "4", "3"}},
        {"lent films: the fifth cell has no heading and takes no part",
         {id, titre, QStringLiteral("Emprunteur"), QStringLiteral("DateEmprunt")},
         {{"2", "T", "Bob", "2020-01-01", "9"}, {"1", "T", "Bob", "2020-01-01", "1"}},
         1,
         1,
         {"2", "1"}},
    };
    for (const SortCase& c : cases)
        EXPECT_EQ(sortedIDs(c), c.expected) << c.name;
}

TEST(PrintSortComparison, CompareRowsSignsAndEquality)
{
    cvxPrintSortList list;
    list.SetHeadings({QStringLiteral("ID"), QStringLiteral("Duree")});
    list.AddRow({QStringLiteral("1"), QStringLiteral("95")});
    list.AddRow({QStringLiteral("2"), QStringLiteral("120")});
    // 95.0 differs from 95 as text but is the same number, so the two rows compare as equal.
    list.AddRow({QStringLiteral("3"), QStringLiteral("95.0")});
    EXPECT_LT(list.LBTri_CompareRows(0, 1), 0);
    EXPECT_GT(list.LBTri_CompareRows(1, 0), 0);
    EXPECT_EQ(list.LBTri_CompareRows(0, 2), 0);
    // The comparison reads the direction when it is called: the sign turns round without a new
    // Sort.
    list.sensTriCritere1 = -1;
    EXPECT_GT(list.LBTri_CompareRows(0, 1), 0);
}

TEST(PrintSortComparison, NumbersReadFromTheStartOfACell)
{
    // Reading stops at the first character that cannot continue the number: 7/10 gives 7, and 1,5
    // gives 1 because a comma is no decimal point. A cell that starts with no number gives 0.
    const struct
    {
        const char* cell;
        double value;
    } cases[] = {{"95", 95}, {"12.5", 12.5}, {"7/10", 7}, {"abc", 0}, {"", 0}, {"-3", -3}, {".5", 0.5}, {"1,5", 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cvxPrintSortList::NumberOf(QString::fromLatin1(c.cell)), c.value) << c.cell;
}

TEST(PrintSortComparison, SortedRowsAgreeWithTheRowComparison)
{
    // Mixed case, accents, numbers and empty cells, in a fixed pseudo-random order.
    const QStringList genres{
        QStringLiteral("drame"), QStringLiteral("Drame"), QStringLiteral("Éte"), QStringLiteral("ete"), QString(),
        QStringLiteral("action")};
    cvxPrintSortList list;
    list.SetHeadings(
        {QStringLiteral("ID"), QStringLiteral("Genre"), QStringLiteral("Note"), QStringLiteral("TitreVF")});
    quint32 seed = 12345;
    for (int i = 0; i < 500; ++i) {
        // The product wraps at 32 bits, which unsigned arithmetic defines, so the rows are the
        // same on each run. The first step gives 3554416254, hence row 0 with genre "drame",
        // rating 1 and title T27.
        seed = seed * 1103515245u + 12345u;
        list.AddRow({QString::number(i), genres.at(int(seed % 6)), QString::number((seed >> 8) % 7),
                     QStringLiteral("T%1").arg((seed >> 12) % 50)});
    }
    list.sensTriCritere1 = -1;
    list.sensTriCritere2 = 1;
    list.Sort();
    // IDs were given in ascending order, so among equal rows the lower ID has to come first. The
    // descending first key must not turn such ties round.
    for (qsizetype i = 0; i + 1 < list.RowCount(); ++i) {
        const int c = list.LBTri_CompareRows(i, i + 1);
        ASSERT_LE(c, 0) << i;
        if (c == 0) {
            ASSERT_LT(list.Cell(i, 0).toInt(), list.Cell(i + 1, 0).toInt()) << "equal rows keep their order " << i;
        }
    }
}

// The list's order of letters: accents and ligatures sort with their letter, letter case aside.
TEST(PrintSortComparison, TextsSortByTheLanguagesAlphabet)
{
    const QStringList titles = QString::fromUtf8("Zorro Œil étoile Voyage Âme île Arbre Ecole").split(u' ');
    const QStringList expected = QString::fromUtf8("Âme Arbre Ecole étoile île Œil Voyage Zorro").split(u' ');
    // The three languages have to agree on this one order.
    for (const char* language : {"fr", "en", "c"}) {
        cvxPrintSortList list;
        list.SetLanguage(QLatin1String(language));
        list.SetHeadings({QStringLiteral("ID"), QStringLiteral("TitreVF")});
        for (const QString& t : titles)
            list.AddRow({t, t});
        list.Sort();
        QStringList sorted;
        for (qsizetype i = 0; i < list.RowCount(); ++i)
            sorted << list.Cell(i, 1);
        EXPECT_EQ(sorted, expected) << language;
        // Âme against Zorro: by character code Â comes after Z, so a negative result shows that
        // the row comparison uses the alphabet too.
        EXPECT_LT(list.LBTri_CompareRows(0, list.RowCount() - 1), 0) << language;
    }
}
