/*
 * Follows the list settings between the store in memory and their XML file in the preferences
 * folder. Each test prepares one side, calls PrefsListeWrite, PrefsListeRead or
 * PrefsListeLoadAtStartup, then inspects the other side through the getters, the raw bytes or
 * xmllint. A read empties the store before filling it and moves a file it cannot parse aside.
 * Start-up builds on both: it reads, makes sure a default setting exists and writes the file when
 * that changed something. The tests need the xmllint and strace programs.
 */
#include "MPrefsListeTestSupport.h"
#include "cvxChildProcess.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace MPrefsListe;

namespace {

class ListSettingsFile : public ListSettingsTest
{
protected:
    // Worked out at each call, because the folder comes from the MPref2 store, which has to be set
    // up first.
    static QString filePath() { return QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(kNomFichier); }

    // Wraps the given blocks in a root element and, unless told otherwise, names A as the default
    // setting. Pass an empty head to leave the default out. A failed ASSERT leaves only this
    // helper, not the test that called it.
    static void writeDocument(const QByteArray& blocks, const QByteArray& head = "<reglage_defaut>A</reglage_defaut>")
    {
        ASSERT_TRUE(cvxTest::writeFile(filePath(), "<?xml version=\"1.0\"?>\n<mode_liste><version>9.9</version>" +
                                                       head + blocks + "</mode_liste>\n"));
    }

    static QVariant value(const QString& key, const QString& name) { return PrefsListeGetSettingValue(key, name); }
};

// The file as written, with the program's version taken out so the golden file outlives releases.
QByteArray withoutVersion(QByteArray xml)
{
    return QString::fromUtf8(xml)
        .replace(QRegularExpression(QStringLiteral("<version>[^<]*</version>")), QStringLiteral("<version/>"))
        .toUtf8();
}

int xmllint(const QString& path)
{
    // Stays at -1 unless the run sets it, so a run that reports nothing is not taken for success.
    // An exit code of 0 means the file is well-formed XML.
    int exitCode = -1;
    (void)cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path}, &exitCode);
    return exitCode;
}

} // namespace

TEST_F(ListSettingsFile, WritesTheGoldenFileAndReadsItBack)
{
    PrefsListeCreateSetting(QStringLiteral("Default"));
    // The accent, the ampersand and the angle brackets make the writer encode and escape the name;
    // unescaped, they would break the document.
    PrefsListeCreateSetting(QStringLiteral("Prêt & <rendu>"));
    const QString pret = QStringLiteral("Prêt & <rendu>");
    PrefsListeSetSettingValue(Cle::kPolice, QStringLiteral("Verdana"), pret);
    // The fraction is there on purpose: 13.5 comes back as 13 below, cut and not rounded up.
    PrefsListeSetSettingValue(Cle::kTaille, 13.5, pret);
    PrefsListeSetSettingValue(Cle::kNoteGraphique, false, pret);
    // Not in alphabetical order, so the read further down also proves that the column order
    // survives.
    PrefsListeSetSettingValue(
        Cle::kColonnes,
        QStringList{QStringLiteral("Emprunteur"), QStringLiteral("DateEmprunt"), QStringLiteral("TitreVF")}, pret);
    PrefsListeSetSettingValue(Cle::kLargeursColonnes, QStringLiteral("20,150,1*,80"), pret);
    PrefsListeSetSettingValue(Cle::kOrientation, QStringLiteral("Horizontal"), pret);
    // The store takes any key, but the file has a fixed set of elements. This value must be
    // missing after the read.
    PrefsListeSetSettingValue(QStringLiteral("extra"), QStringLiteral("not written"), pret);
    PrefsListeCreateSetting(QStringLiteral("Empty"));
    PrefsListeSetSettingValue(Cle::kColonnes, QStringList(), QStringLiteral("Empty"));
    PrefsListeCreateSetting(QStringLiteral("None"));
    // A null column value differs from the empty list given to 'Empty', yet must be written
    // without trouble and read back as no columns.
    PrefsListeSetSettingValue(Cle::kColonnes, QVariant(), QStringLiteral("None"));
    PrefsListeSetDefautSettingName(pret);

    ASSERT_TRUE(PrefsListeWrite());
    // Checked apart from the comparison below, which would also pass if the golden file itself
    // were malformed.
    EXPECT_EQ(xmllint(filePath()), 0);
    const QByteArray written = withoutVersion(cvxTest::readFile(filePath()));
    const QString golden = CVX_FIXTURE("Cinovaxel_ModeListe.xml");
    // With this variable set, the fixture is replaced by the present output before the comparison,
    // which then passes by itself. The changed fixture has to be read by hand before it is kept.
    if (qEnvironmentVariableIsSet("CVX_REGENERATE_GOLDEN")) {
        ASSERT_TRUE(cvxTest::writeFile(golden, written));
    }
    EXPECT_EQ(written.toStdString(), cvxTest::readFile(golden).toStdString());
    // The version was blanked for the comparison, so its form is checked here on the untouched
    // file: digits, a dot, then digits or dots.
    EXPECT_TRUE(QString::fromUtf8(cvxTest::readFile(filePath()))
                    .contains(QRegularExpression(QStringLiteral("<version>[0-9]+[.][0-9.]+</version>"))));

    // Clears the store, so that the values checked below can only come from the file.
    PrefsListeInit();
    ASSERT_TRUE(PrefsListeRead());
    EXPECT_EQ(PrefsListeGetDefautSettingName(), pret);
    // The list is sorted by name, not by creation: 'Prêt' was created second and comes last.
    EXPECT_EQ(PrefsListeGetSettingList(),
              (QStringList{QStringLiteral("Default"), QStringLiteral("Empty"), QStringLiteral("None"), pret}));
    EXPECT_EQ(value(Cle::kPolice, pret), QVariant(QStringLiteral("Verdana")));
    EXPECT_EQ(value(Cle::kTaille, pret), QVariant(13)) << "sizes come back as integers";
    EXPECT_EQ(value(Cle::kNoteGraphique, pret), QVariant(false));
    EXPECT_EQ(value(Cle::kColonnes, pret).toStringList(),
              (QStringList{QStringLiteral("Emprunteur"), QStringLiteral("DateEmprunt"), QStringLiteral("TitreVF")}));
    EXPECT_EQ(value(Cle::kLargeursColonnes, pret), QVariant(QStringLiteral("20,150,1*,80")));
    EXPECT_EQ(value(Cle::kOrientation, pret), QVariant(QStringLiteral("Horizontal")));
    EXPECT_FALSE(value(QStringLiteral("extra"), pret).isValid());
    // Nothing was set on 'Default', so these are the values PrefsListeCreateSetting gives, after a
    // trip through the file.
    EXPECT_EQ(value(Cle::kTaille, QStringLiteral("Default")), QVariant(12));
    EXPECT_EQ(value(Cle::kNoteGraphique, QStringLiteral("Default")), QVariant(true));
    EXPECT_EQ(value(Cle::kOrientation, QStringLiteral("Default")), QVariant(QStringLiteral("Vertical")));
    EXPECT_EQ(value(Cle::kColonnes, QStringLiteral("None")).toStringList(), QStringList());
}

TEST_F(ListSettingsFile, MissingOrEmptyElementsReadAsTheirDefaults)
{
    struct Case
    {
        const char* block; // the elements of a block named "A"
        QString key;
        QVariant expected;
    };
    const QStringList none;
    // The default stands in for an absent element, not for a bad one: no size gives 12, but 'abc'
    // gives 0. The graphic note is true when absent, while 'NON' and '1' are both false. A missing
    // orientation reads as Horizontal, although a newly created setting is Vertical. The column
    // count rules the columns: two columns without a count give none, and a count of 3 with one
    // column gives 'Genre' and two empty names.
    const Case cases[] = {
        {"", Cle::kPolice, QStringLiteral("System")},
        {"<police></police>", Cle::kPolice, QStringLiteral("System")},
        {"", Cle::kTaille, 12},
        {"<taille>abc</taille>", Cle::kTaille, 0},
        {"", Cle::kOrientation, QStringLiteral("Horizontal")},
        {"", Cle::kNoteGraphique, true},
        {"<note_graphique>NON</note_graphique>", Cle::kNoteGraphique, false},
        {"<note_graphique>1</note_graphique>", Cle::kNoteGraphique, false},
        {"", Cle::kLargeursColonnes, QString()},
        {"<colonne_0>Genre</colonne_0><colonne_1>Pays</colonne_1>", Cle::kColonnes, none},
        {"<colonne_0>Genre</colonne_0><nombre_colonnes>3</nombre_colonnes>", Cle::kColonnes,
         QStringList{QStringLiteral("Genre"), QString(), QString()}},
        {"<nombre_colonnes>0</nombre_colonnes>", Cle::kColonnes, none},
    };
    for (const Case& c : cases) {
        // Each case overwrites the file, and each read replaces the store, so nothing carries over
        // from the case before.
        writeDocument("<reglage><nom_reglage>A</nom_reglage>" + QByteArray(c.block) + "</reglage>");
        ASSERT_TRUE(PrefsListeRead()) << c.block;
        QVariant read = value(c.key, QStringLiteral("A"));
        // Brings the columns to one list type, so that the comparison looks at the names and not
        // at how the reader holds the list.
        if (c.key == Cle::kColonnes)
            read = read.toStringList();
        EXPECT_EQ(read, c.expected) << c.block << " " << c.key.toStdString();
    }
}

TEST_F(ListSettingsFile, BlocksAreEnteredByTheirNames)
{
    // Two blocks share the name A, and one without a name sits inside another element. The nested
    // one is still found and entered under the empty name; for A the later block wins, so the font
    // is Verdana.
    writeDocument("<reglage><nom_reglage>A</nom_reglage><police>Arial</police></reglage>"
                  "<groupe><reglage><police>Geneva</police></reglage></groupe>"
                  "<reglage><nom_reglage>A</nom_reglage><police>Verdana</police></reglage>",
                  "");
    // The document names no default, so the read must clear this one and not leave it standing.
    PrefsListeSetDefautSettingName(QStringLiteral("before"));
    ASSERT_TRUE(PrefsListeRead());
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QString());
    EXPECT_EQ(PrefsListeGetSettingList(), (QStringList{QString(), QStringLiteral("A")}));
    EXPECT_EQ(value(Cle::kPolice, QStringLiteral("A")), QVariant(QStringLiteral("Verdana")));
    PrefsListeSetDefautSettingName(QStringLiteral("A"));
    // An empty name means the default setting, even though a setting with an empty name exists:
    // the answer is Verdana from A, not Geneva.
    EXPECT_EQ(value(Cle::kPolice, QString()), QVariant(QStringLiteral("Verdana")));
}

TEST_F(ListSettingsFile, HugeColumnCountsAreBounded)
{
    // Nine billion does not fit in 32 bits and would have the reader build that many empty names.
    // The count is held at 1000.
    writeDocument("<reglage><nom_reglage>A</nom_reglage><nombre_colonnes>9000000000</nombre_colonnes></reglage>");
    ASSERT_TRUE(PrefsListeRead());
    EXPECT_EQ(value(Cle::kColonnes, QStringLiteral("A")).toStringList().size(), 1000);
}

TEST_F(ListSettingsFile, StartUpWithoutAFileWritesTheDefaultSetting)
{
    QList<cvxError> errors;
    // A missing file is the normal first start: the call succeeds and no error is listed.
    ASSERT_TRUE(PrefsListeLoadAtStartup(&errors));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(PrefsListeGetSettingList(), QStringList{QStringLiteral("Default")});
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Default"));

    int exitCode = -1;
    // Asks xmllint about the file on disk, so these checks see what was written and not what the
    // store holds. The trim drops the line end xmllint prints.
    const auto xpath = [&](const char* path) {
        return QString::fromUtf8(cvxTest::runProgram(QStringLiteral("xmllint"),
                                                     {QStringLiteral("--xpath"), QString::fromUtf8(path), filePath()},
                                                     &exitCode))
            .trimmed();
    };
    EXPECT_EQ(xpath("string(/mode_liste/reglage_defaut)"), QStringLiteral("Default"));
    EXPECT_EQ(xpath("count(/mode_liste/reglage)"), QStringLiteral("1"));
    // One string covers all elements of the block. The gap between 'OUI' and 'Vertical' is the
    // empty widths element, and the closing 2 counts the columns TitreVF and Genre.
    EXPECT_EQ(xpath("concat(//nom_reglage,'|',//police,'|',//taille,'|',//note_graphique,'|',//largeurs_colonnes,'|',"
                    "//orientation,'|',//colonne_0,'|',//colonne_1,'|',//nombre_colonnes)"),
              QStringLiteral("Default|System|12|OUI||Vertical|TitreVF|Genre|2"));
}

TEST_F(ListSettingsFile, StartUpMakesTheSettingNamedDefaultTheDefaultOne)
{
    // The named default has no block of its own, while a setting called 'Default' exists. Start-up
    // must pick that one and keep its font, not create a new one over it.
    writeDocument("<reglage><nom_reglage>Default</nom_reglage><police>Arial</police></reglage>"
                  "<reglage><nom_reglage>B</nom_reglage></reglage>",
                  "<reglage_defaut>Gone</reglage_defaut>");
    const QByteArray before = cvxTest::readFile(filePath());
    QList<cvxError> errors;
    ASSERT_TRUE(PrefsListeLoadAtStartup(&errors));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(PrefsListeGetDefautSettingName(), QStringLiteral("Default"));
    EXPECT_EQ(value(Cle::kPolice, QString()), QVariant(QStringLiteral("Arial")));
    EXPECT_NE(cvxTest::readFile(filePath()), before) << "the mended default is written";
    EXPECT_TRUE(cvxTest::readFile(filePath()).contains("<reglage_defaut>Default</reglage_defaut>"));

    const QByteArray mended = cvxTest::readFile(filePath());
    // Run a second time on the mended file, start-up finds nothing to change. The error list can
    // be left out.
    ASSERT_TRUE(PrefsListeLoadAtStartup());
    EXPECT_EQ(cvxTest::readFile(filePath()), mended) << "a sound file is left alone";
}

TEST_F(ListSettingsFile, UnreadableFileIsKeptAsideAndTheUserIsTold)
{
    // The name is complete but the elements around it are never closed, so parsing fails after a
    // setting has begun. 'Mine' must not turn up in the store.
    const QByteArray broken = "<mode_liste><reglage><nom_reglage>Mine</nom_reglage>";
    ASSERT_TRUE(cvxTest::writeFile(filePath(), broken));
    cvxSystemLog::Capture log;
    QList<cvxError> errors;
    // True in spite of the error, because the old file was set aside and a new one could be
    // written. The error is there to tell the user.
    ASSERT_TRUE(PrefsListeLoadAtStartup(&errors));

    // The copy must match byte for byte, since it is all that is left of the user's settings.
    EXPECT_EQ(cvxTest::readFile(filePath() + QStringLiteral(".bak")), broken);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].code, 0);
    EXPECT_EQ(errors[0].title, QStringLiteral("Incorrect file"));
    EXPECT_EQ(errors[0].message, QStringLiteral("The file 'Cinovaxel_ModeListe.xml' does not seem to be a Cinovaxel "
                                                "file\nThe file has been kept as 'Cinovaxel_ModeListe.xml.bak'."));
    EXPECT_EQ(PrefsListeGetSettingList(), QStringList{QStringLiteral("Default")});
    EXPECT_EQ(xmllint(filePath()), 0);
    EXPECT_TRUE(cvxTest::readFile(filePath()).contains("<nom_reglage>Default</nom_reglage>"));

    // A later unreadable file goes beside the earlier copy.
    ASSERT_TRUE(cvxTest::writeFile(filePath(), "not xml"));
    cvxError error;
    // A plain read moves the file aside as well. As '.bak' is taken, the copy becomes '.bak-1' and
    // the first one stays as it was.
    EXPECT_FALSE(PrefsListeRead(&error));
    EXPECT_EQ(cvxTest::readFile(filePath() + QStringLiteral(".bak")), broken);
    EXPECT_EQ(cvxTest::readFile(filePath() + QStringLiteral(".bak-1")), "not xml");
    // Only start-up writes a fresh file; after a read alone, nothing stands at the usual path.
    EXPECT_FALSE(QFileInfo::exists(filePath()));
}

// The start-up over an unreadable file on a disk that refuses every rename: run only as the child
// of the test below, under strace.
CVX_TEST_CHILD(UnmovableListFileChild)
{
    // This child runs without the fixture, so it sets the language and both stores itself; the
    // messages below are compared in English.
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
    cvxSettingsTest::initStore();
    PrefsListeInit();
    const QString file = QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(kNomFichier);
    const QByteArray broken = "<mode_liste><reglage>";
    ASSERT_TRUE(cvxTest::writeFile(file, broken));

    QList<cvxError> errors;
    // The file can be neither read nor moved, and writing the default setting would destroy its
    // only copy. Start-up therefore gives up saving and returns false.
    EXPECT_FALSE(PrefsListeLoadAtStartup(&errors));

    EXPECT_EQ(cvxTest::readFile(file), broken);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".bak")));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].title, QStringLiteral("Incorrect file"));
    // One error carries both facts: the file is not readable and the settings could not be saved.
    // It names no copy, since none was made.
    EXPECT_EQ(errors[0].message, QStringLiteral("The file 'Cinovaxel_ModeListe.xml' does not seem to be a Cinovaxel "
                                                "file\nUnable to save preferences of the list."));
    EXPECT_EQ(PrefsListeGetSettingList(), QStringList{QStringLiteral("Default")}) << "the session still has a setting";
}

TEST(ListSettingsFileAside, UnreadableFileThatCannotBeMovedAsideIsNeitherOverwrittenNorLost)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // A missing strace fails the test instead of skipping it, so the case cannot silently go
    // unchecked.
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    // Makes the listed calls fail with EROFS in the child. The link calls are in the list because
    // a file can also be moved by giving it a second name and removing the first.
    const cvxTest::ProgramRun run =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("rename,renameat,renameat2,link,linkat"),
                                                       QStringLiteral("error=EROFS"), "UnmovableListFileChild"));
    // The checks run in the child, so its exit code is what brings their result here; its output
    // is shown when one fails.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
}

TEST_F(ListSettingsFile, FailedWriteKeepsTheOldFileAndIsReported)
{
    PrefsListeCreateSetting(QStringLiteral("Default"));
    ASSERT_TRUE(PrefsListeWrite());
    const QByteArray old = cvxTest::readFile(filePath());
    // Makes the next document differ from the saved one, so that an unchanged file proves the old
    // content was kept.
    PrefsListeCreateSetting(QStringLiteral("Second"));

    cvxSystemLog::Capture log;
    cvxError error;
    {
        // The document needs far more than 64, so the write breaks off. The inner block ends the
        // limit before the later write that has to succeed.
        cvxTest::FileSizeLimit limit(64);
        EXPECT_FALSE(PrefsListeWrite(&error));
    }
    // The old bytes survive a write that failed midway, which rules out writing straight over the
    // file.
    EXPECT_EQ(cvxTest::readFile(filePath()), old);
    EXPECT_EQ(error.title, QStringLiteral("Error writing file"));
    EXPECT_EQ(error.message, QStringLiteral("Unable to save preferences of the list."));
    // The failure is logged once, in French, apart from the message for the user. Only the start
    // is compared, as the cause follows the bracket.
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors()[0].startsWith(QStringLiteral("Erreur à l'écriture de Cinovaxel_ModeListe.xml(")))
        << log.errors()[0].toStdString();
    EXPECT_TRUE(PrefsListeSettingExists(QStringLiteral("Second")))
        << "the store is unchanged, so the next write tries again";
    EXPECT_TRUE(PrefsListeWrite());
    EXPECT_TRUE(cvxTest::readFile(filePath()).contains("Second"));
}

TEST_F(ListSettingsFile, WithoutTheDataFolderNothingIsReadOrWritten)
{
    const QString folder = MPref2::PreferencesGetPreferencesFolder();
    PrefsListeCreateSetting(QStringLiteral("Default"));
    ASSERT_TRUE(PrefsListeWrite());
    // Removed after a write that worked, so the missing folder is the only reason for the results
    // below.
    ASSERT_TRUE(QDir(folder).removeRecursively());

    cvxError error;
    EXPECT_FALSE(PrefsListeRead(&error));
    EXPECT_TRUE(error.title.isEmpty()) << "no message for a missing folder";
    EXPECT_TRUE(PrefsListeGetSettingList().isEmpty()) << "reading empties the store first";
    // Unlike the read, the write does report an error, and it must not create the folder again.
    EXPECT_FALSE(PrefsListeWrite(&error));
    EXPECT_EQ(error.title, QStringLiteral("Error writing file"));
    EXPECT_FALSE(QFileInfo::exists(folder));
}
