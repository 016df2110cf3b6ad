/*
 * Checks two translations made before an import reads anything: a user's choices into the hash of
 * parameters that one source's reader looks up, and the stored preferences into ProfileSettings.
 * The first test is a table, each row pairing an import step and its choices with the exact hash
 * expected from Parameters(). The second writes two profiles to the settings store, then switches
 * the global default between them and calls FromPreferences() after each switch. The store has to
 * be started before a profile can be added, so that test's order of calls matters.
 */
#include "cvxImportChoices.h"

#include "MPref2.h"
#include "cvxImportReader.h"
#include "cvxStartPreferences.h"

#include <gtest/gtest.h>

#include <functional>

using cvxImport::Choices;

namespace {

// One row of the table. The step decides which of the choices count, so the same choices can give
// different hashes under different steps.
struct ChoicesCase
{
    const char* name;
    cvxImport::ImportSteps step;
    Choices choices;
    QVariantHash expected; // keys and values as the readers look them up
};

// Starts from default Choices and lets the callback change some fields, so a row names only what
// departs from the defaults and can still be built inside the array's initializer.
Choices make(const std::function<void(Choices&)>& fill)
{
    Choices c;
    fill(c);
    return c;
}

} // namespace

TEST(cvxImportChoices, EachSourceGetsItsOwnParameters)
{
    const ChoicesCase cases[] = {
        {"XML: an unchosen loans file is left out",
         cvxImport::XMLSource,
         make([](Choices& c) {
             // No loans file is set here, and the expected hash has no BorrowingPath at all rather
             // than an empty one.
             c.films = "/in/films.xml";
             c.posters = "/in/posters";
             c.forceSeen = true;
             c.encoding = "UTF-8"; // not the XML reader's
         }),
         {{"MoviePath", "/in/films.xml"}, {"PosterPath", "/in/posters"}, {"ForceFilmVu", true}}},
        {"CSV: first separator row is the comma",
         cvxImport::CSVSource,
         make([](Choices& c) {
             // separatorRow keeps its default here and gives a comma, while the same default gives
             // a semicolon for AMC below: the two sources list their separators in opposite
             // orders, so a row number means nothing without its step.
             c.films = "/in/films.csv";
             c.loans = "/in/loans.csv";
             c.skipFirstLine = true;
             c.encoding = "ISO-8859-1";
         }),
         {{"MoviePath", "/in/films.csv"},
          {"BorrowingPath", "/in/loans.csv"},
          {"Ignore1stLine", true},
          {"ForceFilmVu", false},
          {"Encoding", "ISO-8859-1"},
          {"Separator", ","}}},
        {"CSV: second separator row is the semicolon",
         cvxImport::CSVSource,
         make([](Choices& c) {
             c.films = "/in/films.csv";
             c.separatorRow = 1;
             c.encoding = "UTF-8";
         }),
         {{"MoviePath", "/in/films.csv"},
          {"Ignore1stLine", false},
          {"ForceFilmVu", false},
          {"Encoding", "UTF-8"},
          {"Separator", ";"}}},
        {"title list",
         cvxImport::TitleListSource,
         make([](Choices& c) {
             c.films = "/in/titles.txt";
             c.encoding = "MacRoman";
         }),
         {{"FilePath", "/in/titles.txt"}, {"Encoding", "MacRoman"}}},
        {"disk scan: the extensions one by one",
         cvxImport::ScanDiskSource,
         make([](Choices& c) {
             c.films = "/films";
             // The single string is cut at each semicolon: "avi;mkv;iso" must arrive as a list of
             // three entries.
             c.extensions = "avi;mkv;iso";
         }),
         {{"FilePath", "/films"}, {"ExtensionList", QStringList{"avi", "mkv", "iso"}}}},
        {"AMC: first separator row is the semicolon, numbers, trailer",
         cvxImport::AMCSource,
         make([](Choices& c) {
             c.films = "/in/amc.csv";
             c.dateFormat = "dd/MM/yyyy";
         }),
         {{"FilePath", "/in/amc.csv"},
          {"Separator", ";"},
          {"DateFormat", "dd/MM/yyyy"},
          {"Reference", "Number"},
          {"WebAddress", "Trailer"}}},
        {"AMC: second separator row is the comma, labels, media link",
         cvxImport::AMCSource,
         make([](Choices& c) {
             c.films = "/in/amc.csv";
             c.separatorRow = 1;
             // False selects "Label" for Reference; the default, seen in the other AMC rows, gives
             // "Number".
             c.referenceByNumber = false;
             c.address = Choices::Address::Media;
         }),
         {{"FilePath", "/in/amc.csv"},
          {"Separator", ","},
          {"DateFormat", ""},
          {"Reference", "Label"},
          {"WebAddress", "Media"}}},
        {"AMC: no web address",
         cvxImport::AMCSource,
         make([](Choices& c) {
             c.films = "/in/amc.csv";
             c.address = Choices::Address::None;
         }),
         {{"FilePath", "/in/amc.csv"},
          {"Separator", ";"},
          {"DateFormat", ""},
          {"Reference", "Number"},
          {"WebAddress", "None"}}},
        {"the review reads no source", cvxImport::ReviewReady, make([](Choices& c) { c.films = "/in/films.csv"; }), {}},
    };
    for (const ChoicesCase& c : cases) {
        const QVariantHash got = cvxImport::Parameters(c.step, c.choices);
        // Names the key that differs, but can't notice a key that shouldn't be there; the
        // comparison of whole hashes after it does, as with the encoding set for XML.
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << c.name << ": " << it.key().toStdString();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The readers get the default profile's values, and a comma when the profile names no separator.
TEST(cvxImportChoices, ProfileSettingsComeFromTheDefaultProfile)
{
    ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
    cvxSettingsTable films;
    films.insert("database/type", "MySQL");
    films.insert("database/host", "127.0.0.1");
    films.insert("database/port", 3307);
    films.insert("database/base", "catalogue");
    films.insert("database/user", "reader");
    films.insert("database/prefix", "f_");
    // Stored but empty, so the comma expected below comes from the fallback and not from this
    // profile.
    films.insert("preferences_generales/separateur_decimal", "");
    films.insert("preferences_generales/zone", "2");
    films.insert("preferences_generales/note", "20");
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable("Films", films));
    cvxSettingsTable other;
    other.insert("database/type", "RealSQL");
    other.insert("database/filename", "/elsewhere.data");
    other.insert("preferences_generales/separateur_decimal", ".");
    ASSERT_TRUE(MPref2::PreferencesAddProfilTable("Other", other));
    MPref2::PreferencesSetGlobalValue("profil_defaut", "Films");

    const cvxImport::ProfileSettings s = cvxImport::ProfileSettings::FromPreferences();
    EXPECT_EQ(s.decimalSeparator, ",");
    EXPECT_EQ(s.database.type, "MySQL");
    // Only the other profile has a file name; an empty value here shows that nothing leaks from
    // one profile to the next.
    EXPECT_EQ(s.database.filename, "");
    EXPECT_EQ(s.database.host, "127.0.0.1");
    EXPECT_EQ(s.database.port, 3307);
    EXPECT_EQ(s.database.base, "catalogue");
    EXPECT_EQ(s.database.user, "reader");
    EXPECT_EQ(s.database.prefix, "f_");
    EXPECT_EQ(s.zone, "2");
    EXPECT_EQ(s.note, "20");
    // Neither profile sets a temporary folder, so it has to be filled from elsewhere.
    EXPECT_FALSE(s.tempFolder.isEmpty());

    // Changing the default must show in the next call, which would fail if the first profile's
    // values were kept.
    MPref2::PreferencesSetGlobalValue("profil_defaut", "Other");
    const cvxImport::ProfileSettings o = cvxImport::ProfileSettings::FromPreferences();
    EXPECT_EQ(o.decimalSeparator, ".");
    EXPECT_EQ(o.database.type, "RealSQL");
    EXPECT_EQ(o.database.filename, "/elsewhere.data");
}
