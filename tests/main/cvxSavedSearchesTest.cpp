/*
 * Tests the saved searches, kept as one XML file each in a folder, and the field chooser of the
 * quick search. Read turns the folder into labelled entries, FileOf maps a label back to a path,
 * and Remove takes that label's file to the trash. The remaining tests cover how a label ties in
 * with the rest of the program: which profiles publish it and which side panel row it selects. The
 * tests work on files below the temporary path, so each one writes what it needs first.
 */
#include "cvxSavedSearches.h"
#include "MPref2.h"
#include "cvxDatabase.h"
#include "cvxQuickSearch.h"
#include "cvxSavedSearchTestSupport.h"
#include "cvxTestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString folder()
{
    return cvxTest::tempPath(QStringLiteral("recherches"));
}

// Keeps the order of the entries, so that the joined labels also check the sorting.
QStringList labels(const cvxSavedSearches::Reading& reading)
{
    QStringList out;
    for (const auto& entry : reading.entries)
        out << entry.label;
    return out;
}

} // namespace

// Seven items go in and three come out. The text file, the file named only ".XML" and the
// directory "Drama.XML" are passed over silently, while "Broken.XML" counts as the one failure.
// The order "comedies|Old|Thrillers" ignores case; by character code "Old" would come first.
TEST(SavedSearches, ReadsTheFilesEndingInXmlInAnyCaseSortedByLabelAndSkipsTheRest)
{
    using cvxSavedSearchTest::write;
    write(folder(), QStringLiteral("Thrillers.XML"), QStringLiteral("Polars"), QStringLiteral("Genre"),
          QStringLiteral("Thriller"));
    write(folder(), QStringLiteral("comedies.xml"), QStringLiteral("Comédies"), QStringLiteral("Genre"),
          QStringLiteral("Comédie"));
    write(folder(), QStringLiteral("Old.Xml"), QStringLiteral("Old"), QStringLiteral("Annee"), QStringLiteral("19"));
    write(folder(), QStringLiteral("notes.txt"), QStringLiteral("Notes"), QStringLiteral("TitreVF"),
          QStringLiteral("a"));
    write(folder(), QStringLiteral(".XML"), QStringLiteral("Nothing"), QStringLiteral("TitreVF"), QStringLiteral("a"));
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("/Drama.XML")));
    ASSERT_TRUE(cvxTest::writeFile(folder() + QStringLiteral("/Broken.XML"), "not a saved search <"));

    const cvxSavedSearches::Reading reading = cvxSavedSearches::Read(folder());
    EXPECT_FALSE(reading.folderMissing);
    EXPECT_EQ(labels(reading).join(u'|').toStdString(), "comedies|Old|Thrillers");
    EXPECT_EQ(reading.failures.size(), 1);
    // Fatal, because the checks below index the third entry, which is "Thrillers".
    ASSERT_EQ(reading.entries.size(), 3);
    // The label is the file's name; the search keeps the name stored inside.
    EXPECT_EQ(reading.entries[2].search.name.toStdString(), "Polars");
    EXPECT_EQ(reading.entries[2].search.firstValue[0].toStdString(), "Thriller");
}

// Reading creates the folder when it can, so a first run gives an empty result and not a missing
// folder.
TEST(SavedSearches, MakesAMissingFolderAndReadsNothingFromIt)
{
    const QString missing = cvxTest::tempPath(QStringLiteral("prefs")) + QStringLiteral("/Cinovaxel_recherches");
    const cvxSavedSearches::Reading reading = cvxSavedSearches::Read(missing);
    EXPECT_TRUE(QFileInfo(missing).isDir());
    EXPECT_TRUE(reading.entries.isEmpty());
    EXPECT_FALSE(reading.folderMissing);

    // A plain file where the folder should be.
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("file")), "x"));
    // No directory can be made below a plain file, so this is the case where folderMissing is set.
    EXPECT_TRUE(
        cvxSavedSearches::Read(cvxTest::tempPath(QStringLiteral("file")) + QStringLiteral("/sub")).folderMissing);
}

// A label that has a file gives that file with its own spelling of the extension, so "comedies"
// leads to "comedies.xml"; a new label gets ".XML" whether or not the file exists. Labels with a
// slash or backslash, "..", and the empty label give an empty path. Even "sub/Polars" is refused,
// although it would stay below the folder.
TEST(SavedSearches, FileOfALabelStaysInsideTheFolder)
{
    ASSERT_TRUE(cvxTest::writeFile(folder() + QStringLiteral("/Polars.XML"), "x"));
    ASSERT_TRUE(cvxTest::writeFile(folder() + QStringLiteral("/comedies.xml"), "x"));
    // This file really exists, so the empty result for "../outside" cannot come from a missing
    // file.
    ASSERT_TRUE(cvxTest::writeFile(cvxTest::tempPath(QStringLiteral("outside.XML")), "x"));
    const QString dir = QDir(folder()).absolutePath();
    const struct
    {
        const char* label;
        QString expected;
    } cases[] = {
        {"Polars", dir + QStringLiteral("/Polars.XML")},
        {"comedies", dir + QStringLiteral("/comedies.xml")},
        {"New one", dir + QStringLiteral("/New one.XML")},
        {"L'été \"80\" 100%", dir + QStringLiteral("/L'été \"80\" 100%.XML")},
        {"../outside", {}},
        {"..", {}},
        {"a/../../outside", {}},
        {"sub/Polars", {}},
        {"..\\outside", {}},
        {"/tmp/x", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxSavedSearches::FileOf(folder(), QString::fromUtf8(c.label)).toStdString(),
                  c.expected.toStdString())
            << c.label;
}

// The return value separates two cases that both remove nothing: a label without a file gives
// true, a label that points out of the folder gives false.
TEST(SavedSearches, RemovingMovesTheFileToTheTrashAndNeverLeavesTheFolder)
{
    ASSERT_TRUE(cvxTest::writeFile(folder() + QStringLiteral("/Polars.XML"), "polars"));
    ASSERT_TRUE(cvxTest::writeFile(folder() + QStringLiteral("/comedies.xml"), "comedies"));
    const QString outside = cvxTest::tempPath(QStringLiteral("outside.XML"));
    ASSERT_TRUE(cvxTest::writeFile(outside, "outside"));
    // Desktop trash on Linux keeps the files themselves in "Trash/files" below the user's data
    // directory.
    const QString trash = cvxTest::dataDir() + QStringLiteral("/Trash/files/");

    EXPECT_TRUE(cvxSavedSearches::Remove(folder(), QStringLiteral("Polars")));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/Polars.XML")));
    EXPECT_EQ(cvxTest::readFile(trash + QStringLiteral("Polars.XML")), "polars");

    EXPECT_TRUE(cvxSavedSearches::Remove(folder(), QStringLiteral("comedies")));
    EXPECT_EQ(cvxTest::readFile(trash + QStringLiteral("comedies.xml")), "comedies");

    // Nothing to remove is no failure.
    EXPECT_TRUE(cvxSavedSearches::Remove(folder(), QStringLiteral("Gone")));

    EXPECT_FALSE(cvxSavedSearches::Remove(folder(), QStringLiteral("../outside")));
    EXPECT_EQ(cvxTest::readFile(outside), "outside");
}

// The label is compared with regard to case, so "Other" with "polars" is left out. The names come
// back as "Home,Office" although Office was added first.
TEST(SavedSearches, PublishingProfilesAreThoseWhoseDefaultListIsTheLabel)
{
    const struct
    {
        const char* profil;
        const char* liste;
    } profiles[] = {{"Office", "Polars"}, {"Home", "Polars"}, {"Kids", "All my movies"}, {"Other", "polars"}};
    for (const auto& p : profiles) {
        cvxSettingsTable table;
        table.insert(QStringLiteral("publication/liste_defaut"), QString::fromUtf8(p.liste));
        (void)MPref2::PreferencesRemoveProfilTable(QString::fromUtf8(p.profil));
        ASSERT_TRUE(MPref2::PreferencesAddProfilTable(QString::fromUtf8(p.profil), table));
    }
    EXPECT_EQ(cvxSavedSearches::PublishingProfiles(QStringLiteral("Polars")).join(u',').toStdString(), "Home,Office");
    EXPECT_TRUE(cvxSavedSearches::PublishingProfiles(QStringLiteral("Westerns")).isEmpty());
}

// The fields are ordered by their English label, not by key. Both lists are compared in the same
// order, which also ties each label to its key: "Title" belongs to "TitreVF" and "Original title"
// to "TitreVO".
TEST(QuickSearch, ChooserOffersTheSixteenFieldsByEnglishLabel)
{
    QStringList shown;
    QStringList keys;
    for (const cvxQuickSearch::Field& field : cvxQuickSearch::MenuFields()) {
        shown << field.label;
        keys << field.key;
    }
    EXPECT_EQ(shown.join(u',').toStdString(),
              "Actors,Audio,Comments,Countries,Directors,Edition,Features,Genre,Languages,Medias,Original title,"
              "Reference,Subtitles,Synopsis,Title,Year");
    EXPECT_EQ(keys.join(u',').toStdString(),
              "Acteurs,Audio,Commentaires,Pays,Realisateurs,Edition,Bonus,Genre,Langues,Support,TitreVO,Reference,"
              "SousTitres,Synopsis,TitreVF,Annee");
    // CueText takes the key and shows the label.
    EXPECT_EQ(cvxQuickSearch::CueText(QStringLiteral("TitreVF")).toStdString(), "Search by Title");
    EXPECT_EQ(cvxQuickSearch::CueText(QStringLiteral("TitreVO")).toStdString(), "Search by Original title");
}

// A saved search wins over a built-in entry of the same name: "LENT" gives row 8, not row 3.
// Headers and "Last search" cannot be published, so their names fall back to row 1, as do an empty
// and an unknown name.
TEST(SavedSearches, PublishedRowMatchesBuiltInThenSavedEntriesWithoutRegardToCase)
{
    // The side panel: a header, four built-in entries, "Last search", a header, two saved searches.
    const QStringList labels = {
        QStringLiteral("Library"),        QStringLiteral("All my movies"),  QStringLiteral("Unseen movies"),
        QStringLiteral("Lent"),           QStringLiteral("Last additions"), QStringLiteral("Last search"),
        QStringLiteral("Smart searches"), QStringLiteral("Drama"),          QStringLiteral("lent")};
    const struct
    {
        const char* name;
        int row;
    } cases[] = {
        {"", 1},      {"nothing of the kind", 1}, {"unseen MOVIES", 2},  {"Last additions", 4}, {"LENT", 8},
        {"drama", 7}, {"Last search", 1},         {"Smart searches", 1}, {"Library", 1},
    };
    // The 5 and 6 are the rows of "Last search" and of the second header: built-in entries lie
    // before the first, from row 1, and saved searches after the second, from row 7.
    for (const auto& c : cases)
        EXPECT_EQ(cvxSavedSearches::PublishedRow(labels, 5, 6, QString::fromUtf8(c.name)), c.row) << c.name;
    // Without saved searches the built-in entry is taken.
    EXPECT_EQ(cvxSavedSearches::PublishedRow(labels.mid(0, 7), 5, 6, QStringLiteral("LENT")), 3);
}
