/*
 * Exercises cvxDBSearch, a film search whose criteria are held in parallel arrays, without opening
 * a database. Searches are filled through AddCriteria or from XML files by LectureRecherche;
 * criteriaSlots then turns the arrays into Criterion values, so that one comparison covers them
 * all. Expected lists from files go through padded first, as slots past the last criterion are
 * compared too. The last test covers SavedSearchFiles, which picks the search files of a folder.
 */
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One slot of the search's five arrays. The column comes first here, whereas AddCriteria takes the
// type first: AddCriteria("Texte", "Genre", ...) is matched by {"Genre", "Texte", ...}.
struct Criterion
{
    QString column, type, op, value1, value2;
    bool operator==(const Criterion&) const = default;
};

// Lets GoogleTest print the criteria of a failed comparison as text. It has to stay in the
// namespace of Criterion, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Criterion& c)
{
    return os << '{' << c.column.toStdString() << ", " << c.type.toStdString() << ", " << c.op.toStdString() << ", "
              << c.value1.toStdString() << ", " << c.value2.toStdString() << '}';
}

// Every slot, counted or not, so that a test also sees what lies beyond numberOfItem.
std::vector<Criterion> criteriaSlots(const cvxDBSearch& search)
{
    std::vector<Criterion> all;
    for (size_t i = 0; i < cvxDBSearch::kSlots; ++i)
        all.push_back(
            {search.item[i], search.itemType[i], search.itemOperator[i], search.firstValue[i], search.secondValue[i]});
    return all;
}

// Fills the list up to kSlots with empty criteria, since vectors of different lengths never
// compare equal: with six slots, one expected criterion becomes that one and five empty ones. A
// list longer than kSlots would be cut.
std::vector<Criterion> padded(std::vector<Criterion> criteria)
{
    criteria.resize(cvxDBSearch::kSlots);
    return criteria;
}

} // namespace

TEST(cvxDBSearch, NewAndClearedSearchesAreEmptyAndTheSixthCriterionIsRefused)
{
    cvxDBSearch search;
    EXPECT_EQ(search.numberOfItem, 0);
    EXPECT_EQ(search.logicalOperator, QStringLiteral("AND"));
    EXPECT_FALSE(search.includeOut);
    EXPECT_TRUE(search.name.isEmpty());

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("TitreVF"), QStringLiteral("Contient"),
                                       QStringLiteral("l'homme %1").arg(i), QStringLiteral("v2")));
    // AddCriteria stops at five although there are six slots. The snapshot covers the sixth too,
    // so a refused call that still wrote its values there would be seen.
    const auto five = criteriaSlots(search);
    EXPECT_FALSE(search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("Genre"), QStringLiteral("Contient"),
                                    QStringLiteral("sixth"), {}));
    EXPECT_EQ(search.numberOfItem, 5);
    EXPECT_EQ(criteriaSlots(search), five);
    EXPECT_EQ(search.firstValue[0], QStringLiteral("l'homme 0")); // held as typed
    EXPECT_EQ(cvxDBSearch::MaxCriteriaMessage(), QStringLiteral("Nombre maximum de critères sélectionnés"));

    // Each setting is moved off its default first, or the checks after Clear would pass even if
    // Clear did nothing to them.
    search.SetName(QStringLiteral("Nom"));
    search.SetLogicalOperator(QStringLiteral("OR"));
    search.SetIncludeOut(true);
    search.Clear();
    EXPECT_EQ(search.numberOfItem, 0);
    EXPECT_EQ(search.logicalOperator, QStringLiteral("AND"));
    EXPECT_FALSE(search.includeOut);
    EXPECT_TRUE(search.name.isEmpty());

    // A refilled search keeps no value of the criterion that held its slot before.
    EXPECT_TRUE(
        search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("Genre"), QStringLiteral("Est vide"), {}, {}));
    // Slot 0 held "l'homme 0" and "v2" before Clear; both values must now be empty.
    EXPECT_EQ(criteriaSlots(search)[0],
              (Criterion{QStringLiteral("Genre"), QStringLiteral("Texte"), QStringLiteral("Est vide"), {}, {}}));
}

TEST(cvxDBSearch, ReadsSavedSearchFiles)
{
    struct Case
    {
        const char* file;
        QString name;
        QString logicalOperator;
        bool includeOut;
        // Checked apart from the criteria because the two can differ: "Sans nombre.XML" fills slot
        // 0 yet counts 0, and "Elements manquants.xml" counts 2 with one slot filled.
        qint64 numberOfItem;
        std::vector<Criterion> criteria;
    };
    const Criterion defaults{QStringLiteral("TitreVF"), QStringLiteral("Texte"), QStringLiteral("Contient"), {}, {}};
    std::vector<Criterion> notes;
    // The values 1 to 6 show which of the eight items are kept, and in what order.
    for (int i = 1; i <= cvxDBSearch::kSlots; ++i)
        notes.push_back({QStringLiteral("Note"),
                         QStringLiteral("Numerique"),
                         QStringLiteral("Est égal à"),
                         QString::number(i),
                         {}});

    const Case cases[] = {
        // Values hold their quotes doubled: pairs read as one, a quote alone stays. The name is no value.
        {"Guillemets.XML",
         QStringLiteral("L''homme et l'enfant"),
         QStringLiteral("OR"),
         true,
         3,
         {{QStringLiteral("TitreVF"), QStringLiteral("Texte"), QStringLiteral("Contient"), QStringLiteral("l'homme"),
           QStringLiteral("''")},
          {QStringLiteral("Synopsis"),
           QStringLiteral("Texte"),
           QStringLiteral("N'est pas vide"),
           QStringLiteral("a'b''"),
           {}},
          {QStringLiteral("EntreeDate"), QStringLiteral("Date"), QStringLiteral("Est entre"),
           QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")}}},
        // Missing elements take their defaults; a count above the items read leaves empty slots.
        {"Elements manquants.xml", {}, QStringLiteral("AND"), false, 2, {defaults}},
        // Elements are found by name below any root.
        {"Autre racine.XML",
         QStringLiteral("Prêts de Paul"),
         QStringLiteral("AND"),
         false,
         1,
         {{QStringLiteral("Emprunteur"),
           QStringLiteral("Texte"),
           QStringLiteral("Est égal à"),
           QStringLiteral("Paul"),
           {}}}},
        // Without a count there is no criterion, whatever the items say.
        {"Sans nombre.XML",
         QStringLiteral("Sans nombre"),
         QStringLiteral("AND"),
         false,
         0,
         {{QStringLiteral("FilmVu"), QStringLiteral("Booléen"), QStringLiteral("Est faux"), {}, {}}}},
        // Nine announced, eight items: the six slots bound both.
        {"Trop de criteres.XML", QStringLiteral("Huit notes"), QStringLiteral("OR"), false, 6, notes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        cvxDBSearch search;
        cvxError failure;
        ASSERT_TRUE(
            cvxDBSearch::LectureRecherche(CVX_FIXTURE("recherches/") + QLatin1String(c.file), search, &failure));
        EXPECT_TRUE(failure.isEmpty());
        EXPECT_EQ(search.name, c.name);
        EXPECT_EQ(search.logicalOperator, c.logicalOperator);
        EXPECT_EQ(search.includeOut, c.includeOut);
        EXPECT_EQ(search.numberOfItem, c.numberOfItem);
        EXPECT_EQ(criteriaSlots(search), padded(c.criteria));
    }
}

TEST(cvxDBSearch, FilesThatAreNoXMLLeaveTheSearchAsItWas)
{
    // A broken file and one that doesn't exist must give the same error.
    const QString files[] = {CVX_FIXTURE("recherches/Casse.XML"), cvxTest::tempPath(QStringLiteral("Absent.XML"))};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        cvxDBSearch search;
        // The search starts with a name and a criterion, so that a failed read which cleared or
        // half filled it would show.
        search.SetName(QStringLiteral("Avant"));
        ASSERT_TRUE(search.AddCriteria(QStringLiteral("Texte"), QStringLiteral("Genre"), QStringLiteral("Contient"),
                                       QStringLiteral("Drame"), {}));
        const cvxDBSearch before = search;
        cvxError failure;
        EXPECT_FALSE(cvxDBSearch::LectureRecherche(file, search, &failure));
        EXPECT_FALSE(failure.isEmpty());
        // The code stays 0 on this failure, so it can't tell failure from success; the return
        // value and isEmpty() do.
        EXPECT_EQ(failure.code, 0);
        EXPECT_EQ(failure.title, QStringLiteral("Incorrect file"));
        EXPECT_EQ(failure.message,
                  QStringLiteral("The file '%1' does not seem to be a Cinovaxel file").arg(QFileInfo(file).fileName()));
        EXPECT_EQ(search.name, before.name);
        EXPECT_EQ(search.numberOfItem, before.numberOfItem);
        EXPECT_EQ(criteriaSlots(search), criteriaSlots(before));
    }
}

TEST(cvxDBSearch, SavedSearchFilesOfAFolder)
{
    const QString folder = cvxTest::tempPath(QStringLiteral("recherches"));
    // The suffix counts whatever its letter case, but something must stand before the dot: ".XML"
    // is left out.
    for (const char* name : {"b.xml", "A.XML", ".XML", "notes.txt", "c.Xml", "sans_extension"})
        ASSERT_TRUE(cvxTest::writeFile(QDir(folder).filePath(QLatin1String(name)), "<recherche/>"));
    // A folder is not listed, even when its name has the right suffix.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("dossier.XML")));

    QStringList names;
    for (const QString& file : cvxDBSearch::SavedSearchFiles(folder))
        names << QFileInfo(file).fileName();
    // The order is checked too: b.xml was written first, yet A.XML leads the list.
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.XML"), QStringLiteral("b.xml"), QStringLiteral("c.Xml")}));
}
