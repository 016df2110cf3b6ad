/*
 * Exercises the helpers that stand between settings as stored and fields as shown: tags to rows,
 * port text to numbers, sites to captions, and a whole profile to a Valeurs and back. Tables of
 * cases cover the lookups, while the folder and trash tests make real files and links under the
 * temporary folder. Tests that need the settings store call initPrefs before anything else. The
 * profile test then reads the file, changes the value, passes it to Ecrire and calls
 * PreferencesWrite before it looks at the file again.
 */
#include "cvxProfilCles.h"
#include "PrefsTestSupport.h"

#include <QDir>
#include <QFile>

using namespace cvxProfilCles;

TEST(cvxProfilCles, RowOfAStoredTag)
{
    const QStringList dates{"JJ/MM/AAAA", "MM/JJ/AAAA", "AAAA-MM-JJ"};
    struct Case
    {
        const char* name;
        QStringList tags;
        QString valeur;
        int repli;
        int ligne;
    };
    // repli is the row returned when no tag matches, so a stored value that is no longer offered
    // still selects something. When several tags match, the last one wins: Slim against Default,
    // Slim, slim gives row 2, not row 1.
    const Case cases[] = {
        {"a matching tag", dates, "AAAA-MM-JJ", 1, 2},
        {"letter case ignored", dates, "aaaa-mm-jj", 1, 2},
        {"no match falls back to the second row", dates, "DD.MM.YY", 1, 1},
        {"a missing value falls back too", dates, "", 1, 1},
        {"the first row for templates", {"Default", "Slim"}, "Gone", 0, 0},
        {"the last of two matches", {"Default", "Slim", "slim"}, "Slim", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LigneDuTag(c.tags, c.valeur, c.repli), c.ligne);
    }
}

TEST(cvxProfilCles, ProposedNameIsTheFirstFreeNumber)
{
    struct Case
    {
        QStringList pris;
        const char* attendu;
    };
    // Numbers are tried from 1 upwards and the first free one is taken, so gaps are filled: with
    // only Default (2) taken, the answer is Default (1), not Default (3).
    const Case cases[] = {
        {{}, "Default (1)"},
        {{"Default (1)", "Default (2)"}, "Default (3)"},
        {{"Default (2)"}, "Default (1)"},
        {{"default (1)"}, "Default (1)"}, // the lookup decides about letter case, not this
    };
    for (const Case& c : cases) {
        // NomPropose learns which names are taken only through this callback. contains compares
        // exactly, so default (1) does not block Default (1) here.
        const auto existe = [&c](const QString& nom) {
            return c.pris.contains(nom);
        };
        EXPECT_EQ(NomPropose(QStringLiteral("Default"), existe).toStdString(), c.attendu);
    }
}

TEST(cvxProfilCles, PortAsTypedAndAsStored)
{
    struct Case
    {
        const char* texte;
        qint64 port;
        bool valide;
    };
    // Reading stops at the first character that is not a digit: 3306.9 gives 3306. A leading space
    // or minus sign stops it before any digit, which gives 0, and PortValide refuses 0. A number
    // past 65535 is still returned as read, so 65536 is refused by PortValide and not by LirePort.
    const Case cases[] = {
        {"3306", 3306, true}, {"3306abc", 3306, true}, {"3306.9", 3306, true},  {"abc", 0, false},
        {"", 0, false},       {" 3306", 0, false},     {"-1", 0, false},        {"0", 0, false},
        {"1", 1, true},       {"65535", 65535, true},  {"65536", 65536, false}, {"99999999999999999999999", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texte);
        const qint64 port = LirePort(QString::fromUtf8(c.texte));
        // A port of -1 in the table leaves open what number comes from a text too long for 64
        // bits; for that case only the refusal by PortValide is checked.
        if (c.port >= 0) {
            EXPECT_EQ(port, c.port);
        }
        EXPECT_EQ(PortValide(port), c.valide);
    }
    // The field shows what the settings file holds, as a whole number.
    EXPECT_EQ(TextePort(QVariant(qint64(3306))).toStdString(), "3306");
    EXPECT_EQ(TextePort(QVariant(3306.0)).toStdString(), "3306");
    EXPECT_EQ(TextePort(QVariant(QStringLiteral("3307"))).toStdString(), "3307");
    // Text that is no number and a setting with no value both show as 0, which PortValide would
    // refuse.
    EXPECT_EQ(TextePort(QVariant(QStringLiteral("abc"))).toStdString(), "0");
    EXPECT_EQ(TextePort(QVariant()).toStdString(), "0");
}

TEST(cvxProfilCles, PublishingPosterWidthRow)
{
    const QList<qint64>& tailles = TaillesAffiches();
    // The test stops here if the length differs, because the row numbers below hold only for this
    // list; 800 in row 18 is its last entry.
    ASSERT_EQ(tailles.size(), 19);
    struct Case
    {
        qint64 largeur;
        int ligne;
    };
    // Rows counted by hand on 75, 100, 125, 150, 175, ... 800.
    for (const Case c : {Case{175, 4}, Case{75, 0}, Case{800, 18}, Case{180, 3}, Case{0, 3}, Case{1000, 3}}) {
        SCOPED_TRACE(c.largeur);
        // A width that is not in the list gives row 3, the entry for 150, whether it falls between
        // two entries as 180 does, is 0, or is above the largest as 1000 is.
        EXPECT_EQ(LigneTailleAffiches(tailles, c.largeur), c.ligne);
    }
}

TEST(cvxProfilCles, SourceEntryGivesSiteAndCaption)
{
    // An entry has four parts separated by &&&: the language name, the site name, the site as
    // stored and the language code. SiteDeLaSource returns the third part; the caption is the
    // second followed by the fourth in capitals, so TMDb and de give TMDb [DE].
    const QString tmdb = QStringLiteral("German&&&TMDb&&&#TMDB_DE&&&de");
    EXPECT_EQ(SiteDeLaSource(tmdb).toStdString(), "#TMDB_DE");
    EXPECT_EQ(LegendeDeLaSource(tmdb).toStdString(), "TMDb [DE]");
    const QString script = QStringLiteral("French&&&Site&&&Site.XML&&&fr");
    EXPECT_EQ(SiteDeLaSource(script).toStdString(), "Site.XML");
    EXPECT_EQ(LegendeDeLaSource(script).toStdString(), "Site [FR]");
}

TEST(cvxProfilCles, SearchSiteCaptionFromTheStoredSite)
{
    cvxPrefsTest::initPrefs();
    const auto global = [](const char* cle, bool valeur) {
        MPref2::PreferencesSetGlobalValue(QLatin1String(cle), valeur);
    };
    struct Case
    {
        const char* name;
        bool dvdfr;
        bool tmdbEn;
        const char* stocke;
        const char* langue;
        const char* legende;
    };
    // With nothing stored, the interface language chooses the site: DVDfr for French, TMDb in
    // English for English. A site whose switch is off, or a script that is not found, gives the
    // text for no active script. No other site is tried instead: in French with DVDfr off, TMDb
    // stays unused although it is on.
    const Case cases[] = {
        {"empty, French, DVDfr on", true, true, "", "Français", "DVDfr [FR]"},
        {"empty, French, DVDfr off", false, true, "", "Français", "(aucun script actif)"},
        {"empty, English", true, true, "", "English", "TMDb [EN]"},
        {"empty, English, TMDb English off", true, false, "", "English", "(aucun script actif)"},
        {"German TMDb", true, true, "#TMDB_DE", "English", "TMDb [DE]"},
        {"DVDfr switched off", false, true, "#DVDFR", "English", "(aucun script actif)"},
        {"a script that is not there", true, true, "Gone.XML", "English", "(aucun script actif)"},
        {"a path out of the folder", true, true, "../Inactifs/Other.XML", "English", "(aucun script actif)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switches are set again for each case because the store is set up once for the whole
        // test, and a case must not inherit the switches of the one before.
        global("scripts_internet/DVDfr", c.dvdfr);
        global("scripts_internet/TMDB_Activer", true);
        global("scripts_internet/TMDB_EN", c.tmdbEn);
        global("scripts_internet/TMDB_DE", true);
        EXPECT_EQ(LegendeSiteRecherche(QString::fromUtf8(c.stocke), QString::fromUtf8(c.langue)).toStdString(),
                  c.legende);
    }
}

TEST(cvxProfilCles, OnlyWebAddressesGoToTheBrowser)
{
    struct Case
    {
        const char* texte;
        bool web;
    };
    const Case cases[] = {
        {"http://films.example.org/", true},
        {"https://films.example.org/catalogue", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://films.example.org/", false},
        {"films.example.org", false},
        {"http://", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texte);
        EXPECT_EQ(AdresseWeb(QString::fromUtf8(c.texte)), c.web);
    }
}

TEST(cvxProfilCles, FileInsideTheDatabasesFolder)
{
    // The closing slash lets names be appended directly, as the case with .. does below.
    const QString dossier = cvxTest::tempPath(QStringLiteral("bases/"));
    const QString dedans = cvxTest::tempPath(QStringLiteral("bases/a.data"));
    const QString sousDossier = cvxTest::tempPath(QStringLiteral("bases/sub/b.data"));
    const QString dehors = cvxTest::tempPath(QStringLiteral("ailleurs/c.data"));
    for (const QString& f : {dedans, sousDossier, dehors})
        ASSERT_TRUE(cvxTest::writeFile(f, "x"));
    const QString lien = QDir(dossier).filePath(QStringLiteral("lien.data"));
    // The link lies in the folder but leads out of it, so a check of the path's text alone would
    // accept it; the answer has to depend on where the path really leads.
    ASSERT_TRUE(QFile::link(dehors, lien));
    struct Case
    {
        const char* name;
        QString fichier;
        bool dedans;
    };
    // Only an existing file directly in the folder counts. A file one level down is refused, and
    // so are a missing file, an empty path and the folder itself.
    const Case cases[] = {
        {"a file of the folder", dedans, true},
        {"a file of a sub-folder", sousDossier, false},
        {"a file elsewhere", dehors, false},
        {"a way out through ..", dossier + QStringLiteral("../ailleurs/c.data"), false},
        {"a link to a file elsewhere", lien, false},
        {"a missing file", QDir(dossier).filePath(QStringLiteral("gone.data")), false},
        {"the folder itself", dossier, false},
        {"no path", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FichierDansDossier(c.fichier, dossier), c.dedans);
    }
}

// A removed profile's database goes to the trash; a file outside the databases folder, even
// named through a link inside it, stays where it is.
TEST(cvxProfilCles, OnlyDatabasesOfTheFolderAreThrownAway)
{
    const QString dossier = cvxTest::tempPath("bases/");
    const QString ailleurs = cvxTest::tempPath("ailleurs/");
    const QString dedans = dossier + "Films.data";
    const QString dehors = ailleurs + "Autre.data";
    const QString lien = dossier + "Lien.data";
    const QString cible = ailleurs + "Cible.data";
    for (const QString& f : {dedans, dehors, cible})
        ASSERT_TRUE(cvxTest::writeFile(f, "SQLite format 3"));
    ASSERT_TRUE(QFile::link(cible, lien));

    // One call mixes the single file that may go with four paths that must be passed over, among
    // them a missing file and an empty path.
    JeterBases({dedans, dehors, lien, dossier + "Absent.data", QString()}, dossier);

    EXPECT_FALSE(QFileInfo::exists(dedans));
    EXPECT_TRUE(QFileInfo::exists(cvxTest::dataDir() + "/Trash/files/Films.data"));
    EXPECT_TRUE(QFileInfo::exists(dehors));
    EXPECT_TRUE(QFileInfo::exists(cible));
    // isSymLink looks at the link itself, whereas exists would follow it and report on the target.
    EXPECT_TRUE(QFileInfo(lien).isSymLink());
    // An exact listing shows that nothing else reached the trash, under whatever name.
    // QDir::System is there so that a link with no target would be listed too.
    EXPECT_EQ(
        QDir(cvxTest::dataDir() + "/Trash/files").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
        QStringList{"Films.data"});
}

// Two profiles written by hand: only the named one is read into the value, and writing the value
// back changes that profile's changed keys and nothing else of the file.
TEST(cvxProfilCles, OneProfileReadIntoAValueAndWrittenBack)
{
    cvxPrefsTest::initPrefs();
    const QString fichier = cvxPrefsTest::fichierPrefs();
    // The two profiles give different values to the keys they share, so a value taken from the
    // wrong one shows. B is read while A is the default, which rules out an answer that merely
    // comes from the default profile.
    ASSERT_TRUE(cvxTest::writeFile(fichier, R"(<?xml version="1.0" encoding="UTF-8"?>
<preferences>
  <profil_defaut>A</profil_defaut>
  <profil>
    <nom>A</nom>
    <preferences_generales><support>VHS</support><monnaie>USD</monnaie><note>2</note>
      <afficher_audio>NON</afficher_audio></preferences_generales>
    <database><type>MySQL</type><host>a.local</host><port>3306</port></database>
  </profil>
  <profil>
    <nom>B</nom>
    <preferences_generales><support>Blu-ray</support><monnaie>CHF</monnaie><note>7</note>
      <afficher_audio>OUI</afficher_audio></preferences_generales>
    <database><type>MySQL</type><host>b.local</host><port>3307</port></database>
    <publication><modele_site>Bleu</modele_site></publication>
  </profil>
</preferences>
)"));
    ASSERT_TRUE(MPref2::PreferencesRead());

    // The name is matched without regard to letter case: b finds profile B.
    Valeurs b = Lire(QStringLiteral("b"));
    EXPECT_EQ(b.texte("preferences_generales/support").toStdString(), "Blu-ray");
    EXPECT_EQ(b.texte("preferences_generales/monnaie").toStdString(), "CHF");
    EXPECT_EQ(b.entier("preferences_generales/note"), 7);
    EXPECT_TRUE(MPref2::AsBoolean(b.valeur("preferences_generales/afficher_audio")));
    EXPECT_EQ(b.texte("database/host").toStdString(), "b.local");
    EXPECT_EQ(b.entier("database/port"), 3307);
    EXPECT_EQ(b.texte("publication/modele_site").toStdString(), "Bleu");
    // An unknown name gives a value with no keys, not the settings of the default profile.
    EXPECT_TRUE(Lire(QStringLiteral("C")).parCle().isEmpty());

    // The file is written once before any change, so avant holds the layout the store itself
    // produces. Compared with the text typed above, a mere difference in spacing could fail the
    // byte comparison at the end.
    ASSERT_TRUE(MPref2::PreferencesWrite());
    const QByteArray avant = cvxTest::readFile(fichier);
    b.fixer("preferences_generales/support", QStringLiteral("DVD"));
    b.fixer("preferences_generales/monnaie", QStringLiteral("EUR"));
    // A name without a profile is refused and none is created for it; the count of 2 further down
    // confirms that.
    EXPECT_FALSE(Ecrire(QStringLiteral("C"), b));
    EXPECT_FALSE(Ecrire(QString(), b)) << "the empty name would be the default profile";
    ASSERT_TRUE(Ecrire(QStringLiteral("B"), b));
    ASSERT_TRUE(MPref2::PreferencesWrite());

    // Reads a setting from the file through XPath, so these checks do not rely on what the store
    // holds in memory.
    const auto dans = [&](const char* profil, const char* cle) {
        const QString chemin = QStringLiteral("//profil[nom='%1']/preferences_generales/%2");
        return cvxPrefsTest::xpath(fichier, chemin.arg(QLatin1String(profil), QLatin1String(cle))).toStdString();
    };
    EXPECT_EQ(dans("B", "support"), "DVD");
    EXPECT_EQ(dans("B", "monnaie"), "EUR");
    // note was in b but never changed, so it must come back as it was.
    EXPECT_EQ(dans("B", "note"), "7");
    EXPECT_EQ(dans("A", "support"), "VHS");
    EXPECT_EQ(dans("A", "monnaie"), "USD");
    EXPECT_EQ(cvxPrefsTest::xpath(fichier, QStringLiteral("count(//profil)")).toStdString(), "2");
    // The rest of the file to the byte: only B held these two values.
    QByteArray attendu = avant;
    attendu.replace("<support>Blu-ray</support>", "<support>DVD</support>");
    attendu.replace("<monnaie>CHF</monnaie>", "<monnaie>EUR</monnaie>");
    EXPECT_EQ(cvxTest::readFile(fichier).toStdString(), attendu.toStdString());
}

TEST(cvxProfilCles, InternalDatabaseFromTheValues)
{
    struct Case
    {
        const char* type;
        const char* emplacement;
        bool interne;
    };
    // The database is internal only when the type is RealSQL and the location is Interne; either
    // one alone is not enough.
    const Case cases[] = {
        {"RealSQL", "Interne", true},  {"RealSQL", "Externe", false}, {"MySQL", "Interne", false},
        {"realsql", "Interne", false}, // stored values are compared as the store writes them
        {"RealSQL", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.emplacement);
        Valeurs v;
        v.fixer("database/type", QString::fromUtf8(c.type));
        // An empty location in the table leaves the key out of v, so the last case covers a
        // setting that is absent, not one stored as an empty text.
        if (*c.emplacement)
            v.fixer("database/emplacement", QString::fromUtf8(c.emplacement));
        EXPECT_EQ(BaseInterne(v), c.interne);
    }
}
