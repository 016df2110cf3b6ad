#include "MPref2.h"
#include "WAssistantPublication.h"
#include "WPublier.h"
#include "cvxChildProcess.h"
#include "cvxClippedTexts.h"
#include "cvxDBRecord.h"
#include "cvxDatabase.h"
#include "cvxLBProcessing.h"
#include "cvxPhpSite.h"
#include "cvxPictureFaults.h"
#include "cvxPorts.h"
#include "cvxPosterProfile.h"
#include "cvxPublication.h"
#include "cvxPublishClient.h"
#include "cvxQStringPrinter.h"
#include "cvxSettingsTable.h"
#include "cvxShownToolTip.h"
#include "cvxStartPreferences.h"
#include "cvxTestEnvironment.h"
#include "cvxTextField.h"
#include "cvxWaitFor.h"
#include "cvxWhenShown.h"
#include "cvxWidgetGrab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

using namespace cvxPublishTest;
using Entry = cvxPublishComparison::Entry;

namespace {

using cvxTest::whenShown;

// A default profile "Films" on a new SQLite film database; extra settings as given.
QString useProfile(const QList<QPair<QString, QString>>& settings = {})
{
    EXPECT_TRUE(cvxTest::startPreferences().isEmpty());
    const QString file = cvxTest::tempPath(QStringLiteral("films.data"));
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(file);
    EXPECT_EQ(dbError.code, 0) << dbError.message.toStdString();
    cvxSettingsTable profile;
    profile.insert(QStringLiteral("database/type"), QStringLiteral("RealSQL"));
    profile.insert(QStringLiteral("database/filename"), file);
    for (const auto& [key, value] : settings)
        profile.insert(key, value);
    EXPECT_TRUE(MPref2::PreferencesAddProfilTable(QStringLiteral("Films"), profile));
    MPref2::PreferencesSetGlobalValue(QStringLiteral("profil_defaut"), QStringLiteral("Films"));
    return file;
}

void addFilms(const QString& file, const QList<std::tuple<int, const char*, const char*>>& films)
{
    for (const auto& [id, title, stamp] : films) {
        (void)cvxTest::sqliteShell(
            file, QStringLiteral("INSERT INTO films (ID, TitreVF, DateHeureMAJ) VALUES (%1, '%2', '%3');")
                      .arg(id)
                      .arg(QLatin1String(title), QLatin1String(stamp)));
    }
}

QStringList lines(const cvxLBProcessing* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

using cvxTest::waitFor;

// The site's list as a get_movie_list answer, read by the window's client as in a run.
void siteList(WPublier& w, const QList<QPair<const char*, const char*>>& films)
{
    QJsonObject list{{QStringLiteral("status"), QStringLiteral("OK")}};
    for (const auto& [id, stamp] : films)
        list.insert(QLatin1String(id), QLatin1String(stamp));
    w.client()->remoteID.clear();
    w.client()->remoteIDmem.clear();
    w.client()->etapeControle = 20;
    w.client()->URLConnectionREST_FileReceived(QStringLiteral("http://127.0.0.1/rest/api.php?rquest=get_movie_list"),
                                               200, QJsonDocument(list).toJson());
}

} // namespace

TEST(PublishRun, ComparisonCases)
{
    struct Case
    {
        const char* what;
        QList<qint64> local;
        QHash<qint64, QString> stamps; // missing: the film can't be read
        cvxRemoteFilms remote;
        bool forced;
        QList<Entry> queue;
        QList<qint64> counts; // add, update, remove, up to date
        QStringList left;
    };
    const QString s1 = QStringLiteral("2026-01-01 10:00:00");
    const QString s2 = QStringLiteral("2026-02-01 10:00:00");
    const Case cases[] = {
        {"first publish",
         {3, 1, 2},
         {{1, s1}, {2, s1}, {3, s1}},
         {},
         false,
         {{"3", "ADD"}, {"1", "ADD"}, {"2", "ADD"}},
         {3, 0, 0, 0},
         {}},
        {"one changed, one older, one equal",
         {1, 2, 3},
         {{1, s1}, {2, s2}, {3, s1}},
         {{"1", s1}, {"2", s1}, {"3", s2}},
         false,
         {{"2", "UPDATE"}, {"3", "UPDATE"}},
         {0, 2, 0, 1},
         {}},
        {"out of the search",
         {1},
         {{1, s1}},
         {{"1", s1}, {"9", s1}, {"10", s2}},
         false,
         {{"9", "DELETE"}, {"10", "DELETE"}},
         {0, 0, 2, 1},
         {"9", "10"}},
        {"forced",
         {1, 2},
         {{1, s1}, {2, s1}},
         {{"1", s1}, {"2", s1}},
         true,
         {{"1", "UPDATE"}, {"2", "UPDATE"}},
         {0, 2, 0, 0},
         {}},
        {"a film that can't be read is left alone",
         {1, 2},
         {{2, s1}},
         {{"1", s1}, {"2", s1}},
         false,
         {},
         {0, 0, 0, 1},
         {}},
        {"an ID written otherwise on the site",
         {7},
         {{7, s1}},
         {{"007", s1}},
         false,
         {{"7", "ADD"}, {"007", "DELETE"}},
         {1, 0, 1, 0},
         {"007"}},
    };
    for (const Case& c : cases) {
        cvxRemoteFilms remote = c.remote;
        const auto r = cvxPublication::Compare(
            c.local,
            [&c](qint64 id) -> std::optional<QString> {
                if (!c.stamps.contains(id))
                    return std::nullopt;
                return c.stamps.value(id);
            },
            remote, c.forced);
        EXPECT_EQ(r.queue, c.queue) << c.what;
        EXPECT_EQ((QList<qint64>{r.add, r.update, r.remove, r.upToDate}), c.counts) << c.what;
        QStringList left;
        for (const auto& entry : remote)
            left.append(entry.first);
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(PublishRun, WindowComparesTheProfileWithTheSiteList)
{
    const QString file = useProfile();
    addFilms(
        file,
        {{1, "Un", "2026-01-01 10:00:00"}, {2, "Deux", "2026-01-02 10:00:00"}, {3, "Trois", "2026-01-03 10:00:00"}});
    WPublier w;
    w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);

    siteList(w, {{"1", "2026-01-01 10:00:00"}, {"2", "2025-12-31 10:00:00"}, {"8", "2026-01-01 10:00:00"}});
    EXPECT_EQ(w.client()->process, (QList<Entry>{{"2", "UPDATE"}, {"3", "ADD"}, {"8", "DELETE"}}));
    EXPECT_TRUE(lines(w.LBProcess).contains(u"Analyse completed. Add : 1, Update : 1, Remove : 1, Up to date : 1 "));
    EXPECT_EQ(lines(w.LBProcess).last(), u"Ready to publish!");
    EXPECT_TRUE(w.PBPublier->isEnabled());
    EXPECT_TRUE(w.CBForcerMAJ->isEnabled());

    // Forcing turns every shared film into an update, from the whole list again; removals come last.
    w.CBForcerMAJ->setChecked(true);
    ASSERT_EQ(w.client()->process.size(), 4);
    EXPECT_EQ(w.client()->process.last(), (Entry{"8", "DELETE"}));
    QList<Entry> firstThree = w.client()->process.mid(0, 3);
    std::sort(firstThree.begin(), firstThree.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    EXPECT_EQ(firstThree, (QList<Entry>{{"1", "UPDATE"}, {"2", "UPDATE"}, {"3", "ADD"}}));
    EXPECT_TRUE(w.client()->bForcerMAJ);

    // Up to date: nothing to publish.
    w.CBForcerMAJ->setChecked(false);
    siteList(w, {{"1", "2026-01-01 10:00:00"}, {"2", "2026-01-02 10:00:00"}, {"3", "2026-01-03 10:00:00"}});
    EXPECT_TRUE(w.client()->process.isEmpty());
    EXPECT_EQ(lines(w.LBProcess).last(), u"No movie to publish. Your website is up to date!");
    EXPECT_FALSE(w.PBPublier->isEnabled());

    // A database that can't be searched queues nothing: above all no removal.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(cvxTest::writeFile(file, "not a database"));
    siteList(w, {{"1", "x"}, {"2", "y"}});
    EXPECT_TRUE(w.client()->process.isEmpty());
    EXPECT_EQ(lines(w.LBProcess).last(), u"Error - SQL error");
    EXPECT_FALSE(w.PBPublier->isEnabled());
    EXPECT_EQ(w.client()->remoteID.size(), 2);
    cvxTest::grabToPng(&w, QStringLiteral("WPublier"));
}

TEST(PublishRun, PreparedFilmsLandOnTheSiteAsTheSameRows)
{
    const QString file = useProfile();
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    cvxDBRecord film;
    film.SetValue(QStringLiteral("TitreVF"), QStringLiteral("Le Grand Bleu"));
    film.SetValue(QStringLiteral("Synopsis"), QStringLiteral("Line \"one\"\rLine <two> & $three"));
    film.SetValue(QStringLiteral("Duree"), 168);
    film.SetValue(QStringLiteral("Note"), 8);
    film.SetValue(QStringLiteral("FilmVu"), QStringLiteral("OUI"));
    QImage poster(300, 451, QImage::Format_RGB32);
    poster.fill(Qt::darkCyan);
    film.SetValue(QStringLiteral("Affiche"), poster);
    const qint64 id = db.AddRecord(film);
    ASSERT_GT(id, 0) << db.errorMessage().toStdString();
    const QString stamp = db.ReadID(id, false).GetValue(QStringLiteral("DateHeureMAJ")).toString();

    cvxPublishRequest request;
    request.insert(QStringLiteral("code"), QStringLiteral("s3cret"));
    request.insert(QStringLiteral("ID"), QString::number(id));
    request.insert(QStringLiteral("ACTION"), QStringLiteral("ADD"));
    cvxPublication::PrepareOptions options;
    options.articlesALaFin = true;
    options.articlesMode = 1;
    options.tailleAffiches = 150;
    options.forceChmod = true;
    ASSERT_TRUE(cvxPublication::prepareData(db, QString::number(id), request, false, options).isEmpty());
    EXPECT_EQ(request.keys().mid(0, 5),
              (QStringList{QStringLiteral("code"), QStringLiteral("ID"), QStringLiteral("ACTION"),
                           QStringLiteral("DateHeureMAJ"), QStringLiteral("TitreVF")}));
    EXPECT_EQ(request.keys().last(), u"forceCHMOD");

    // The site, through curl.
    const QString root = cvxTest::tempPath(QStringLiteral("site/"));
    auto g = generator(root, sqliteFields());
    ASSERT_TRUE(g->GenererFichiers());
    PhpServer s(root);
    ASSERT_TRUE(s.running());
    ASSERT_EQ(api(s, QStringLiteral("create_table"), {{QStringLiteral("code"), QStringLiteral("s3cret")}}).status, 200);
    ASSERT_EQ(
        api(s, QStringLiteral("create_poster_directory"), {{QStringLiteral("code"), QStringLiteral("s3cret")}}).status,
        200);
    const Answer a =
        curl(QStringLiteral("POST"), s.url(QStringLiteral("rest/api.php?rquest=publish")), request.toJson());
    ASSERT_EQ(a.status, 200) << a.body.toStdString();
    EXPECT_EQ(a.json().value(u"TitreVF").toString(), u"Grand Bleu, Le");

    const QString site = sqliteFile(root);
    EXPECT_EQ(cvxTest::sqliteShell(site, QStringLiteral("SELECT ID, DateHeureMAJ, TitreVF, Duree, Note, FilmVu, "
                                                        "hex(Synopsis) FROM cvx_movies;")),
              QStringLiteral("%1|%2|Grand Bleu, Le|168|8|OUI|%3\n")
                  .arg(id)
                  .arg(stamp, QString::fromLatin1(QByteArray("Line \"one\"\rLine <two> & $three").toHex().toUpper())));
    const QImage sent(root + QStringLiteral("posters/Cinovaxel_%1.jpg").arg(id, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(sent.size(), QSize(150, 225));

    // The same film's stamp now reads as up to date.
    cvxRemoteFilms remote = *cvxPublication::ParseMovieList(
        api(s, QStringLiteral("get_movie_list"), {{QStringLiteral("code"), QStringLiteral("s3cret")}}).body);
    const auto compared = cvxPublication::CompareDB(db, nullptr, remote, false);
    EXPECT_EQ(compared.upToDate, 1);
    EXPECT_TRUE(compared.queue.isEmpty());

    // A removal adds the title alone; a film that isn't there adds nothing.
    cvxPublishRequest removal;
    ASSERT_TRUE(cvxPublication::prepareData(db, QString::number(id), removal, true, options).isEmpty());
    EXPECT_EQ(removal.keys(), QStringList{QStringLiteral("TitreVF")});
    cvxPublishRequest missing;
    const cvxError error = cvxPublication::prepareData(db, QStringLiteral("999"), missing, false, options);
    EXPECT_EQ(missing.size(), 0);
    EXPECT_TRUE(error.message.startsWith(u"SQL error : ")) << error.message.toStdString();
}

TEST(PublishRun, WizardEnablingRulesAndPages)
{
    (void)useProfile({{QStringLiteral("publication/htaccess"), QStringLiteral("false")},
                      {QStringLiteral("publication/ht_identifiant"), QStringLiteral("login")},
                      {QStringLiteral("publication/db_type"), QStringLiteral("sqlite")},
                      {QStringLiteral("publication/db_host"), QStringLiteral("db.example.com")},
                      {QStringLiteral("publication/taille_affiches"), QStringLiteral("140")}});
    WAssistantPublication w;
    QString modele = QStringLiteral("Default");
    whenShown<WAssistantPublication>([](WAssistantPublication* wiz) {
        // As filled from the profile.
        EXPECT_EQ(wiz->EFPubURLSite->text(), QString());
        EXPECT_TRUE(wiz->CBInclureSiteWeb->isChecked());
        EXPECT_TRUE(wiz->PBConfigurerSite->isEnabled());
        EXPECT_EQ(wiz->PMPubTailleAffiches->currentText(), u"150");
        EXPECT_TRUE(wiz->RBSQLite->isChecked());
        EXPECT_EQ(wiz->EFPubHTLogin->text(), u"login");
        EXPECT_EQ(wiz->EFPubCodeAcces->echoMode(), QLineEdit::Password);
        EXPECT_EQ(wiz->EFPubDBPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(wiz->EFPubHTLogin->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(wiz->STNomModele->text(), u"(Current template: Default)");

        struct Rule
        {
            const char* what;
            std::function<void()> act;
            QList<QWidget*> enabled;
            QList<QWidget*> disabled;
        };
        const Rule rules[] = {
            {"SQLite at opening",
             [] {},
             {wiz->EFPubDBDatabasename, wiz->EFPubDBTableFilm},
             {wiz->EFPubDBHost, wiz->STPubDBHost, wiz->EFPubDBUser, wiz->STPubDBUser, wiz->EFPubDBPassword,
              wiz->STPubDBPassword, wiz->EFPubHTLogin, wiz->STPubHTLogin, wiz->EFPubHTPassword, wiz->STPubHTPassword}},
            {"MySQL chosen",
             [wiz] { QTest::mouseClick(wiz->RBMySQL, Qt::LeftButton, {}, QPoint(5, 10)); },
             {wiz->EFPubDBHost, wiz->STPubDBHost, wiz->EFPubDBUser, wiz->STPubDBUser, wiz->EFPubDBPassword,
              wiz->STPubDBPassword},
             {}},
            {"htaccess ticked",
             [wiz] { wiz->CBPubHTAccess->click(); },
             {wiz->EFPubHTLogin, wiz->STPubHTLogin, wiz->EFPubHTPassword, wiz->STPubHTPassword},
             {}},
            {"htaccess unticked",
             [wiz] { wiz->CBPubHTAccess->click(); },
             {},
             {wiz->EFPubHTLogin, wiz->STPubHTLogin, wiz->EFPubHTPassword, wiz->STPubHTPassword}},
        };
        for (const Rule& r : rules) {
            r.act();
            for (QWidget* e : r.enabled)
                EXPECT_TRUE(e->isEnabled()) << r.what << " " << e->objectName().toStdString();
            for (QWidget* d : r.disabled)
                EXPECT_FALSE(d->isEnabled()) << r.what << " " << d->objectName().toStdString();
        }
        EXPECT_EQ(wiz->EFPubHTLogin->text(), QString());
        EXPECT_EQ(wiz->EFPubDBHost->text(), u"db.example.com");

        // Pages: forward to the last, whose button generates; back again. Every text shows whole,
        // the headings' descenders too.
        for (int page = 0; page < 5; ++page) {
            cvxTest::grabToPng(wiz, QStringLiteral("WAssistantPublication-page%1").arg(page));
            EXPECT_EQ(cvxTest::clippedTexts(wiz).join(u'\n').toStdString(), "") << "page " << page;
            EXPECT_EQ(wiz->PBPrecedent->isEnabled(), page > 0);
            if (page < 4)
                wiz->PBSuivant->click();
        }
        EXPECT_EQ(wiz->PagePanel1->currentIndex(), 4);
        EXPECT_EQ(wiz->PBSuivant->text(), u"Generate files");
        wiz->PBPrecedent->click();
        EXPECT_EQ(wiz->PBSuivant->text(), u"Next");
        EXPECT_EQ(wiz->PagePanel1->currentIndex(), 3);
        QTest::keyClick(wiz, Qt::Key_Escape);
    });
    EXPECT_TRUE(w.LancerAssistant(false, modele, QString()));
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString(),
              QString());
}

TEST(PublishRun, WizardGeneratesThroughTheFolderDialog)
{
    (void)useProfile();
    const QString folder = cvxTest::tempPath(QStringLiteral("dest/"));
    WAssistantPublication w;
    QString modele = QStringLiteral("Default");
    bool dialogSeen = false;
    bool cancelledOnce = false;
    whenShown<WAssistantPublication>([&](WAssistantPublication* wiz) {
        wiz->EFPubURLSite->setText(QStringLiteral("https://films.example.org"));
        wiz->EFPubCodeAcces->setText(QStringLiteral("c0de'\\"));
        wiz->EFPubRepertoireAffiches->setText(QStringLiteral("posters"));
        wiz->RBSQLite->setChecked(true);
        wiz->EFPubDBDatabasename->setText(QStringLiteral("films"));
        wiz->EFPubDBTableFilm->setText(QStringLiteral("movies"));
        wiz->PMPubTailleAffiches->setCurrentIndex(5);
        wiz->CBInclureSiteWeb->setChecked(false);
        for (int i = 0; i < 4; ++i)
            wiz->PBSuivant->click();
        // First the folder dialog is cancelled: the message, and the wizard stays.
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            cancelledOnce = true;
            whenShown<QMessageBox>([&](QMessageBox* box) {
                EXPECT_EQ(box->text(), u"You must select a destination folder");
                box->accept();
                whenShown<QFileDialog>([&](QFileDialog* second) {
                    dialogSeen = true;
                    // The folder shown when the user presses the button: the dialog's own directory.
                    second->setDirectory(folder);
                    static_cast<QDialog*>(second)->done(QDialog::Accepted);
                });
                QTimer::singleShot(50, wiz->PBSuivant, &QPushButton::click);
            });
            dialog->reject();
        });
        wiz->PBSuivant->click();
    });
    EXPECT_FALSE(w.LancerAssistant(false, modele, QString()));
    EXPECT_TRUE(cancelledOnce);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/url_site_publication")).toString(),
              u"https://films.example.org");
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/db_type")).toString(), u"sqlite");
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/taille_affiches")).toString(), u"200");
    EXPECT_EQ(MPref2::PreferencesGetProfilValue(QStringLiteral("publication/code_acces")).toString(), u"c0de'\\");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("rest/api.php")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("index.php")));
    const QByteArray out =
        php(QStringLiteral("include '%1'; $c = new CONFIG; echo $c->API_ACCESS_CODE, '|', $c->DB_TABLE;")
                .arg(folder + QStringLiteral("include/config.inc.php")));
    EXPECT_EQ(out, QByteArray("c0de'\\|cvx_movies"));
    // The settings file keeps the code sealed, not in clear.
    const QByteArray settings =
        cvxTest::readFile(MPref2::PreferencesGetPreferencesFolder() + QStringLiteral("/Cinovaxel_Preferences.xml"));
    EXPECT_TRUE(settings.contains("url_site_publication"));
    EXPECT_FALSE(settings.contains("c0de"));
}

TEST(PublishRun, PublishWindowWithoutAddressOpensTheWizard)
{
    (void)useProfile();
    WPublier w;
    w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);
    bool wizardSeen = false;
    whenShown<WAssistantPublication>([&wizardSeen](WAssistantPublication* wiz) {
        wizardSeen = true;
        EXPECT_TRUE(wiz->CBInclureSiteWeb->isChecked());
        wiz->PBAnnuler->click();
    });
    w.show();
    EXPECT_TRUE(waitFor([&wizardSeen] { return wizardSeen; }));
    EXPECT_TRUE(waitFor([&w] { return lines(w.LBProcess).contains(u"Process canceled. No file generated."); }));
    EXPECT_TRUE(w.PBModifierReglages->isEnabled());
}

TEST(PublishRun, GenerationFromThePublishWindowAsksBeforeItPublishes)
{
    struct Case
    {
        const char* what;
        bool ok;
    };
    // The run that OK starts goes to a closed port of this machine, never to a name to resolve.
    const cvxTest::RefusingPort closed;
    ASSERT_NE(closed.port(), 0);
    const QString address = QStringLiteral("http://127.0.0.1:%1/films").arg(closed.port());
    for (const Case c : {Case{"OK starts the run", true}, Case{"Cancel starts nothing", false}}) {
        (void)useProfile();
        const QString folder = cvxTest::tempPath(QStringLiteral("dest-%1/").arg(c.ok));
        WPublier w;
        w.setRecherches({{QStringLiteral("All"), nullptr}}, 0);
        bool asked = false;
        QString endText;
        whenShown<WAssistantPublication>([&](WAssistantPublication* wiz) {
            wiz->EFPubURLSite->setText(address);
            wiz->RBSQLite->setChecked(true);
            for (int i = 0; i < 4; ++i)
                wiz->PBSuivant->click();
            whenShown<QFileDialog>([&](QFileDialog* dialog) {
                whenShown<QMessageBox>([&](QMessageBox* box) {
                    asked = true;
                    endText = box->text();
                    EXPECT_EQ(box->informativeText(), u"Click OK to start publishing again");
                    for (QAbstractButton* b : box->buttons()) {
                        if (b->text() == (c.ok ? u"OK" : u"Cancel"))
                            b->click();
                    }
                });
                dialog->setDirectory(folder);
                static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            });
            wiz->PBSuivant->click();
        });
        w.PBModifierReglages_Action();
        EXPECT_TRUE(asked) << c.what;
        // The end text names the database file the site's configuration gives PHP.
        const QString database = QDir(folder).relativeFilePath(sqliteFile(folder));
        EXPECT_EQ(endText, QStringLiteral("You need to copy the files to your website before processing publishing\n\n"
                                          "The site's database will be the file '%1': its name can't be guessed, "
                                          "keep it to yourself")
                               .arg(database))
            << c.what;
        EXPECT_TRUE(database.startsWith(u"include/_")) << database.toStdString();
        const QStringList log = lines(w.LBProcess);
        EXPECT_TRUE(log.contains(u"Generating website files")) << c.what;
        EXPECT_TRUE(log.contains(u"The file 'config.inc.php' has been created")) << c.what;
        EXPECT_TRUE(log.contains(u"The files have been generated")) << c.what;
        EXPECT_EQ(log.contains(u"Checking webserver access."), c.ok) << c.what;
        EXPECT_EQ(w.STPubURLSite->text(), address) << c.what;
    }
}

TEST(PublishRun, PublishWindowFormAndSiteLink)
{
    // Nothing answers there: the run that starts once the window shows stops at its first request.
    const QString site = QStringLiteral("http://127.0.0.1:9/site/");
    (void)useProfile({{QStringLiteral("publication/url_site_publication"), site}});
    WPublier w;
    w.setRecherches({{QStringLiteral("All my movies"), nullptr}, {QStringLiteral("Drama"), nullptr}}, 1,
                    QStringLiteral("drama"));
    w.STPubURLSite->setText(site);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Publish"));
    EXPECT_EQ(w.GBOptions->title(), QStringLiteral("Publishing options"));
    EXPECT_EQ(w.PBRecherche->text(), QStringLiteral("drama"));
    EXPECT_EQ(w.indiceLibrairie, 1);

    // Where the form puts them, in the window's coordinates, and what they say.
    const struct
    {
        QWidget* control;
        QRect place;
        QString text;
        bool enabled;
    } controls[] = {
        {w.GBOptions, {20, 57, 938, 109}, {}, true},
        {w.STPublier, {118, 92, 100, 20}, QStringLiteral("Publish"), false},
        {w.STSitePublication, {30, 125, 188, 20}, QStringLiteral("Publishing URL"), false},
        {w.STPubURLSite, {230, 125, 330, 20}, site, true},
        {w.CBForcerMAJ, {572, 92, 228, 20}, QStringLiteral("Force update"), false},
        {w.STAideAdresseServeur,
         {572, 115, 366, 40},
         QStringLiteral("Check this box if you want to force full update of the base and posters"),
         true},
        {w.PBRecherche, {230, 92, 181, 20}, QStringLiteral("drama"), false},
        {w.LBProcess, {20, 187, 938, 324}, {}, true},
        {w.PBModifierReglages, {20, 532, 287, 20}, QStringLiteral("Change settings"), false},
        {w.PBAnnuler, {776, 532, 90, 20}, QStringLiteral("Cancel"), true},
        {w.PBPublier, {878, 532, 80, 20}, QStringLiteral("Publish"), false},
    };
    const auto placeOf = [&w](QWidget* control) {
        return QRect(control->mapTo(&w, QPoint(0, 0)), control->size());
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(placeOf(c.control), c.place);
        if (auto* label = qobject_cast<QLabel*>(c.control)) {
            EXPECT_EQ(label->text(), c.text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.text);
        }
        EXPECT_EQ(c.control->isEnabled(), c.enabled);
        EXPECT_TRUE(c.control->toolTip().isEmpty());
    }
    EXPECT_TRUE(w.STAideAdresseServeur->wordWrap());
    EXPECT_EQ(w.STPubURLSite->cursor().shape(), Qt::PointingHandCursor);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    cvxTest::grabToPng(&w, QStringLiteral("WPublier-form"));

    // Only the height changes: the log grows with it and the bottom row follows the edge.
    w.resize(2000, 700);
    EXPECT_EQ(w.width(), 978);
    EXPECT_EQ(placeOf(w.LBProcess), QRect(20, 187, 938, 452));
    EXPECT_EQ(placeOf(w.PBPublier), QRect(878, 660, 80, 20));
    EXPECT_EQ(placeOf(w.STPubURLSite), QRect(230, 125, 330, 20));

    // A click on the address opens it in the browser: the address the run took from the settings.
    ASSERT_TRUE(waitFor([&] { return w.PBModifierReglages->isEnabled(); }));
    EXPECT_EQ(w.STPubURLSite->text(), site);
    const QString noted = cvxTest::tempPath(QStringLiteral("browser.txt"));
    const QString browser = cvxTest::tempPath(QStringLiteral("browser.sh"));
    ASSERT_TRUE(
        cvxTest::writeFile(browser, QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(noted).toUtf8()));
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("BROWSER", browser.toLocal8Bit());
    QTest::mouseClick(w.STPubURLSite, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(waitFor([&] { return QString::fromUtf8(cvxTest::readFile(noted)) == site; }));
    qunsetenv("BROWSER");
    w.PBAnnuler->click();
}

// The closing line of a run that stopped among the films runs wider than the fixed-width log: the
// log scrolls sideways to its end, rows keep their beginning in view, and the row's tooltip holds it.
TEST(PublishRun, ALongClosingLineCanBeReadToItsEnd)
{
    (void)useProfile(
        {{QStringLiteral("publication/url_site_publication"), QStringLiteral("http://127.0.0.1:9/site/")}});
    WPublier w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Nothing answers there: the run that starts with the window stops, and logs no more.
    ASSERT_TRUE(waitFor([&] { return w.PBModifierReglages->isEnabled(); }));
    cvxLBProcessing* log = w.LBProcess;
    const QString closing =
        QStringLiteral("Error 99 Error transferring http://127.0.0.1:9/site/rest/api.php?rquest=publish - server "
                       "replied: Service Unavailable - 1234 movie(s) published, 5678 not published");
    log->AddLine(2, closing);
    const int textEnd = 20 + log->fontMetrics().horizontalAdvance(closing);
    ASSERT_GT(textEnd, log->viewport()->width()) << "the line must be wider than the log for this test";

    QScrollBar* sideways = log->horizontalScrollBar();
    ASSERT_TRUE(waitFor([&] { return sideways->isVisible(); })) << "no scroll bar under the log";
    EXPECT_EQ(sideways->value(), sideways->minimum()) << "the rows' beginning stays in view";
    sideways->setValue(sideways->maximum());
    EXPECT_LE(textEnd - sideways->value(), log->viewport()->width()) << "the line's end can't be scrolled to";
    // Painted to its end: the right of the viewport holds the red text, not only the row's background.
    const QImage shown = cvxTest::grab(log->viewport());
    const QRect row = log->visualItemRect(log->item(log->count() - 1));
    const int x = textEnd - sideways->value() - 1;
    bool red = false;
    for (int dx = -40; dx <= 0 && !red; ++dx)
        for (int y = row.top(); y <= row.bottom() && !red; ++y) {
            const QColor c = shown.pixelColor(x + dx, y);
            red = c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_TRUE(red) << "no text painted near the line's end";
    cvxTest::grabToPng(&w, QStringLiteral("WPublier-long-line"));

    // Hovered, the row tells its whole text.
    sideways->setValue(sideways->minimum());
    QHelpEvent hover(QEvent::ToolTip, row.center(), log->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(log->viewport(), &hover);
    EXPECT_TRUE(
        waitFor([&] { return QToolTip::isVisible() && cvxTest::shownAsQtRendersIt(QToolTip::text()) == closing; }));
    QToolTip::hideText();
    w.PBAnnuler->click();
}

// A film with a poster of 6,000 x 4,000 pixels prepared for a site that takes posters 150 pixels
// wide: decoded at that size, the preparation holds a few MB more at its peak than before it, where
// the read decoded the poster whole (96 MB) to scale it.
TEST(PublishRun, ALargePosterIsDecodedAtTheSizeItIsSent)
{
    const QString file = useProfile();
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
    cvxDBRecord film;
    film.SetValue(QStringLiteral("TitreVF"), QStringLiteral("Big"));
    const qint64 id = db.AddRecord(film);
    ASSERT_GT(id, 0) << db.errorMessage().toStdString();
    ASSERT_EQ(cvxTest::addLargePoster(file, id), QString());
    cvxPublishRequest request;
    cvxPublication::PrepareOptions options;
    options.tailleAffiches = 150;
    const cvxTest::PeakSinceNow peak;
    ASSERT_TRUE(cvxPublication::prepareData(db, QString::number(id), request, false, options).isEmpty());
    const long grown = peak.mb();
    std::printf("the preparation held %ld MB more at its peak\n", grown);
    EXPECT_LT(grown, 40);
    const QImage sent =
        QImage::fromData(QByteArray::fromBase64(request.value(QStringLiteral("Affiche")).toString().toLatin1()), "JPG");
    EXPECT_EQ(sent.size(), QSize(150, 100));
}

// A large poster's film prepared for the site from CVX_PUBLISH_PROFIL, in a process where no thread
// can start: QtGui's smooth scaling waited there for good on the threads it shares the picture out to.
CVX_TEST_CHILD(PublishPreparedWithoutThreadsChild)
{
    // A wait for good ends the child here, long before the test's own deadline.
    ::alarm(30);
    ASSERT_FALSE(cvxTest::threadCanStart()) << "a thread started: the limit does not hold";
    cvxDatabase db;
    ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), qEnvironmentVariable("CVX_PUBLISH_PROFIL"), {}, 0, {}, {},
                                 {}, {}),
              cvxDatabase::DBOk);
    cvxPublishRequest request;
    cvxPublication::PrepareOptions options;
    options.tailleAffiches = 150;
    ASSERT_TRUE(cvxPublication::prepareData(db, QStringLiteral("1"), request, false, options).isEmpty());
    const QImage sent =
        QImage::fromData(QByteArray::fromBase64(request.value(QStringLiteral("Affiche")).toString().toLatin1()), "JPG");
    EXPECT_EQ(sent.size(), QSize(150, 225));
}

TEST(PublishRun, APosterIsPreparedWithoutOtherThreads)
{
    const QString file = useProfile();
    {
        cvxDatabase db;
        ASSERT_EQ(db.ConnectDatabase(QStringLiteral("RealSQL"), file, {}, 0, {}, {}, {}, {}), cvxDatabase::DBOk);
        cvxDBRecord film;
        film.SetValue(QStringLiteral("TitreVF"), QStringLiteral("Big"));
        QImage poster(1200, 1800, QImage::Format_RGB32);
        poster.fill(Qt::darkCyan);
        film.SetValue(QStringLiteral("Affiche"), poster);
        ASSERT_EQ(db.AddRecord(film), 1) << db.errorMessage().toStdString();
    }
    cvxTest::setChildVariable("CVX_PUBLISH_PROFIL", file);
    const cvxTest::ProgramRun child = cvxTest::runChildWithoutThreads("PublishPreparedWithoutThreadsChild");
    EXPECT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
}

namespace {

constexpr int kPublishedFilms = 120;

// The publishing run of every film of CVX_PUBLISH_PROFIL, with its poster, to the site at
// CVX_PUBLISH_SITE, with CVX_SPARE_MB of address space to spare past what the process holds once
// the site's list is in and a poster shown, or, with CVX_PUBLISH_CAPPED_AT_START, past what it
// holds before the run starts. Whether the run started, how it ended (1 stopped, 2 done) and its
// last error line.
CVX_TEST_CHILD(PublishWithoutMemory)
{
    cvxDatabase db;
    ASSERT_NE(db.ConnectDatabase(QStringLiteral("RealSQL"), qEnvironmentVariable("CVX_PUBLISH_PROFIL"), {}, 0, {}, {},
                                 {}, {}),
              cvxDatabase::DBOpenError);
    ASSERT_FALSE(db.ReadID(1, true).Affiche.isNull());
    cvxPublishSettings settings;
    settings.urlSite = qEnvironmentVariable("CVX_PUBLISH_SITE");
    settings.codeAcces = QStringLiteral("s3cret");
    settings.repertoireAffiches = QStringLiteral("posters");
    settings.dbTableFilms = QStringLiteral("movies");
    settings.formatDates = QStringLiteral("MM/JJ/AAAA");
    settings.prepare.tailleAffiches = 300;
    cvxPublishClient client(20000);
    client.setDatabase(&db);
    bool listed = false;
    int ended = 0;
    // Shared, not copied: the line is kept without an allocation of the test's own.
    QString lastError;
    QObject::connect(&client, &cvxPublishClient::listeRecue, [&] { listed = true; });
    QObject::connect(&client, &cvxPublishClient::arret, [&] { ended = 1; });
    QObject::connect(&client, &cvxPublishClient::termine, [&] { ended = 2; });
    QObject::connect(&client, &cvxPublishClient::ligne, [&](int kind, const QString& text) {
        if (kind == cvxPublishClient::Error)
            lastError = text;
    });
    const bool atStart = qEnvironmentVariableIsSet("CVX_PUBLISH_CAPPED_AT_START");
    if (atStart) {
        ASSERT_TRUE(cvxTest::capAddressSpace());
    }
    const bool started = client.lancePublication(settings);
    bool inTime = true;
    if (started && !atStart) {
        ASSERT_TRUE(waitFor([&] { return listed || ended != 0; })) << "no list";
        ASSERT_TRUE(listed) << lastError.toStdString();
        client.process = cvxPublication::CompareDB(db, nullptr, client.remoteID, false).queue;
        ASSERT_EQ(client.process.size(), kPublishedFilms);
        ASSERT_TRUE(cvxTest::capAddressSpace());
        client.publier();
        inTime = waitFor([&] { return ended != 0; }, 40000);
    }
    ASSERT_TRUE(cvxTest::liftAddressSpaceCap());
    ASSERT_TRUE(inTime) << "never ended";
    std::printf("%d|%d|%s\n", int(started), ended, qPrintable(lastError));
}

} // namespace

// The publishing of films with posters, scaled for the site, each run in a fresh process with 0 to
// 240 MB of address space to spare, to a site of its own on PHP's server, with the allocator's
// arenas as the system sets them and with one. Each run ends, in time: told "Out of memory" with
// the count of films published that the site's database holds (read with the sqlite3 shell), the
// first films of the run, each with its poster, or done with every film and poster on the site.
// Short of room, the run published films without their posters and told it was done. Without room
// for the reserve at its start, the run doesn't start: told so, the site sent nothing.
TEST(PublishWithoutMemory, EndsToldSoWithTrueCountsOrDoneWithEveryFilm)
{
    const QString profile = useProfile();
    const QString jpeg = cvxTest::jpegFile(QStringLiteral("p.jpg"), 600, 900, QColor(30, 90, 160));
    // Every tenth poster larger, so that room runs short at the poster of a film part-way.
    const QString largeJpeg = cvxTest::jpegFile(QStringLiteral("large.jpg"), 1800, 2700, QColor(160, 90, 30));
    ASSERT_FALSE(jpeg.isEmpty() || largeJpeg.isEmpty());
    int exit = -1;
    const QString made = cvxTest::addFilmsWithPosters(profile, kPublishedFilms, jpeg, &exit, largeJpeg);
    ASSERT_EQ(exit, 0) << made.toStdString();
    cvxTest::setChildVariable("CVX_PUBLISH_PROFIL", profile);

    const std::vector<cvxTest::CappedRun> runs = cvxTest::cappedRuns({0, 1, 8, 17, 18, 19, 20, 240});
    std::vector<QHash<QString, QString>> variables;
    for (const cvxTest::CappedRun& run : runs)
        variables.push_back(cvxTest::cappedVariables(run));
    // The last run capped before the run starts, with nothing to spare.
    variables.push_back(cvxTest::cappedVariables({0, false}));
    variables.back().insert(QStringLiteral("CVX_PUBLISH_CAPPED_AT_START"), QStringLiteral("1"));
    const QString root = cvxTest::tempPath(QStringLiteral("sites/"));
    std::vector<QString> sites;
    for (size_t r = 0; r < variables.size(); ++r) {
        sites.push_back(root + QStringLiteral("site%1/").arg(r));
        ASSERT_TRUE(generator(sites.back(), sqliteFields())->GenererFichiers());
    }
    // Four children at a time, each with a request under way; quiet, since its log of each request,
    // unread while the children run, would fill its pipe and stop it.
    PhpServer server(root, {QStringLiteral("-q")}, 4);
    ASSERT_TRUE(server.running());
    for (size_t r = 0; r < variables.size(); ++r)
        variables[r].insert(QStringLiteral("CVX_PUBLISH_SITE"), server.url(QStringLiteral("site%1").arg(r)));
    const std::vector<cvxTest::ChildEnd> ends = cvxTest::runChildren("PublishWithoutMemory", variables);

    // The films on a site, as the sqlite3 shell reads its table: their count and highest ID, and
    // the names of their posters.
    const auto onSite = [&](size_t r) -> std::pair<QString, QStringList> {
        const QString table = sqliteFile(sites[r]);
        const QString films =
            cvxTest::sqliteShell(table, QStringLiteral("SELECT count(*) || '|' || coalesce(max(ID), 0) "
                                                       "FROM cvx_movies;"))
                .trimmed();
        QStringList posters;
        for (const QString& id : cvxTest::sqliteShell(table, QStringLiteral("SELECT ID FROM cvx_movies ORDER BY ID;"))
                                     .split(u'\n', Qt::SkipEmptyParts))
            posters << QStringLiteral("Cinovaxel_%1.jpg").arg(id.toInt(), 5, 10, QLatin1Char('0'));
        return {films, posters};
    };
    const QRegularExpression toldSo(
        QStringLiteral("^1\\|1\\|Out of memory - (\\d+) movie\\(s\\) published, (\\d+) not published$"));
    int told = 0;
    int done = 0;
    for (size_t r = 0; r < variables.size(); ++r) {
        const QString line = QString::fromUtf8(ends[r].output).trimmed();
        const QString run = r < runs.size() ? cvxTest::describe(runs[r]) : QStringLiteral("capped at the start");
        SCOPED_TRACE(QString(run + QStringLiteral(": ") + line).toStdString());
        ASSERT_TRUE(ends[r].ended) << "never ended";
        ASSERT_TRUE(ends[r].normal) << ends[r].errors.toStdString();
        if (r == runs.size()) {
            EXPECT_EQ(line, u"0|1|Out of memory");
            // Not even the site's table was made.
            EXPECT_EQ(
                cvxTest::sqliteShell(sqliteFile(sites[r]),
                                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'cvx_movies';"))
                    .trimmed(),
                u"0");
            continue;
        }
        const auto [films, posters] = onSite(r);
        // Each film on the site has its poster, as scaled: a JPEG of 300 by 450.
        const QDir folder(sites[r] + QStringLiteral("posters"));
        QStringList paths;
        QStringList missing;
        for (const QString& poster : posters) {
            if (folder.exists(poster))
                paths << folder.filePath(poster);
            else
                missing << poster;
        }
        EXPECT_TRUE(missing.isEmpty()) << "films without their poster: " << missing.join(u' ').toStdString();
        EXPECT_EQ(folder.entryList({QStringLiteral("*.jpg")}, QDir::Files).size(), paths.size());
        if (!paths.isEmpty()) {
            QStringList wrong;
            for (const QString& kind :
                 QString::fromUtf8(
                     cvxTest::execute(QStringLiteral("file"), QStringList{QStringLiteral("-b")} + paths).output)
                     .split(u'\n', Qt::SkipEmptyParts))
                if (!kind.startsWith(u"JPEG image data") || !kind.contains(u"300x450"))
                    wrong << kind;
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
        }
        if (const QRegularExpressionMatch m = toldSo.match(line); m.hasMatch()) {
            ++told;
            // The films told published are the run's first ones, those the site holds.
            EXPECT_EQ(films, m.captured(1) + u'|' + m.captured(1)) << "told published";
            EXPECT_EQ(m.captured(1).toInt() + m.captured(2).toInt(), kPublishedFilms);
            continue;
        }
        ++done;
        EXPECT_EQ(line, u"1|2|");
        EXPECT_EQ(films, QStringLiteral("%1|%1").arg(kPublishedFilms));
    }
    // The room goes from too little for the posters to enough.
    EXPECT_GT(told, 0);
    EXPECT_GT(done, 0);
}
