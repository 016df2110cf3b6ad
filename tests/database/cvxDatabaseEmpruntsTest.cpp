/*
 * Checks how cvxDatabase reads and renames the loans in the emprunteurs table, on each engine.
 * Rows go in through addLoans with fixed IDs and come back through the fixture's db, either film
 * by film with ReadAllBorrowID or for many films with ReadBorrowLists; both ways must give the
 * same lists. ReadAllBorrowID refills one list owned by the object, so its result lasts only until
 * the next reading, while ReadBorrowLists returns separate lists by film ID.
 */
#include "cvxFilmStoreFixture.h"

#include "cvxTexts.h"

using namespace cvxFilmStoreTest;

namespace {

// Both helpers use plain SQL, so the rows are written and checked without the methods under test.
class Loans : public FilmStore
{
protected:
    // Takes one or more bracketed rows, separated by commas and in the order of the columns below.
    // It cannot be empty, since it is pasted straight after VALUES.
    void addLoans(const QString& rows) const
    {
        sql(QStringLiteral("INSERT INTO %1 (ID, IDFilm, Emprunteur, DateEmprunt, DateRetour, DateHeureMAJ) VALUES %2;")
                .arg(table("emprunteurs"), rows));
    }
    // Gives the borrowers by loan ID, so with IDs counted from 1 the loan with ID i + 1 is at
    // position i.
    QStringList names() const
    {
        // Names travel as hex and are decoded here, so accents, blanks and backslashes arrive
        // unchanged: 'Ann' comes as 416E6E.
        QStringList list;
        for (const QStringList& row :
             sql(QLatin1String("SELECT hex(Emprunteur) FROM ") + table("emprunteurs") + QLatin1String(" ORDER BY ID;")))
            list << QString::fromUtf8(QByteArray::fromHex(row.value(0).toLatin1()));
        return list;
    }
};

} // namespace

// The rows are inserted as 12, 4, 9 and must come back as 4, 9, 12; row 20 belongs to another film
// and must stay out.
TEST_P(Loans, AFilmsLoansInRowOrderKeyedByRowID)
{
    addLoans(QStringLiteral("(12, 1, 'Ann', '2024-01-01', '2024-01-09', '2024-01-09 10:00:00'), "
                            "(4, 1, 'Bob', '2024-02-01', '0000-00-00', '2024-02-01 11:00:00'), "
                            "(9, 1, 'Cid', '2023-01-01', '2023-02-01', '2023-02-01 12:00:00'), "
                            "(20, 2, 'Dee', '2024-03-01', '0000-00-00', '2024-03-01 13:00:00')"));
    cvxDBBorrowerList& first = db.ReadAllBorrowID(1);
    ASSERT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
    ASSERT_EQ(first.count(), 3);
    EXPECT_EQ((QStringList{first.keyAt(0), first.keyAt(1), first.keyAt(2)}),
              (QStringList{QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("12")}));
    const cvxDBBorrower& bob = first.at(0);
    EXPECT_EQ(bob.Emprunteur(), QStringLiteral("Bob"));
    EXPECT_EQ(bob.DateEmprunt(), QStringLiteral("2024-02-01"));
    EXPECT_EQ(bob.DateRetour(), QStringLiteral("0000-00-00"));
    EXPECT_EQ(bob.DateHeureMAJ(), QStringLiteral("2024-02-01 11:00:00"));
    EXPECT_EQ(bob.IDFilm(), QStringLiteral("1"));
    // The loan's ID is found only as the list's key; this field stays 0 after a reading.
    EXPECT_EQ(bob.IDEmprunt(), 0);

    // One list per object, refilled by each reading.
    cvxDBBorrowerList& second = db.ReadAllBorrowID(2);
    // Same address, so first now shows film 2's loan. The reference bob was taken from the earlier
    // content and is not used after this point.
    EXPECT_EQ(&first, &second);
    ASSERT_EQ(first.count(), 1);
    EXPECT_EQ(first.keyAt(0), QStringLiteral("20"));
    // A film without loans gives an empty list and no error.
    EXPECT_EQ(db.ReadAllBorrowID(3).count(), 0);
    EXPECT_EQ(db.errorCode(), 0);

    // Only SQLite gets this row, with NULL as its return date; it reads as an empty string.
    if (!mariadb()) {
        sql(QStringLiteral("INSERT INTO emprunteurs (IDFilm, Emprunteur, DateRetour) VALUES (5, 'Eve', NULL);"));
        EXPECT_EQ(db.ReadAllBorrowID(5).at(0).DateRetour(), QString());
    }

    // The list is empty here as well, so only errorCode tells a failed reading from a film without
    // loans.
    cvxDatabase unconnected;
    EXPECT_EQ(unconnected.ReadAllBorrowID(1).count(), 0);
    EXPECT_NE(unconnected.errorCode(), 0);
}

// Many films' loans at once, each film's list as one film's reading gives it, over more films
// than one statement takes.
TEST_P(Loans, ManyFilmsLoansAsEachFilmsOwnList)
{
    addLoans(QStringLiteral("(12, 1, 'Ann', '2024-01-01', '2024-01-09', '2024-01-09 10:00:00'), "
                            "(4, 1, 'Bob', '2024-02-01', '0000-00-00', '2024-02-01 11:00:00'), "
                            "(9, 1, 'Cid', '2023-01-01', '2023-02-01', '2023-02-01 12:00:00'), "
                            "(20, 2, 'Dee', '2024-03-01', '0000-00-00', '2024-03-01 13:00:00')"));
    // The IDs are unsorted, and films 3 and 999 have no loans. Such films get no entry at all,
    // hence a size of 2 for four IDs asked. An empty optional would mean that the reading failed.
    const auto lists = db.ReadBorrowLists({2, 3, 1, 999});
    ASSERT_TRUE(lists.has_value()) << db.errorMessage().toStdString();
    EXPECT_EQ(lists->size(), 2);
    const cvxDBBorrowerList first = lists->value(1);
    ASSERT_EQ(first.count(), 3);
    EXPECT_EQ((QStringList{first.keyAt(0), first.keyAt(1), first.keyAt(2)}),
              (QStringList{QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("12")}));
    const cvxDBBorrower& bob = first.at(0);
    EXPECT_EQ((QStringList{bob.Emprunteur(), bob.DateEmprunt(), bob.DateRetour(), bob.DateHeureMAJ(), bob.IDFilm()}),
              (QStringList{QStringLiteral("Bob"), QStringLiteral("2024-02-01"), QStringLiteral("0000-00-00"),
                           QStringLiteral("2024-02-01 11:00:00"), QStringLiteral("1")}));
    EXPECT_EQ(lists->value(2).keyAt(0), QStringLiteral("20"));
    EXPECT_EQ(lists->value(2).at(0).Emprunteur(), QStringLiteral("Dee"));
    EXPECT_FALSE(lists->contains(3));

    // Films 101..1300, every tenth with a second loan.
    QStringList rows;
    // Film 600, for example, gets loan 1600 by B600 and loan 5600 by S600, while film 601 gets
    // only loan 1601. That makes 1320 loans for 1200 films.
    for (int film = 101; film <= 1300; ++film) {
        rows << QStringLiteral("(%1, %2, 'B%2', '2020-01-01', '2020-01-02', '2020-01-02 00:00:00')")
                    .arg(1000 + film)
                    .arg(film);
        if (film % 10 == 0)
            rows << QStringLiteral("(%1, %2, 'S%2', '2021-01-01', '0000-00-00', '2021-01-01 00:00:00')")
                        .arg(5000 + film)
                        .arg(film);
    }
    addLoans(rows.join(QStringLiteral(", ")));
    QList<qint64> ids;
    // Asked from the highest ID down, so the result cannot depend on rising IDs.
    for (qint64 film = 1300; film >= 101; --film)
        ids << film;
    const auto many = db.ReadBorrowLists(ids);
    ASSERT_TRUE(many.has_value()) << db.errorMessage().toStdString();
    EXPECT_EQ(many->size(), 1200);
    // Samples from both ends and the middle, with and without a second loan; film 101 must give
    // just "1101:B101".
    for (const qint64 film : {101, 600, 601, 1100, 1300}) {
        const cvxDBBorrowerList list = many->value(film);
        QStringList seen;
        for (qsizetype i = 0; i < list.count(); ++i)
            seen << list.keyAt(i) + QLatin1Char(':') + list.at(i).Emprunteur();
        QStringList expected{QStringLiteral("%1:B%2").arg(1000 + film).arg(film)};
        if (film % 10 == 0)
            expected << QStringLiteral("%1:S%2").arg(5000 + film).arg(film);
        EXPECT_EQ(seen, expected) << film;
    }
    // No films asked is a success with nothing in it; value() would throw on an empty optional.
    EXPECT_TRUE(db.ReadBorrowLists({}).value().isEmpty());
}

namespace {

// Cases whose rows only SQLite's own statements can make.
class LoansSQLite : public Loans
{
};

} // namespace

// SQLite's stored values of every kind (bad UTF-8, numbers where text is kept, NULL, line ends)
// read for many films as the driver gives them for one film.
TEST_P(LoansSQLite, ManyFilmsOddValuesAsTheDriverReadsThem)
{
    // CAST AS TEXT stores the bytes as text without checking them, whereas X'C3A9' without a cast
    // is stored as a blob.
    addLoans(QStringLiteral("(1, 1, CAST(X'41EDA08042' AS TEXT), '2024-01-01', NULL, '2024-01-01 00:00:00'), "
                            "(2, 1, CAST(X'C3' AS TEXT), 20240101, 2.5, CAST(X'FF41' AS TEXT)), "
                            "(3, 2, 'Zo\u00e9 & <Li>' || char(13) || char(10), '2024-01-01 12:30:00', '', 1e20), "
                            "(4, 2, X'C3A9', -7, 0.1, '0000-00-00 00:00:00')"));
    const auto lists = db.ReadBorrowLists({1, 2});
    ASSERT_TRUE(lists.has_value()) << db.errorMessage().toStdString();
    for (const qint64 film : {1, 2}) {
        const cvxDBBorrowerList many = lists->value(film);
        // A copy, since the object's own list is refilled for the next film. It serves as the
        // expected value, so none of the odd readings is spelled out here.
        const cvxDBBorrowerList one = db.ReadAllBorrowID(film);
        ASSERT_EQ(many.count(), 2) << film;
        ASSERT_EQ(one.count(), 2) << film;
        for (qsizetype i = 0; i < 2; ++i) {
            const cvxDBBorrower& a = many.at(i);
            const cvxDBBorrower& b = one.at(i);
            EXPECT_EQ((QStringList{many.keyAt(i), a.Emprunteur(), a.DateEmprunt(), a.DateRetour(), a.DateHeureMAJ(),
                                   a.IDFilm()}),
                      (QStringList{one.keyAt(i), b.Emprunteur(), b.DateEmprunt(), b.DateRetour(), b.DateHeureMAJ(),
                                   b.IDFilm()}))
                << film << ' ' << i;
        }
    }
}

// Ann has two loans but is named once, and the loan with an empty name adds no entry.
TEST_P(Loans, BorrowerListNamesEachBorrowerOnce)
{
    addLoans(QStringLiteral("(1, 1, 'Ann', '2024-01-01', '0000-00-00', '2024-01-01 00:00:00'), "
                            "(2, 2, 'Ann', '2024-01-01', '0000-00-00', '2024-01-01 00:00:00'), "
                            "(3, 3, '', '2024-01-01', '0000-00-00', '2024-01-01 00:00:00'), "
                            "(4, 4, 'Bob', '2024-01-01', '0000-00-00', '2024-01-01 00:00:00')"));
    // An earlier failure stays what the object reports.
    db.RenameBorrower({}, QStringLiteral("x"));
    // The empty old name makes the rename fail on purpose, which leaves a code that the calls
    // below must not clear.
    ASSERT_EQ(db.errorCode(), cvxDatabase::kCodeUnknownParameter);

    EXPECT_EQ(db.GetBorrowerList(tableArgument("emprunteurs")),
              (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    // Only the exact argument for the loans table is accepted: another table, added SQL or even
    // one trailing blank gives an empty list.
    for (const QString& wrong : {tableArgument("films"), QStringLiteral("emprunteurs; DROP TABLE films"),
                                 QString(tableArgument("emprunteurs") + QLatin1Char(' '))})
        EXPECT_TRUE(db.GetBorrowerList(wrong).isEmpty()) << wrong.toStdString();
    EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeUnknownParameter);
    // This test adds no films, so 0 is the count of a films table that is still there.
    EXPECT_EQ(count("films"), 0);
}

// The new name may reach only rows whose name is the same character for character.
TEST_P(Loans, RenamingChangesThatVeryNameOnly)
{
    // The message compared further down is the English one.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    // Near misses of Lucie differ by case, accent or a trailing blank, and Luc_e and Luc% would
    // match several rows if they were taken as LIKE patterns. Positions 0 and 6 hold the same name
    // and must change together.
    const QStringList borrowers = {QStringLiteral("Lucie"), QStringLiteral("lucie"),
                                   QStringLiteral("Lucié"), QStringLiteral("Lucie "),
                                   QStringLiteral("Luc_e"), QStringLiteral("Luc%"),
                                   QStringLiteral("Lucie"), QStringLiteral("'; DROP TABLE films; --"),
                                   QStringLiteral("a\\b")};
    QStringList rows;
    for (int i = 0; i < borrowers.size(); ++i)
        rows << QStringLiteral("(%1, %1, %2, '2024-01-01', '0000-00-00', '2024-01-01 00:00:00')")
                    .arg(i + 1)
                    .arg(literal(borrowers[i]));
    addLoans(rows.join(QStringLiteral(", ")));

    // An empty list of positions means that nobody has the name, which is no error.
    struct Case
    {
        const char* from;
        const char* to;
        QList<int> renamed; // positions in the borrowers list
    } const cases[] = {
        {"Lucie", "Lucie Martin", {0, 6}},       {"Luc_e", "L'Ami", {4}}, {"Luc%", "Luc 100%", {5}},
        {"'; DROP TABLE films; --", "Sam", {7}}, {"a\\b", "a\\\\b", {8}}, {"Nobody", "Y", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Read anew for each case, because the renames add up in the same table: from the second
        // case on, positions 0 and 6 are already Lucie Martin.
        QStringList expected = names();
        for (const int i : c.renamed)
            expected[i] = QString::fromUtf8(c.to);
        db.RenameBorrower(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(db.errorCode(), 0) << db.errorMessage().toStdString();
        EXPECT_EQ(names(), expected);
    }
    // Renaming leaves each loan's DateHeureMAJ as it was inserted.
    EXPECT_EQ(count("emprunteurs", QStringLiteral("DateHeureMAJ <> '2024-01-01 00:00:00'")), 0);

    const QStringList before = names();
    // An empty old name and an empty new name are both refused, and no row may change.
    for (const auto& [from, to] :
         {std::pair<QString, QString>{{}, QStringLiteral("x")}, {QStringLiteral("Lucié"), {}}}) {
        db.RenameBorrower(from, to);
        EXPECT_EQ(db.errorCode(), cvxDatabase::kCodeUnknownParameter);
        EXPECT_EQ(db.errorMessage(), QStringLiteral("Unknown parameter"));
    }
    EXPECT_EQ(names(), before);

    // Comes last because it removes the table; the rename then fails in the database itself and
    // must report it.
    sql(QLatin1String("DROP TABLE ") + table("emprunteurs") + QLatin1Char(';'));
    db.RenameBorrower(QStringLiteral("Lucié"), QStringLiteral("Z"));
    EXPECT_NE(db.errorCode(), 0);
}

CVX_FILM_STORE_ENGINES(Loans);
// Deriving from Loans brings its helpers but not its tests, so only the TEST_P written for
// LoansSQLite runs here, on SQLite alone.
INSTANTIATE_TEST_SUITE_P(Engines, LoansSQLite, testing::Values(Engine::SQLite), engineName);
