#include "MPref2.h"
#include "MPref2TestSupport.h"
#include "MPrefsListe.h"
#include "cvxChildProcess.h"
#include "cvxFichierDeTravail.h"
#include "cvxLeftItems.h"
#include "cvxSecret.h"
#include "cvxSystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace cvxSettingsTest;

namespace {

QString settingsFile()
{
    return MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
}

void installFixture(const QString& fixture)
{
    QFile::remove(settingsFile());
    ASSERT_TRUE(QFile::copy(fixture, settingsFile()));
}

QVariant profil(const char* key, const char* name)
{
    return MPref2::PreferencesGetProfilValue(QString::fromLatin1(key), QString::fromUtf8(name));
}

// Element names by their parent's path, in document order. Only the first element of a path
// has its children listed, so repeated blocks show once.
std::map<QString, QStringList> childrenByPath(const QByteArray& xml)
{
    std::map<QString, QStringList> children;
    QStringList seen;
    QList<std::pair<QString, bool>> open; // path, whether its children are listed
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString parent = open.isEmpty() ? QString() : open.last().first;
            const QString path = (parent.isEmpty() ? QString() : parent + QLatin1Char('/')) + reader.name().toString();
            if (open.isEmpty() || open.last().second)
                children[parent].append(reader.name().toString());
            open.append({path, !seen.contains(path)});
            seen.append(path);
        } else if (reader.isEndElement()) {
            open.removeLast();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return children;
}

QStringList words(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

class SettingsFile : public ::testing::Test
{
protected:
    void SetUp() override { initStore(); }
};

} // namespace

TEST_F(SettingsFile, RoundTripKeepsEveryValueInTheFileOrderAndNoSecretInClear)
{
    const QString dbFolder = MPref2::PreferencesGetDatabaseFolder();
    addProfil(QStringLiteral("Films & <Séries>"),
              {{"preferences_generales/uuid", QStringLiteral("11111111-2222-3333-4444-555555555555")},
               {"preferences_generales/zone", QStringLiteral("2")},
               {"preferences_generales/note", qint64(8)},
               {"preferences_generales/police_taille_detail", qint64(-1)},
               {"preferences_generales/reduire_affiches_taille_max", qint64(-1)},
               {"preferences_generales/site_recherche_v2", QStringLiteral("#MOVIECOVERS")},
               {"preferences_generales/confirmer_suppression", false},
               {"database/type", QStringLiteral("RealSQL")},
               {"database/emplacement", QStringLiteral("Interne")},
               {"database/filename", QString(dbFolder + QStringLiteral("/cinovaxel_db_2024010203040501.data"))},
               {"database/password", QStringLiteral("mot-de-passe-fichier")},
               {"publication/code_acces", QStringLiteral("code-d-acces-secret")},
               {"publication/force_chmod", true},
               {"publication/taille_affiches", QStringLiteral("600")}});
    addProfil(QStringLiteral("Serveur"), {{"database/type", QStringLiteral("MySQL")},
                                          {"database/host", QStringLiteral("127.0.0.1")},
                                          {"database/port", 3306.0}, // the preferences window stores it as a double
                                          {"database/password", QStringLiteral("mysql-mot-de-passe")},
                                          {"publication/ht_motdepasse", QStringLiteral("htaccess-mot-de-passe")},
                                          {"publication/db_password", QStringLiteral("site-db-mot-de-passe")},
                                          {"publication/force_chmod", false}});
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Serveur"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("proxy/port"), 8080.0);
    MPref2::PreferencesSetGlobalValue(QStringLiteral("sauvegarde_frequence"), QStringLiteral("14"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("scripts_internet/TMDB_HE"), false);
    MPref2::PreferencesSetGlobalValue(QStringLiteral("cle_inconnue"), QStringLiteral("pas dans le fichier"));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("recherche_internet/cle_api_tmdb"),
                                      QStringLiteral("0123456789abcdef0123456789abcdef"));

    cvxError error;
    ASSERT_TRUE(MPref2::PreferencesWrite(&error)) << error.message.toStdString();
    const QByteArray bytes = cvxTest::readFile(settingsFile());

    const auto children = childrenByPath(bytes);
    EXPECT_EQ(children.at(QString()), QStringList{QStringLiteral("cinovaxel")});
    EXPECT_EQ(children.at(QStringLiteral("cinovaxel")),
              words("version profil_defaut verifier_version verifier_version_scripts licence_dvdfr_ok "
                    "migration_interne_ok temporisation_traitement mode_lancement ouvrir_maximize langue_app "
                    "sauvegarde_auto sauvegarde_frequence derniere_sauvegarde repertoire_sauvegarde "
                    "url_serveur_mise_a_jour url_telechargement_en url_telechargement_fr url_forum url_support proxy "
                    "scripts_internet recherche_internet profil profil"));
    EXPECT_EQ(children.at(QStringLiteral("cinovaxel/proxy")), words("utiliser_proxy URL port"));
    EXPECT_EQ(children.at(QStringLiteral("cinovaxel/scripts_internet")),
              words("DVDfr MovieCovers TMDB_Activer TMDB_DE TMDB_EN TMDB_ES TMDB_FR TMDB_IT TMDB_NL TMDB_PT "
                    "TMDB_RU TMDB_TR TMDB_HE TMDB_ZH"));
    EXPECT_EQ(children.at(QStringLiteral("cinovaxel/profil")), words("nom preferences_generales database publication"));
    EXPECT_EQ(children.at(QStringLiteral("cinovaxel/profil/preferences_generales")),
              words("support uuid zone note monnaie format_dates separateur_decimal afficher_infos_support "
                    "afficher_langues afficher_sous_titres afficher_audio afficher_entree afficher_sortie "
                    "police_taille_detail modele_reglage_jaquette site_recherche_v2 recherche_internet_auto "
                    "recherche_internet_roles reduire_affiches_taille_max afficher_sorties confirmer_suppression "
                    "tri_sans_articles articles_a_la_fin articles_a_la_fin_mode"));
    EXPECT_EQ(children.at(QStringLiteral("cinovaxel/profil/database")),
              words("type host port base user password prefix filename emplacement lastbackup"));
    EXPECT_EQ(children.at(QStringLiteral("cinovaxel/profil/publication")),
              words("url_site_publication repertoire_affiches modele_site liste_defaut code_acces htaccess "
                    "ht_identifiant ht_motdepasse db_host db_database db_type db_user db_password db_table_films "
                    "taille_affiches force_chmod"));
    EXPECT_TRUE(bytes.contains("<force_chmod>True</force_chmod>"));
    EXPECT_TRUE(bytes.contains("<force_chmod>False</force_chmod>"));
    EXPECT_TRUE(bytes.contains("<confirmer_suppression>NON</confirmer_suppression>"));
    EXPECT_TRUE(bytes.contains("<version>3.10.0</version>"));
    EXPECT_TRUE(bytes.contains("<port>3306</port>"));
    EXPECT_TRUE(bytes.contains("<host/>") || bytes.contains("<host></host>"));
    EXPECT_FALSE(bytes.contains("cle_inconnue"));
    for (const char* secret : {"mot-de-passe-fichier", "code-d-acces-secret", "mysql-mot-de-passe",
                               "htaccess-mot-de-passe", "site-db-mot-de-passe", "0123456789abcdef0123456789abcdef"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;

    // Reading drops what was not written and gives back what was.
    const QStringList names = MPref2::PreferencesGetProfilList();
    std::map<QString, std::map<QString, QVariant>> before;
    for (const QString& name : names) {
        const auto table = MPref2::PreferencesGetProfilTable(name);
        for (const QString& key : table->keys())
            before[name][key] = table->value(key);
    }
    initStore();
    ASSERT_TRUE(MPref2::PreferencesRead(&error)) << error.message.toStdString();
    EXPECT_EQ(MPref2::PreferencesGetProfilList(), names);
    EXPECT_FALSE(MPref2::PreferencesGetGlobalValue(QStringLiteral("cle_inconnue")).isValid());
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")), QVariant(QStringLiteral("Serveur")));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("proxy/port")), QVariant(qint64(8080)));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("sauvegarde_frequence")), QVariant(qint64(14)));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("scripts_internet/TMDB_HE")), QVariant(false));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("version")), QVariant(QStringLiteral("3.10.0")));
    EXPECT_EQ(MPref2::AsText(MPref2::PreferencesGetGlobalValue(QStringLiteral("recherche_internet/cle_api_tmdb"))),
              QStringLiteral("0123456789abcdef0123456789abcdef"));
    for (const auto& [name, values] : before) {
        for (const auto& [key, value] : values) {
            SCOPED_TRACE(QString(name + QLatin1Char(' ') + key).toStdString());
            const QVariant read = MPref2::PreferencesGetProfilValue(key, name);
            if (key == QLatin1String("publication/force_chmod"))
                EXPECT_EQ(MPref2::AsBoolean(read), MPref2::AsBoolean(value));
            else
                EXPECT_EQ(MPref2::AsText(read), MPref2::AsText(value));
        }
    }
}

TEST_F(SettingsFile, OldSourceNamesAreReplacedAndLaunchModeReset)
{
    installFixture(CVX_FIXTURE("sources_anciennes.xml"));
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("mode_lancement")), QVariant(QStringLiteral("Liste")));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("version")), QVariant(QStringLiteral("2.9.1")));
    const std::pair<const char*, const char*> cases[] = {{"a", "#DVDFR"},   {"b", "#MOVIECOVERS"}, {"c", "#TMDB_EN"},
                                                         {"d", "#TMDB_FR"}, {"e", "IMDb.xml"},     {"f", "#TMDB_EN"}};
    for (const auto& [name, site] : cases)
        EXPECT_EQ(profil("preferences_generales/site_recherche_v2", name), QVariant(QString::fromLatin1(site))) << name;
}

TEST_F(SettingsFile, InternalDatabasesAreLookedForInTheCurrentDatabasesFolder)
{
    installFixture(CVX_FIXTURE("chemins_windows.xml"));
    ASSERT_TRUE(MPref2::PreferencesRead());
    const QString folder = MPref2::PreferencesGetDatabaseFolder();
    const std::pair<const char*, QString> cases[] = {
        {"Interne Windows", folder + QStringLiteral("/cinovaxel_db_2013021418300501.data")},
        {"Interne Unix", folder + QStringLiteral("/cinovaxel_db_2014010100000002.data")},
        {"Interne vide", folder},
        {"Externe", QStringLiteral("\\\\nas\\films\\cinovaxel_db_20130214183005.data")},
        {"Sans emplacement", QStringLiteral("D:\\Films\\films.data")},
        {"Serveur", QStringLiteral("C:\\x\\y.data")},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(profil("database/filename", name).toString(), path) << name;
    EXPECT_EQ(profil("database/emplacement", "Sans emplacement"), QVariant(QStringLiteral("Externe")));
}

TEST_F(SettingsFile, MissingValuesGetTheReaderFallbacks)
{
    installFixture(CVX_FIXTURE("profils_incomplets.xml"));
    ASSERT_TRUE(MPref2::PreferencesRead());
    // Another root and no global element: every global has its fallback.
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("profil_defaut")), QVariant(QString()));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("temporisation_traitement")), QVariant(qint64(30)));
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("scripts_internet/DVDfr")), QVariant(true));

    // Two blocks whose names differ in case make one profile, the later one; a block without a
    // name makes the profile of the empty name.
    EXPECT_EQ(MPref2::PreferencesGetProfilList(), (QStringList{QString(), QStringLiteral("FILMS")}));
    EXPECT_EQ(profil("preferences_generales/note", "Films"), QVariant(qint64(3)));
    EXPECT_EQ(profil("preferences_generales/uuid", "films"),
              QVariant(QStringLiteral("0F8A4C2E-6B1D-4E3A-9C57-2D6E8B1F4A90")));
    EXPECT_EQ(profil("preferences_generales/zone", "films"), QVariant(QStringLiteral("All")));
    EXPECT_EQ(profil("publication/db_type", "films"), QVariant(QStringLiteral("mysql")));
    EXPECT_EQ(profil("publication/liste_defaut", "films"), QVariant(QStringLiteral("All my movies")));
    EXPECT_EQ(profil("database/port", "films"), QVariant(qint64(0)));
    EXPECT_EQ(MPref2::PreferencesGetProfilTable(QStringLiteral("films"))->size(), 50);

    // The unnamed block had no identifier: a new one at each reading.
    const QString uuid = profil("preferences_generales/uuid", "").toString();
    EXPECT_EQ(uuid.size(), 36);
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("x"));
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_NE(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/uuid"), QString()), uuid);
}

TEST_F(SettingsFile, PlainSecretsOfOlderFilesAreReadAndWrittenProtected)
{
    QFile::remove(settingsFile());
    ASSERT_TRUE(cvxTest::writeFile(
        settingsFile(),
        cvxTest::readFile(CVX_FIXTURE("profils_incomplets.xml")).replace("<nom>FILMS</nom>", "<nom>Autre</nom>")));
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_EQ(profil("database/password", "Films"), QVariant(QStringLiteral("en clair")));
    EXPECT_EQ(profil("publication/force_chmod", "Films"), QVariant(QStringLiteral("True")));
    EXPECT_EQ(profil("publication/taille_affiches", "Films"), QVariant(QStringLiteral("600")));
    ASSERT_TRUE(MPref2::PreferencesWrite());
    EXPECT_FALSE(cvxTest::readFile(settingsFile()).contains("en clair"));
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_EQ(profil("database/password", "Films"), QVariant(QStringLiteral("en clair")));
}

TEST_F(SettingsFile, SecretsThatCantBeOpenedAreKeptAsStoredUntilANewValueIsSet)
{
    addProfil(QStringLiteral("Films"), {{"database/password", QStringLiteral("ancien-mot-de-passe")},
                                        {"publication/code_acces", QStringLiteral("ancien-code")}});
    ASSERT_TRUE(MPref2::PreferencesWrite());
    const QByteArray written = cvxTest::readFile(settingsFile());
    const auto stored = [](const QByteArray& xml, const char* element) {
        const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(element)));
        return pattern.match(QString::fromUtf8(xml)).captured(1);
    };
    const QString password = stored(written, "password");
    const QString code = stored(written, "code_acces");
    ASSERT_FALSE(password.isEmpty());
    ASSERT_FALSE(code.isEmpty());

    ASSERT_TRUE(QFile::remove(cvxSecret::keyFilePath()));
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_EQ(profil("database/password", "Films"), QVariant(QString()));
    ASSERT_TRUE(MPref2::PreferencesWrite());
    ASSERT_TRUE(MPref2::PreferencesWrite());
    EXPECT_EQ(stored(cvxTest::readFile(settingsFile()), "password"), password);
    EXPECT_EQ(stored(cvxTest::readFile(settingsFile()), "code_acces"), code);

    // A value the user sets replaces the old one, sealed with the new key; the other stays.
    MPref2::PreferencesSetProfilValue(QStringLiteral("database/password"), QStringLiteral("nouveau"),
                                      QStringLiteral("Films"));
    ASSERT_TRUE(MPref2::PreferencesWrite());
    const QByteArray rewritten = cvxTest::readFile(settingsFile());
    EXPECT_NE(stored(rewritten, "password"), password);
    EXPECT_FALSE(rewritten.contains("nouveau"));
    EXPECT_EQ(stored(rewritten, "code_acces"), code);
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_EQ(profil("database/password", "Films"), QVariant(QStringLiteral("nouveau")));
    EXPECT_EQ(profil("publication/code_acces", "Films"), QVariant(QString()));
}

TEST_F(SettingsFile, FailedReadsSetTheBadFileFlagForTheRestOfTheRun)
{
    MPref2::PreferencesSetGlobalValue(QStringLiteral("langue_app"), QStringLiteral("de"));
    addProfil(QStringLiteral("Films"));

    // A first run: no file, nothing to tell the user.
    cvxError error;
    EXPECT_FALSE(MPref2::PreferencesRead(&error));
    EXPECT_TRUE(error.title.isEmpty());
    EXPECT_FALSE(MPref2::PreferencesIsPrefsFileOK());
    EXPECT_TRUE(MPref2::PreferencesGetProfilList().isEmpty());

    // A file that is not XML: the user is told, the file goes aside as it was, the globals stay.
    installFixture(CVX_FIXTURE("mal_forme.xml"));
    cvxSystemLog::Capture log;
    EXPECT_FALSE(MPref2::PreferencesRead(&error));
    EXPECT_EQ(error.title, QStringLiteral("Incorrect file"));
    EXPECT_EQ(error.message,
              QStringLiteral("The file 'Cinovaxel_Preferences.xml' does not seem to be a Cinovaxel file\n"
                             "The file has been kept as 'Cinovaxel_Preferences.xml.bak'."));
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
    EXPECT_EQ(cvxTest::readFile(settingsFile() + QStringLiteral(".bak")),
              cvxTest::readFile(CVX_FIXTURE("mal_forme.xml")));
    EXPECT_EQ(log.errors().size(), 1);
    EXPECT_EQ(MPref2::PreferencesGetGlobalValue(QStringLiteral("langue_app")), QVariant(QStringLiteral("de")));

    // A good file afterwards is read, and the flag stays.
    installFixture(CVX_FIXTURE("sources_anciennes.xml"));
    EXPECT_TRUE(MPref2::PreferencesRead());
    EXPECT_FALSE(MPref2::PreferencesIsPrefsFileOK());
}

// The digest md5sum gives for a file, or for bytes.
QByteArray md5sum(const QString& path, const QByteArray& bytes = {})
{
    const QByteArray line =
        cvxTest::runProgram(QStringLiteral("md5sum"), {path.isEmpty() ? QStringLiteral("-") : path}, nullptr, bytes);
    return line.left(line.indexOf(' '));
}

TEST_F(SettingsFile, AFileKeptAsideNeverReplacesOneKeptBefore)
{
    using Read = bool (*)(cvxError*);
    struct Row
    {
        const char* name;
        Read read;
    };
    const Row rows[] = {
        {"Cinovaxel_Preferences.xml", &MPref2::PreferencesRead},
        {"Cinovaxel_ModeListe.xml", &MPrefsListe::PrefsListeRead},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        initStore();
        const QString file = QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QLatin1String(row.name));
        const QByteArray first = "<first failure's profiles";
        const QByteArray second = "the second failure's file";
        // A person's folder that holds the next name stays as it is.
        const QString inTheWay = file + QStringLiteral(".bak-1/kept.txt");
        ASSERT_TRUE(cvxTest::writeFile(inTheWay, "earlier"));

        cvxError error;
        ASSERT_TRUE(cvxTest::writeFile(file, first));
        EXPECT_FALSE(row.read(&error));
        ASSERT_TRUE(cvxTest::writeFile(file, second));
        EXPECT_FALSE(row.read(&error));

        EXPECT_TRUE(error.message.endsWith(QStringLiteral("The file has been kept as '") + QLatin1String(row.name) +
                                           QStringLiteral(".bak-2'.")))
            << error.message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        const QByteArray kept = md5sum(file + QStringLiteral(".bak"));
        EXPECT_EQ(kept.size(), 32);
        EXPECT_EQ(kept, md5sum({}, first));
        EXPECT_EQ(md5sum(file + QStringLiteral(".bak-2")), md5sum({}, second));
        EXPECT_EQ(cvxTest::readFile(inTheWay), QByteArray("earlier"));
    }
}

TEST_F(SettingsFile, FailedWriteKeepsTheOldFileAndIsReported)
{
    addProfil(QStringLiteral("Films"));
    ASSERT_TRUE(MPref2::PreferencesWrite());
    const QByteArray before = cvxTest::readFile(settingsFile());
    const QStringList files = QDir(MPref2::PreferencesGetPreferencesFolder()).entryList(QDir::Files | QDir::Hidden);

    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/zone"), QStringLiteral("1"),
                                      QStringLiteral("Films"));
    cvxSystemLog::Capture log;
    cvxError error;
    {
        // Writes past a few bytes fail, for root as well.
        cvxTest::FileSizeLimit limit(64);
        EXPECT_FALSE(MPref2::PreferencesWrite(&error));
    }
    EXPECT_EQ(error.title, QStringLiteral("Error writing file"));
    EXPECT_EQ(error.message, QStringLiteral("Unable to save preferences."));
    ASSERT_EQ(log.errors().size(), 1);
    EXPECT_TRUE(log.errors().first().startsWith(QStringLiteral("Erreur à l'écriture de Cinovaxel_Preferences.xml(")));
    EXPECT_EQ(cvxTest::readFile(settingsFile()), before);
    EXPECT_EQ(QDir(MPref2::PreferencesGetPreferencesFolder()).entryList(QDir::Files | QDir::Hidden), files)
        << "nothing left behind";

    // The values are still there for the next write.
    ASSERT_TRUE(MPref2::PreferencesWrite());
    EXPECT_NE(cvxTest::readFile(settingsFile()), before);
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_EQ(profil("preferences_generales/zone", "Films"), QVariant(QStringLiteral("1")));
}

TEST_F(SettingsFile, WriteWithoutTheDataFolderWritesNothingAndIsReported)
{
    const QString folder = MPref2::PreferencesGetPreferencesFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    cvxSystemLog::Capture log;
    cvxError error;
    EXPECT_FALSE(MPref2::PreferencesWrite(&error));
    EXPECT_EQ(error.title, QStringLiteral("Error writing file"));
    EXPECT_EQ(log.errors().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(SettingsFile, TextsComeBackAsWrittenOrTheWriteIsRefused)
{
    const QString name = QStringLiteral(" Films\tà voir ");
    addProfil(name, {{"preferences_generales/zone", QStringLiteral(" ")},
                     {"preferences_generales/monnaie", QStringLiteral("a\rb")},
                     {"publication/url_site_publication", QStringLiteral("x\r\ny ")}});
    cvxError error;
    ASSERT_TRUE(MPref2::PreferencesWrite(&error)) << error.message.toStdString();
    const QByteArray before = cvxTest::readFile(settingsFile());
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("xmllint"),
                                  {QStringLiteral("--xpath"),
                                   QStringLiteral("string(//profil/preferences_generales/monnaie)"), settingsFile()}),
              QByteArray("a\rb\n"));
    ASSERT_TRUE(MPref2::PreferencesRead());
    EXPECT_TRUE(MPref2::PreferencesProfilExists(name));
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/zone"), name),
              QVariant(QStringLiteral(" ")));
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("preferences_generales/monnaie"), name),
              QVariant(QStringLiteral("a\rb")));
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication"), name),
              QVariant(QStringLiteral("x\r\ny ")));

    // A name the file can't hold would come back otherwise: the write is refused and the file kept.
    addProfil(QStringLiteral("Bad\x01name"));
    EXPECT_FALSE(MPref2::PreferencesWrite(&error));
    EXPECT_EQ(error.title, QStringLiteral("Error writing file"));
    EXPECT_EQ(cvxTest::readFile(settingsFile()), before);
}

// The settings write that the tests below kill or deny locks; it runs only as their child process,
// over the test's own settings folder, and tells how it ended in the file CVX_SETTINGS_REPORT names.
CVX_TEST_CHILD(SettingsWriteChild)
{
    qputenv("XDG_CONFIG_HOME", qgetenv("CVX_SETTINGS_CONFIG"));
    initStore();
    addProfil(QStringLiteral("Films"));
    cvxError error;
    const bool written = MPref2::PreferencesWrite(&error);
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_SETTINGS_REPORT"),
                                   written ? QByteArray("ok") : error.text().toUtf8()));
}

namespace {

// The child's environment, for the running test only; answers where its report goes.
QString childEnvironment()
{
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    cvxTest::setChildVariable("CVX_SETTINGS_CONFIG", cvxTest::configDir());
    cvxTest::setChildVariable("CVX_SETTINGS_REPORT", report);
    return report;
}

QStringList filesIn(const QDir& folder)
{
    return folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// A write killed right before its rename leaves its working file, hidden beside the settings file.
// The next write removes it, and nothing else: not the working file another run holds, nor any
// copy the user made, whatever its name looks like.
TEST_F(SettingsFile, NextWriteRemovesWhatAKilledWriteLeftAndNothingOfTheUsers)
{
    const QDir folder(MPref2::PreferencesGetPreferencesFolder());
    const char* const copies[] = {"Cinovaxel_Preferences.xml.191226", "Cinovaxel_Preferences.xml.old123",
                                  "Cinovaxel_Preferences.xml.ORIG01", "Cinovaxel_Preferences.xml.copie1",
                                  "Cinovaxel_Preferences.xml.AbC123", "Cinovaxel_Preferences.xml.bak",
                                  "Cinovaxel_ModeListe.xml.XyZ789",   ".Cinovaxel_Preferences.xml.AbCd1234"};
    for (const char* name : copies)
        ASSERT_TRUE(cvxTest::writeFile(folder.filePath(QLatin1String(name)), QByteArray("copy ") + name));
    const QString held = QStringLiteral(".~cvx-Cinovaxel_Preferences.xml.Held0042");
    ASSERT_TRUE(cvxTest::writeFile(folder.filePath(held), "<?xml version=\"1.0\"?><cinovaxel"));
    cvxFichierDeTravail holder;
    ASSERT_FALSE(holder.Creer(folder.filePath(held), [] { return true; }));
    const QStringList before = filesIn(folder);

    (void)childEnvironment();
    QStringList left;
    ASSERT_TRUE(cvxTest::killedBeforeARename("SettingsWriteChild", [&] {
        left = cvxTest::filesAddedTo(folder.path(), before);
        return !left.isEmpty();
    })) << "the write was never killed before its rename";
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.first().startsWith(QLatin1String(".~cvx-Cinovaxel_Preferences.xml.")))
        << left.first().toStdString();

    addProfil(QStringLiteral("Films"));
    ASSERT_TRUE(MPref2::PreferencesWrite());
    QStringList expected = before;
    if (!expected.contains(QStringLiteral("Cinovaxel_Preferences.xml")))
        expected << QStringLiteral("Cinovaxel_Preferences.xml");
    expected.sort();
    EXPECT_EQ(filesIn(folder), expected);
    for (const char* name : copies)
        EXPECT_EQ(cvxTest::readFile(folder.filePath(QLatin1String(name))), QByteArray("copy ") + name);
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("xmllint"),
                                  {QStringLiteral("--xpath"), QStringLiteral("string(//profil/nom)"), settingsFile()}),
              QByteArray("Films\n"));
}

// kill -9 right before each call of a start and a settings write that makes, renames or removes an
// entry, then what the next start cleans: no working file of the settings, the start's pages or
// the cache is left in the data folder, and none of the person's copies with names like ours goes.
TEST_F(SettingsFile, AStartAfterAKilledWriteLeavesNothingOfOursAndAllOfThePersons)
{
    const QDir folder(MPref2::PreferencesGetPreferencesFolder());
    QStringList persons;
    for (const char* name : {".~cvx-Cinovaxel_Preferences.xml.Person01", ".~cvx-index.html.Person02",
                             "Cinovaxel_Preferences.xml.AbC123", ".Cinovaxel_Preferences.xml.AbCd1234"})
        persons << folder.filePath(QLatin1String(name));
    for (const QString& path : persons)
        ASSERT_TRUE(cvxTest::writeFile(path, "mine"));
    (void)childEnvironment();
    const int killed = cvxTest::killAtEveryStep(
        "SettingsWriteChild", [] {},
        [&] {
            EXPECT_EQ(cvxTest::workingItemsUnder(cvxTest::configDir(), persons), QStringList());
            for (const QString& path : persons)
                EXPECT_EQ(cvxTest::readFile(path), QByteArray("mine")) << path.toStdString();
            if (QFileInfo::exists(settingsFile())) {
                EXPECT_EQ(cvxTest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), settingsFile()}),
                          QByteArray());
            }
        });
    EXPECT_GE(killed, 5);
}

// Some network file systems refuse every lock, and the settings folder, where the holds of working
// files are, may lie on one. A first start writes its settings there all the same, and the log says
// that its working file went unheld; a clean-up there can't tell a killed run's working file from a
// running one's, and leaves it.
TEST_F(SettingsFile, WhereLocksAreRefusedTheSettingsAreWrittenAndItIsLogged)
{
    const QDir folder(MPref2::PreferencesGetPreferencesFolder());
    ASSERT_FALSE(QFileInfo::exists(settingsFile()));
    // A killed write's, which the record proves: only the holds could tell it from a running one's.
    const QString leftover = folder.filePath(QStringLiteral(".~cvx-Cinovaxel_Preferences.xml.AbC12345"));
    ASSERT_TRUE(cvxTest::leaveItem(leftover, false, "<?xml"));

    const QString report = childEnvironment();
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    const cvxTest::ProgramRun run =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("fcntl"), QStringLiteral("error=ENOLCK"),
                                                       "SettingsWriteChild", {cvxTest::itemHoldsFile()}));
    EXPECT_EQ(cvxTest::readFile(report), QByteArray("ok")) << run.errors.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(cvxTest::runProgram(QStringLiteral("xmllint"),
                                  {QStringLiteral("--xpath"), QStringLiteral("string(//profil/nom)"), settingsFile()}),
              QByteArray("Films\n"));
    EXPECT_TRUE(run.errors.contains("refuses locks")) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(leftover));
}

// An address that holds a login or a key is kept sealed like the site's passwords, whichever
// setting holds it (the publishing address, the proxy's name, the update server); one that holds
// neither stays readable. An older file's plain address is read, and sealed when written. The file
// is read by xmllint.
TEST_F(SettingsFile, AnAddressWithALoginOrAKeyIsKeptSealed)
{
    const struct
    {
        const char* key;
        const char* xpath;
        const char* address;
        bool sealed;
    } cases[] = {
        {"publication/url_site_publication", "//profil//url_site_publication",
         "http://pguser:SECRET1@site.example/films", true},
        {"publication/url_site_publication", "//profil//url_site_publication",
         "http://pguser:PAGE/SECRET1@site.example/films", true},
        {"publication/url_site_publication", "//profil//url_site_publication", "https://site.example/films?key=SECRET1",
         true},
        {"publication/url_site_publication", "//profil//url_site_publication", "u:SECRET1@site.example/x?r=http://y",
         true},
        {"publication/url_site_publication", "//profil//url_site_publication",
         "http://pguser:SECRET1%40site.example/films", true},
        {"publication/url_site_publication", "//profil//url_site_publication", "https://site.example/films;key=SECRET1",
         true},
        {"publication/url_site_publication", "//profil//url_site_publication",
         "https://site.example/films&password=SECRET1", true},
        {"publication/url_site_publication", "//profil//url_site_publication",
         "https://site.example/films%3Fkey=SECRET1", true},
        {"publication/url_site_publication", "//profil//url_site_publication", "https://site.example/films%23SECRET1",
         true},
        {"publication/url_site_publication", "//profil//url_site_publication", "https://site.example/films/", false},
        {"proxy/URL", "/*/proxy/URL", "pguser:SECRET1@proxy.example", true},
        {"proxy/URL", "/*/proxy/URL", "http://pguser:SECRET1@proxy.example:3128", true},
        {"proxy/URL", "/*/proxy/URL", "proxy.example", false},
        {"url_serveur_mise_a_jour", "/*/url_serveur_mise_a_jour", "https://pguser:SECRET1@maj.example/", true},
        {"url_serveur_mise_a_jour", "/*/url_serveur_mise_a_jour", "https://maj.example/?key=SECRET1", true},
        {"url_serveur_mise_a_jour", "/*/url_serveur_mise_a_jour", "https://maj.example/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ' ' + c.address);
        const QString address = QString::fromUtf8(c.address);
        const QString key = QString::fromUtf8(c.key);
        const bool global = key != u"publication/url_site_publication";
        const auto stored = [&c] {
            QString value = QString::fromUtf8(cvxTest::runProgram(
                QStringLiteral("xmllint"),
                {QStringLiteral("--xpath"), QStringLiteral("string(%1)").arg(QLatin1String(c.xpath)), settingsFile()}));
            value.chop(value.endsWith(u'\n') ? 1 : 0); // xmllint ends its answer with a newline
            return value;
        };
        const auto read = [&] {
            return global ? MPref2::PreferencesGetGlobalValue(key) : profil(c.key, "Films");
        };
        initStore();
        addProfil(QStringLiteral("Films"), {{"publication/url_site_publication", global ? QString() : address}});
        if (global)
            MPref2::PreferencesSetGlobalValue(key, address);
        ASSERT_TRUE(MPref2::PreferencesWrite());
        const QByteArray written = cvxTest::readFile(settingsFile());
        EXPECT_FALSE(written.contains("SECRET1"));
        EXPECT_FALSE(written.contains("pguser"));
        const QString sealed = stored();
        EXPECT_EQ(sealed.startsWith(u"cvxs1:"), c.sealed) << sealed.toStdString();
        EXPECT_EQ(sealed == address, !c.sealed) << sealed.toStdString();
        ASSERT_TRUE(MPref2::PreferencesRead());
        EXPECT_EQ(read(), QVariant(address));

        // As an older file holds it: read as it stands, sealed once written.
        QByteArray plain = written;
        plain.replace(sealed.toUtf8(), QString(address).toHtmlEscaped().toUtf8());
        ASSERT_TRUE(cvxTest::writeFile(settingsFile(), plain));
        EXPECT_EQ(stored(), address);
        ASSERT_TRUE(MPref2::PreferencesRead());
        EXPECT_EQ(read(), QVariant(address));
        ASSERT_TRUE(MPref2::PreferencesWrite());
        EXPECT_FALSE(cvxTest::readFile(settingsFile()).contains("SECRET1"));
        EXPECT_EQ(stored().startsWith(u"cvxs1:"), c.sealed);
    }
}
