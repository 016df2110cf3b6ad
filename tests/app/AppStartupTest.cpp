#include "App.h"
#include "AppTestSupport.h"
#include "CCProcess.h"
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "WAbout.h"
#include "WEdition.h"
#include "WMigrationSandbox.h"
#include "WNouvelleVersion.h"
#include "WPrefs_Assistant.h"
#include "WUpdateDatabase.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxChildProcess.h"
#include "cvxDBSearch.h"
#include "cvxDatabase.h"
#include "cvxHttpFixtureServer.h"
#include "cvxLinkRacer.h"
#include "cvxMariaDbServer.h"
#include "cvxSearchButton.h"
#include "cvxStatusBar.h"
#include "cvxTestProcess.h"
#include "cvxTextField.h"
#include "cvxUpdateServer.h"
#include "cvxVersionCheck.h"
#include "cvxWaitFor.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using namespace cvxWindow1Parts;

using namespace cvxAppTest;
using cvxTest::HttpFixtureServer;
using cvxTest::HttpReply;

namespace {

// What the error windows and message boxes said, and the scripts manager's rows.
struct Told
{
    // One error window adds two entries, so a size of 2 means exactly one window was shown,
    // errors[0] being its title and errors[1] its detail.
    QStringList errors;   // title, then detail
    QStringList messages; // message boxes
    // Filled from a dialog that holds the LBListeScripts tree, for example
    // "Add|Nouveau|-|1.0.0|ticked" for a script that is offered but not installed.
    QStringList scripts;  // action|name|installed|offered|ticked
};

// The returned function keeps a reference to told, so told must outlive the answerer that holds
// it; the tests declare it first for that reason. The optional other is copied in and runs only
// for dialogs that are not the error window, a message box or the wait window. The order of the
// branches matters: a QMessageBox is a QDialog too, and reaching the last branch would reject it
// without noting its text.
DialogAnswerer::Answer answerAndNote(Told& told, std::function<void(QDialog*)> other = {})
{
    return [&told, other](QWidget* modal) {
        if (modal->objectName() == u"WMessageErreur") {
            // The words come from MErreurs' shared variables and not from the window's labels, so
            // they are read before the click lets the start-up go on, perhaps to another error.
            told.errors << MErreurs::ErreurTitre << MErreurs::ErreurDetail;
            modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told.messages << box->text();
            box->accept();
        } else if (modal->objectName() == u"WWaitUpdate") {
            // A wait ends by itself: closing it would be the user's Stop.
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // The scripts manager is recognised by its tree and not by its own name. Its rows are
            // noted before other runs, so they are recorded as the dialog offered them.
            if (auto* list = dialog->findChild<QTreeWidget*>(QStringLiteral("LBListeScripts"))) {
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem* row = list->topLevelItem(i);
                    told.scripts << QStringList{row->text(1), row->text(2), row->text(3), row->text(4),
                                                row->checkState(0) == Qt::Checked ? QStringLiteral("ticked")
                                                                                  : QStringLiteral("-")}
                                        .join(QLatin1Char('|'));
                }
            }
            if (other)
                other(dialog);
            // Modal code waits for its dialog to end, so one that other left open is rejected here
            // or start() would never return. One that other has already finished is left alone,
            // which keeps the result it ended with: that is how the assistant can be completed in
            // one test and refused in another.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        }
    };
}

// Given to the answerer as its second argument, so that each window seen also carries whether the
// main window was on screen at that moment. The null test is needed because a start that stops
// early makes no main window at all.
bool mainWindowShown(const App& app)
{
    return app.mainWindow() && app.mainWindow()->isVisible();
}

bool hasWebView(const Window1* w)
{
    // The search goes through all descendants and compares the class by name, so the test needs no
    // web engine header. It gives false until the detail view has really created its browser
    // widget.
    const QList<QWidget*> children = HTMLViewerDetail(w)->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* child) { return child->inherits("QWebEngineView"); });
}

// The main window as it first comes on screen: its title when it shows, and whether the detail
// view's web engine had started by the time the list first painted.
class FirstShow : public QObject
{
public:
    // Installed on the application object, the filter sees the events of every widget, including a
    // main window that does not exist yet. It must therefore be built before App::start(), which
    // makes and shows that window.
    FirstShow() { qApp->installEventFilter(this); }
    ~FirstShow() override { qApp->removeEventFilter(this); }
    // Stays empty when no main window is ever shown, so comparing it with an expected title also
    // fails in that case and can't pass by default.
    std::optional<QString> title;
    std::optional<bool> webViewAtFirstListPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the first Show of a Window1 counts, so a title corrected later can't hide a wrong
        // one that was on screen for a moment.
        if (event->type() == QEvent::Show && !title)
            if (auto* window = qobject_cast<Window1*>(watched))
                title = window->windowTitle();
        // A table paints on its viewport and not on itself, so the painted widget's parent has to
        // be the area named LBListe and the widget has to be that area's viewport. Paints of the
        // headers, the scroll bars and the other lists are passed over. The web view is looked for
        // at that very moment, since it may come right after.
        if (event->type() == QEvent::Paint && !webViewAtFirstListPaint && watched->isWidgetType())
            if (auto* window = qobject_cast<Window1*>(static_cast<QWidget*>(watched)->window())) {
                const auto* list = qobject_cast<const QAbstractScrollArea*>(watched->parent());
                if (list && list->objectName() == u"LBListe" && list->viewport() == watched)
                    webViewAtFirstListPaint = hasWebView(window);
            }
        // The filter only looks: returning true would swallow the event, and the window would
        // neither show nor paint.
        return false;
    }
};

// Settings whose start checks the script catalogue, which the server gives empty: the catalogue.
QByteArray checkAnEmptyCatalogueAt(HttpFixtureServer& server)
{
    // The same bytes are served and returned, so a test can tell that the cached file is exactly
    // what the server sent. The settings are written here too, with the server's own address, so
    // this has to be called before App::start().
    QByteArray catalogue = "<?xml version=\"1.0\"?><scripts></scripts>";
    server.on("GET", QStringLiteral("/cvx_scripts.xml"), HttpReply::ok(catalogue, "text/xml"));
    Settings settings;
    settings.checkScripts = true;
    settings.server = server.baseUrl();
    writeSettings(settings);
    return catalogue;
}

int listRows(const App& app)
{
    // Counts the rows listed in the window, not the films in the file, so 0 is what a start
    // without a usable database gives.
    return LBListe(app.mainWindow())->model()->rowCount();
}

} // namespace

// The plain successful start: three films, one profile and no window to answer. It then checks the
// same state from several sides, in the window, in the Commun globals and through Services(), so a
// start that fills one and forgets another is caught.
TEST(Startup, OpensTheDefaultProfilesDatabaseInTheMainWindow)
{
    HttpFixtureServer server;
    const QByteArray catalogue = checkAnEmptyCatalogueAt(server);
    filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil"), QStringLiteral("Casablanca")});

    App app;
    Told told;
    DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
    // Built before start() because the first show and the first paint both happen inside that
    // call; afterwards there would be nothing left to observe.
    const FirstShow firstShow;
    ASSERT_TRUE(app.start());

    EXPECT_TRUE(answerer.seen().isEmpty()) << answerer.names().join(u',').toStdString();
    Window1* w = app.mainWindow();
    EXPECT_TRUE(w->isVisible());
    // It comes up titled: no flash of the bare program name while the list sorts.
    EXPECT_EQ(firstShow.title, QStringLiteral("Cinovaxel 3.10.0 - Films"));
    // The web view may come after start() has returned, so events are run for up to 20 seconds.
    // Without this check, the false expected for the first paint could also mean that the web view
    // never starts at all.
    EXPECT_TRUE(QTest::qWaitFor([w] { return hasWebView(w); }, 20'000));
    // It paints before the web engine starts, which takes a good half second.
    EXPECT_EQ(firstShow.webViewAtFirstListPaint, false);
    EXPECT_FALSE(app.LancementAbout);
    EXPECT_FALSE(Commun::gPreferencesIncorrectes);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cinovaxel 3.10.0 - Films"));
    EXPECT_EQ(PBSelectionProfil(w)->text(), QStringLiteral("Films"));
    EXPECT_EQ(listRows(app), 3);
    ASSERT_NE(Commun::currentDB, nullptr);
    EXPECT_EQ(Commun::currentDB->errorCode(), 0);
    // With three films in the file, lastID and the first value of this side search are both
    // expected to be 4, so one of them can't change without the other.
    EXPECT_EQ(Commun::currentDB->lastID, 4);
    const auto lastAdditions = w->LibrarieSearch(4);
    ASSERT_TRUE(lastAdditions);
    EXPECT_EQ(lastAdditions->firstValue[0], QStringLiteral("4"));
    EXPECT_TRUE(lastAdditions->includeOut);
    EXPECT_EQ(app.posterSize.size(), 19);
    // Windows reach the application, and the main window behind it, through its services.
    EXPECT_EQ(&Services(), static_cast<cvxAppServices*>(&app));
    EXPECT_EQ(Services().PosterSizes().size(), 19);
    // The selected row is compared with the panel's own, then looked up, because a row number that
    // matches but has no search behind it would be of no use to the windows that ask.
    const cvxSideSearches searches = Services().SideSearches();
    EXPECT_EQ(searches.selectedRow, LBLibrarie(w)->SelectedRow());
    EXPECT_NE(searches.find(searches.selectedRow), nullptr);

    // The catalogue for the next start is fetched in the background.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().first().path, "/cvx_scripts.xml");
    // The wait's result is dropped on purpose: if the file never gets there, the comparison below
    // fails and prints both contents, which says more than a timeout.
    const QString local = dataFolder() + QStringLiteral("/cache/cinovaxel_scripts.xml");
    (void)cvxTest::waitFor([&] { return cvxTest::readFile(local) == catalogue; });
    EXPECT_EQ(cvxTest::readFile(local), catalogue);
}

// Each cause of a database that can't be opened, made real, against what the error window says.
TEST(Startup, DatabaseFailuresAreToldAndLeaveTheMainWindowWithoutDatabase)
{
    CVX_REQUIRE_MARIADB();
    const QString garbage = cvxTest::tempPath(QStringLiteral("garbage.data"));
    // The bytes 'x' are not a SQLite header, so the file exists and can be read but is no
    // database, which is a different cause from a missing file.
    cvxTest::writeFile(garbage, QByteArray(4096, 'x'));
    // The folder "gone" is never created, so neither the file nor its folder exists.
    const QString missing = cvxTest::tempPath(QStringLiteral("gone/films.data"));
    const QString locked = filmDatabase({QStringLiteral("Alien")}, cvxTest::tempPath(QStringLiteral("locked.data")));
    // Another program holds the file in a write of its own until its input ends.
    cvxTest::Process holder;
    // The sqlite3 shell keeps its transaction open as long as its input stays open, which lets the
    // lock last through the whole loop below.
    holder.start(QStringLiteral("sqlite3"), {locked});
    ASSERT_TRUE(holder.waitForStarted());
    // The file holds one film, so the count prints 1 once BEGIN EXCLUSIVE has succeeded. Waiting
    // for that 1 proves the lock is held; starting the App earlier would be a race that it could
    // win, opening the file normally.
    holder.write("BEGIN EXCLUSIVE; SELECT count(*) FROM films;\n");
    ASSERT_TRUE(cvxTest::waitFor([&holder] { return holder.readAllStandardOutput().contains('1'); }));
    struct Case
    {
        const char* name;
        QString type;
        QString file;
        // Left out in every case but the last. When it is given, the settings file is also pointed
        // at the real server, since a password can only be refused by a server that answers.
        QString password; // with the run's MariaDB server in place of the settings' 127.0.0.1:1
        QString title;
        QString detailStart;
        // The first two cases leave it out, and a search for an empty string succeeds, so only the
        // locked file and the two server cases are really checked by it.
        QString driverSays; // in the detail: the connection's own word
    };
    const Case cases[] = {
        {"missing file",
         QStringLiteral("RealSQL"),
         missing,
         {},
         QStringLiteral("Database file not found"),
         QStringLiteral("Database '%1' can't be found.").arg(missing),
         {}},
        {"damaged file",
         QStringLiteral("RealSQL"),
         garbage,
         {},
         QStringLiteral("File data corrupted."),
         QStringLiteral("The file '%1' seems corrupted or invalid.\n\nCheck preferences.").arg(garbage),
         {}},
        {"file locked by another program",
         QStringLiteral("RealSQL"),
         locked,
         {},
         QStringLiteral("Database file in use"),
         QStringLiteral("The database file '%1' is locked by another program.").arg(locked),
         QStringLiteral("database is locked")},
        {"MySQL server stopped",
         QStringLiteral("MySQL"),
         QString(),
         {},
         QStringLiteral("MySQL server unreachable"),
         QStringLiteral("The MySQL server 127.0.0.1:1 can't be reached."),
         QStringLiteral("127.0.0.1")},
        {"MySQL password refused", QStringLiteral("MySQL"), QString(), QStringLiteral("wrong"),
         QStringLiteral("MySQL access denied"),
         QStringLiteral("The MySQL server refused the user '%1' access to the database 'collection'.")
             .arg(cvxTest::MariaDb::user()),
         QStringLiteral("Access denied")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.type = c.type;
        settings.file = c.file;
        // An external database whose settings say it is not migrated brings up the migration
        // window, so migrated is set as well and the error window stays the only one to answer.
        settings.place = QStringLiteral("Externe");
        settings.migrated = true;
        writeSettings(settings);
        if (!c.password.isEmpty()) {
            const QString file = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
            QString xml = QString::fromUtf8(cvxTest::readFile(file));
            xml.replace(QStringLiteral("<host>127.0.0.1</host>"),
                        QStringLiteral("<host>%1</host>").arg(cvxTest::MariaDb::host()))
                .replace(QStringLiteral("<port>1</port>"),
                         QStringLiteral("<port>%1</port>").arg(cvxTest::MariaDb::port()))
                .replace(
                    QStringLiteral("<user>cinovaxel</user>"),
                    QStringLiteral("<user>%1</user><password>%2</password>").arg(cvxTest::MariaDb::user(), c.password));
            ASSERT_TRUE(cvxTest::writeFile(file, xml.toUtf8()));
        }

        // App, told and answerer live for one case only, so each case is a fresh start and its
        // errors are not added to those of the case before.
        App app;
        Told told;
        DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());

        // Two entries are one window, so this also checks that a single failure is told once and
        // not again by a later step of the start.
        ASSERT_EQ(told.errors.size(), 2);
        EXPECT_EQ(told.errors[0], c.title);
        EXPECT_TRUE(told.errors[1].startsWith(c.detailStart)) << told.errors[1].toStdString();
        EXPECT_TRUE(told.errors[1].contains(c.driverSays)) << told.errors[1].toStdString();
        EXPECT_TRUE(Commun::gPreferencesIncorrectes);
        EXPECT_TRUE(app.mainWindow()->isVisible());
        EXPECT_FALSE(app.LancementAbout);
        EXPECT_EQ(listRows(app), 0);
        // The title stays as the window gave it itself.
        EXPECT_FALSE(app.mainWindow()->windowTitle().contains(QStringLiteral(" - ")));
    }
    // The end of its input makes sqlite3 quit, which drops the open transaction and with it the
    // lock. It comes after the loop because the locked case needs the lock until its start is
    // over.
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished());
}

TEST(Startup, AnOldDatabaseGetsItsNewColumnsBeforeUse)
{
    const QString path = dataFolder() + QStringLiteral("/Cinovaxel_databases/films.data");
    // SQLite creates a missing file but not a missing folder, and this test makes its database
    // directly, so the folder has to be there first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A database of the former format: today's tables without the columns added since.
    const cvxError dbError = cvxDatabase::CreateSQLiteDatabase(path);
    ASSERT_EQ(dbError.code, 0) << dbError.message.toStdString();
    sqliteShell(path, QStringLiteral("ALTER TABLE films DROP COLUMN Reference; ALTER TABLE films DROP COLUMN BAChemin; "
                                     "ALTER TABLE films DROP COLUMN BAType; ALTER TABLE films DROP COLUMN MediaChemin; "
                                     "ALTER TABLE films DROP COLUMN MediaType; "
                                     "INSERT INTO films (TitreVF) VALUES ('Metropolis');"));
    // Makes sure that the database really is an old one. Had the columns not gone, the check at
    // the end would pass without any upgrade having taken place.
    ASSERT_FALSE(sqliteShell(path, QStringLiteral("SELECT group_concat(name, ' ') FROM pragma_table_info('films');"))
                     .contains(QLatin1String("BAChemin")));
    writeSettings(Settings{});

    App app;
    Told told;
    DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());

    EXPECT_TRUE(told.errors.isEmpty()) << told.errors.join(u'\n').toStdString();
    EXPECT_FALSE(Commun::gPreferencesIncorrectes);
    // Read by the sqlite3 program from the file itself, so the columns have to be stored there and
    // not merely known to the open connection.
    const QString columns =
        sqliteShell(path, QStringLiteral("SELECT group_concat(name, ' ') FROM pragma_table_info('films');"));
    for (const char* column : {"Reference", "BAChemin", "BAType", "MediaChemin", "MediaType"})
        EXPECT_TRUE(columns.contains(QLatin1String(column))) << column << " in " << columns.toStdString();
    // Metropolis was inserted before the upgrade, so one row means that adding the columns kept
    // the film.
    EXPECT_EQ(listRows(app), 1);
}

TEST(Startup, LaunchChecksTheScriptsThenRemindsOfTheBackupThenAnnouncesANewVersion)
{
    HttpFixtureServer server;
    // The notes carry two pictures, one with a path relative to the server and one with a local
    // file's address, so that drawing them gives the browser a reason to load something from both
    // kinds of place.
    const QByteArray version =
        "<?xml version=\"1.0\"?><cinovaxel><version2>99.0.0</version2>"
        "<informations_html_en>&lt;p&gt;Faster&lt;img src=\"/pixel.png\"&gt;&lt;img "
        "src=\"file:///etc/hostname\"&gt;&lt;/p&gt;"
        "</informations_html_en><informations_html_fr>Plus vite</informations_html_fr></cinovaxel>";
    server.on("GET", QLatin1Char('/') + cvxVersionCheck::RemoteFileName(cvxUpdateServer::IsDevelopmentBuild()),
              HttpReply::ok(version, "text/xml"));
    // The start compares the installed scripts with the cached copy written further down, while
    // this reply is for the following start. That is why Nouveau is offered below although the
    // server lists no script.
    server.on("GET", QStringLiteral("/cvx_scripts.xml"), HttpReply::ok("<scripts/>", "text/xml"));
    Settings settings;
    settings.checkScripts = true;
    settings.checkVersion = true;
    settings.backup = QStringLiteral("2030-01-01 00:00:00");
    settings.server = server.baseUrl();
    writeSettings(settings);
    filmDatabase({QStringLiteral("Alien")});
    cvxTest::writeFile(dataFolder() + QStringLiteral("/cache/cinovaxel_scripts.xml"),
                       "<scripts><script><nom>Nouveau</nom><version>1.0.0</version></script></scripts>");
    cvxTest::writeFile(
        dataFolder() + QStringLiteral("/Cinovaxel_scripts/Actifs/Mine.XML"),
        "<script><informations_script><version_script>2.0.0</version_script></informations_script></script>");

    // Eight days after the last backup of the settings, with the reminder every seven days.
    App app(cvxClock([] {
        // The clock is handed to the App, so the number of days since the backup is fixed and does
        // not depend on the day the test runs.
        return QDateTime::fromString(QStringLiteral("2030-01-09 00:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }));
    Told told;
    // What the status bar said while the reminder was up.
    QString countersAtReminder;
    DialogAnswerer answerer(answerAndNote(told,
                                          [&app, &countersAtReminder](QDialog* dialog) {
                                              // Read inside the callback, while the reminder is
                                              // still open, to prove that the counters are filled
                                              // before the reminder comes and not after it has
                                              // been dismissed.
                                              if (dialog->objectName() == u"WBackup")
                                                  countersAtReminder = StatusBar(app.mainWindow())->centerMessage();
                                          }),
                            [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());

    // The order of the two windows is part of the check: the scripts manager opens while the main
    // window is still hidden, and the backup reminder once it shows. The news window is not among
    // them; it is waited for after start() has returned.
    ASSERT_EQ(answerer.seen().size(), 2) << answerer.names().join(u',').toStdString();
    EXPECT_EQ(answerer.seen()[0].name, QStringLiteral("WGestionScripts"));
    EXPECT_FALSE(answerer.seen()[0].mainWindowShown);
    EXPECT_EQ(answerer.seen()[1].name, QStringLiteral("WBackup"));
    EXPECT_TRUE(answerer.seen()[1].mainWindowShown);
    EXPECT_EQ(countersAtReminder, QStringLiteral("1 movie(s) in list - 1 movie(s) in database"));
    // Nouveau is in the cached catalogue but not installed, so it is an Add, offered at 1.0.0 and
    // ticked. Mine is installed at 2.0.0 from Mine.XML but absent from the catalogue, so it is a
    // Remove and is left unticked: a script of the user's own does not go unless the user asks.
    EXPECT_EQ(told.scripts,
              (QStringList{QStringLiteral("Add|Nouveau|-|1.0.0|ticked"), QStringLiteral("Remove|Mine|2.0.0|-|-")}));

    WNouvelleVersion* news = WNouvelleVersion::instance();
    ASSERT_TRUE(cvxTest::waitFor([&] { return news->isVisible(); }));
    EXPECT_EQ(news->StaticText3->text(), QStringLiteral("Cinovaxel v99.0.0 is avalaible."));
    EXPECT_TRUE(news->HTMLViewer1->toPlainText().contains(QStringLiteral("Faster")));
    EXPECT_TRUE(app.LastVersionNews().VersionAffiche);
    EXPECT_EQ(app.LastVersionNews().VersionDisponible, QStringLiteral("99.0.0"));
    // The notes' pictures are not fetched: the notes are laid out and drawn, which asks for them,
    // and the browser answers nothing.
    cvxNotesBrowser* notes = news->HTMLViewer1;
    EXPECT_GT(notes->document()->documentLayout()->documentSize().height(), 0);
    (void)cvxTest::grab(notes);
    // The same picture is asked for by its relative and by its full address, since the answer must
    // not depend on how the notes write it.
    const QUrl picture(server.baseUrl() + QStringLiteral("/pixel.png"));
    for (const QUrl& url : {QUrl(QStringLiteral("/pixel.png")), picture}) {
        SCOPED_TRACE(url.toString().toStdString());
        // A valid empty answer: for none, the document would look for the picture itself.
        const QVariant answer = notes->loadResource(QTextDocument::ImageResource, url);
        EXPECT_TRUE(answer.isValid());
        EXPECT_TRUE(answer.value<QImage>().isNull());
        EXPECT_TRUE(notes->document()->resource(QTextDocument::ImageResource, url).value<QImage>().isNull());
    }
    // A request would go out through the event loop and reach the server a little later, so some
    // time passes before the server's list is read. Looking at once could miss it.
    QTest::qWait(100);
    for (const cvxTest::HttpRequest& request : server.requests())
        EXPECT_NE(request.path, "/pixel.png");
    // The window is reached through instance(), and the test that follows expects it hidden at
    // first, so it is not left open.
    news->close();
}

// The news of a new version comes while a run goes: its window waits for the run's end, then shows.
TEST(Startup, ANewVersionAnnouncedDuringARunWaitsForItsEnd)
{
    HttpFixtureServer server;
    HttpReply reply = HttpReply::ok("<?xml version=\"1.0\"?><cinovaxel><version2>99.0.0</version2>"
                                    "<informations_html_en>Faster</informations_html_en></cinovaxel>",
                                    "text/xml");
    // Long enough for the run to have begun before it comes.
    reply.delayMs = 3000;
    server.on("GET", QLatin1Char('/') + cvxVersionCheck::RemoteFileName(cvxUpdateServer::IsDevelopmentBuild()), reply);
    Settings settings;
    settings.checkVersion = true;
    settings.server = server.baseUrl();
    writeSettings(settings);
    filmDatabase({QStringLiteral("Alien")});
    App app;
    ASSERT_TRUE(app.start());
    // Guards the premise of the test: had the reply come during start(), the news would not have
    // met a run in progress, and the checks below would say nothing about waiting.
    ASSERT_TRUE(app.LastVersionNews().VersionDisponible.isEmpty()) << "answered before the run began";

    WWaitUpdate* wait = WWaitUpdate::instance();
    // The test plays the run itself through the shared wait window: it is occupied from here until
    // Release().
    wait->Init(10, {}, 0);
    wait->ProposerArret();
    // The version is known to have arrived before the news window is looked at. Without this wait,
    // a hidden window would only show that the reply was still on its way.
    ASSERT_TRUE(cvxTest::waitFor([&] { return app.LastVersionNews().VersionDisponible == u"99.0.0"; }));
    // The QPointer turns null if the window is deleted, so the polling after Release() tests it
    // first and never calls a window that is gone.
    const QPointer<WNouvelleVersion> news = WNouvelleVersion::instance();
    EXPECT_FALSE(news->isVisible());
    wait->Release();
    EXPECT_TRUE(cvxTest::waitFor([&] { return news && news->isVisible(); }));
    EXPECT_EQ(news->StaticText3->text(), QStringLiteral("Cinovaxel v99.0.0 is avalaible."));
    news->close();
}

TEST(Startup, FirstRunWithoutProfileLeavesTheMainWindowWithoutDatabase)
{
    {
        // The block ends the first App before the settings file it wrote is edited and read again
        // by the second one.
        App app;
        Told told;
        DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());

        // The second name is empty because a message box is given no object name; its text is
        // checked through told.messages instead.
        ASSERT_EQ(answerer.names(), (QStringList{QStringLiteral("WPrefs_Assistant"), QString()}));
        EXPECT_TRUE(answerer.seen()[0].mainWindowShown);
        EXPECT_EQ(told.messages,
                  QStringList{QStringLiteral(
                      "You have not created a profile, you must change the preferences to use Cinovaxel.")});
        EXPECT_TRUE(Commun::gPreferencesIncorrectes);
        // Nothing drives the assistant here, so answerAndNote rejects it, and a rejected assistant
        // must not count as finished.
        EXPECT_FALSE(Commun::gAssistantTermine);
        EXPECT_TRUE(app.mainWindow()->windowTitle().endsWith(QLatin1Char(' ')));
        EXPECT_TRUE(PBSelectionProfil(app.mainWindow())->text().isEmpty());
    }
    // The settings file written as the assistant opened is read at the next start; its checks that
    // go on line or remind of a backup are switched off for the test.
    const QString file = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    QString xml = QString::fromUtf8(cvxTest::readFile(file));
    // All three checks are expected to be on in the file as first written. The assertion matters
    // because replacing a text that isn't there does nothing: the next start would then go on line
    // or open a reminder, and would fail for a reason hard to find.
    for (const char* check : {"verifier_version", "verifier_version_scripts", "sauvegarde_auto"}) {
        const QString on = QStringLiteral("<%1>OUI</%1>").arg(QLatin1String(check));
        ASSERT_TRUE(xml.contains(on)) << check;
        xml.replace(on, QStringLiteral("<%1>NON</%1>").arg(QLatin1String(check)));
    }
    ASSERT_TRUE(cvxTest::writeFile(file, xml.toUtf8()));
    App app;
    Told told;
    DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());
    EXPECT_EQ(answerer.names(), QStringList());
    // Although the assistant was refused, the file already held a profile named Default, so the
    // second start opens it with no window to answer and clears the incorrect-preferences flag.
    EXPECT_EQ(PBSelectionProfil(app.mainWindow())->text(), QStringLiteral("Default"));
    EXPECT_FALSE(Commun::gPreferencesIncorrectes);
}

TEST(Startup, FirstRunAssistantMakesTheProfileThatOpensOnANewFilm)
{
    App app;
    Told told;
    QString editing;
    DialogAnswerer answerer(
        answerAndNote(told,
                      [&](QDialog* dialog) {
                          if (auto* assistant = qobject_cast<WPrefs_Assistant*>(dialog)) {
                              // Five clicks on the same button walk the assistant to its end. It
                              // is then no longer visible, so answerAndNote does not reject it and
                              // the profile is kept.
                              for (int i = 0; i < 5; ++i)
                                  assistant->PBSuivant->click();
                          } else if (auto* edition = qobject_cast<WEdition*>(dialog)) {
                              // The facts are joined into one string, "Ajouter|Add|0|Alien": the
                              // action, the title, the database's error code and what the title
                              // field received. If the window never becomes active, "not active"
                              // appears in the middle, so a failure tells why the letters were
                              // lost.
                              editing = edition->Action + QLatin1Char('|') + edition->windowTitle() + QLatin1Char('|') +
                                        QString::number(Commun::currentDB->errorCode());
                              // A title typed at once goes into the Title field.
                              if (!QTest::qWaitFor([edition] { return QApplication::activeWindow() == edition; },
                                                   10000))
                                  editing += QStringLiteral("|not active");
                              // The keys go to the window and not to a field, so the focus decides
                              // where they land. Sent straight to EFTitreVF they would arrive
                              // there even if the user had to click it first.
                              for (const char c : std::string_view("Alien"))
                                  QTest::keyClick(edition->windowHandle(), c);
                              editing += QLatin1Char('|') + edition->EFTitreVF->text();
                          }
                      }),
        [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());

    EXPECT_EQ(answerer.names(), (QStringList{QStringLiteral("WPrefs_Assistant"), QStringLiteral("WEdition")}));
    EXPECT_TRUE(answerer.seen()[1].mainWindowShown);
    EXPECT_EQ(editing.toStdString(), "Ajouter|Add|0|Alien");
    EXPECT_TRUE(Commun::gAssistantTermine);
    EXPECT_FALSE(Commun::gPreferencesIncorrectes);
    EXPECT_EQ(PBSelectionProfil(app.mainWindow())->text(), QStringLiteral("Default"));
    const QString settings = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    // xmllint reads the path, so the file has to be well-formed XML to another reader as well as
    // to the program that wrote it.
    const QString database =
        QString::fromUtf8(cvxTest::runProgram(
                              QStringLiteral("xmllint"),
                              {QStringLiteral("--xpath"),
                               QStringLiteral("string(/cinovaxel/profil[nom='Default']/database/filename)"), settings}))
            .trimmed();
    EXPECT_TRUE(database.startsWith(dataFolder() + QStringLiteral("/Cinovaxel_databases/cinovaxel_db_")))
        << database.toStdString();
    // The shell lays table names out in padded columns, so the spaces are reduced to one before
    // comparing. All three tables must be there even though no film has been saved.
    EXPECT_EQ(cvxTest::sqliteShell(database, QStringLiteral(".tables")).simplified(),
              QStringLiteral("affiches emprunteurs films"));
    EXPECT_EQ(Commun::currentDB->errorCode(), 0);
}

TEST(Startup, ExternalDatabasesAreMovedIntoTheDataFolderWhenTheUserAgrees)
{
    const QString external = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")},
                                          cvxTest::tempPath(QStringLiteral("elsewhere/films.data")));
    Settings settings;
    settings.file = external;
    settings.place = QStringLiteral("Externe");
    // This flag, together with a place outside the data folder, is what makes the start offer the
    // move.
    settings.migrated = false;
    writeSettings(settings);

    App app;
    Told told;
    DialogAnswerer answerer(answerAndNote(told,
                                          [](QDialog* dialog) {
                                              auto* migration = qobject_cast<WMigrationSandbox*>(dialog);
                                              // Any other dialog is still noted and rejected by
                                              // answerAndNote, and the list of names below then
                                              // fails on it.
                                              if (!migration)
                                                  return;
                                              // The file offered is the profile's own one.
                                              migration->chooseFile = [](QWidget*, const QString& folder,
                                                                         const QString& prompt) {
                                                  // The file chooser is replaced by this function, as
                                                  // nobody could answer a native one. It takes what
                                                  // follows the last space of the prompt as the file's
                                                  // name, so the database used here must not have a
                                                  // space in its name.
                                                  return QDir(folder).filePath(prompt.section(QLatin1Char(' '), -1));
                                              };
                                              // The move runs on the first click and the window is
                                              // ended by the second; the start then goes on with
                                              // the new path.
                                              migration->PBMigrer->click();
                                              migration->PBFermer->click();
                                          }),
                            [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());

    EXPECT_EQ(answerer.names(), QStringList{QStringLiteral("WMigrationSandbox")});
    const QString now = MPref2::AsText(MPref2::PreferencesGetProfilValue(QStringLiteral("database/filename")));
    EXPECT_TRUE(now.startsWith(dataFolder() + QStringLiteral("/Cinovaxel_databases/cinovaxel_db_")))
        << now.toStdString();
    EXPECT_TRUE(MPref2::AsBoolean(MPref2::PreferencesGetGlobalValue(QStringLiteral("migration_interne_ok"))));
    // The database is copied and not taken away: the user's own file stays where it was, while the
    // profile now names the copy in the data folder.
    EXPECT_TRUE(QFileInfo::exists(external));
    EXPECT_EQ(listRows(app), 2);
    EXPECT_FALSE(app.mainWindow()->windowTitle().contains(QLatin1Char('(')));
}

TEST(Startup, DamagedFlagsAreRepairedInTheUpgradeWindowOnceTheMainWindowShows)
{
    const QString path = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});
    // The flag differs from a proper one only by its case, so the film was seen, and a repair that
    // merely reset it would lose that.
    sqliteShell(path, QStringLiteral("UPDATE films SET FilmVu = 'oui' WHERE TitreVF = 'Alien';"));
    writeSettings(Settings{});

    App app;
    Told told;
    QStringList lines;
    QString untouched;
    DialogAnswerer answerer(
        answerAndNote(
            told,
            [&lines, &untouched, &path](QDialog* dialog) {
                auto* w = qobject_cast<WUpdateDatabase*>(dialog);
                if (!w)
                    return;
                // It opens ready: nothing runs before Update.
                EXPECT_EQ(w->ProcessContainer()->PBOk()->text(), u"Update");
                EXPECT_EQ(w->LBMessages->count(), 0);
                // Read from the file while the window waits for its first click, and compared
                // after the start: the flag must still be damaged, which shows that opening the
                // window changes nothing.
                untouched =
                    sqliteShell(path, QStringLiteral("SELECT FilmVu FROM films WHERE TitreVF = 'Alien';")).trimmed();
                // One button serves twice: this click starts the repair, and the one after the
                // lines are gathered closes the window. The messages are copied in between, since
                // the window may be gone once start() returns.
                w->ProcessContainer()->PBOk()->click();
                EXPECT_TRUE(cvxTest::waitFor([w] { return w->ProcessFinished(); }));
                for (int i = 0; i < w->LBMessages->count(); ++i)
                    lines << w->LBMessages->item(i)->text();
                w->ProcessContainer()->PBOk()->click();
            }),
        [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());

    ASSERT_EQ(answerer.names(), QStringList{QStringLiteral("WUpdateDatabase")});
    EXPECT_TRUE(answerer.seen()[0].mainWindowShown);
    EXPECT_EQ(untouched, QStringLiteral("oui"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.last(), QStringLiteral("Field 'Movie seen' = 'NON'"));
    // 'oui' becomes 'OUI' and not 'NON': the repair keeps what the flag meant, and both films are
    // still listed.
    EXPECT_EQ(sqliteShell(path, QStringLiteral("SELECT FilmVu FROM films WHERE TitreVF = 'Alien';")).trimmed(),
              QStringLiteral("OUI"));
    EXPECT_FALSE(Commun::gPreferencesIncorrectes);
    EXPECT_EQ(listRows(app), 2);
}

// Links a user put where the temporary and mobile folders stand (kept on a RAM disk), and where
// the catalogue the start downloads goes: the start leaves what they name as it was, and the
// program works in folders of its own made there.
TEST(Startup, LinksInTheProgramsOwnFoldersKeepAllTheyName)
{
    // The names are chosen to collide: index.html and logo.png are the very files the program
    // writes into its mobile folder, and .c is hidden, so a clean-up or a write that followed the
    // link would show as a missing or altered file.
    const QStringList siens = {QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral(".c"),
                               QStringLiteral("index.html"), QStringLiteral("logo.png")};
    const QString temp = cvxTest::tempPath(QStringLiteral("ramdisk/temp"));
    const QString mobile = cvxTest::tempPath(QStringLiteral("ramdisk/mobile"));
    for (const QString& dossier : {temp, mobile})
        for (const QString& nom : siens)
            ASSERT_TRUE(cvxTest::writeFile(dossier + u'/' + nom, "mine"));
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/cache")));
    // QFile::link takes the target first and the link's own place second, so the data folder's
    // temp now leads to the user's folder.
    ASSERT_TRUE(QFile::link(temp, dataFolder() + QStringLiteral("/temp")));
    ASSERT_TRUE(QFile::link(mobile, dataFolder() + QStringLiteral("/cache/mobile")));
    // The catalogue the start downloads, where a link to a file of the user's stands.
    const QString catalogueLocal = dataFolder() + QStringLiteral("/cache/cinovaxel_scripts.xml");
    // A download written through this link would land in the user's a.txt, whose content is
    // compared at the end.
    ASSERT_TRUE(QFile::link(temp + QStringLiteral("/a.txt"), catalogueLocal));
    HttpFixtureServer server;
    const QByteArray catalogue = checkAnEmptyCatalogueAt(server);
    filmDatabase({QStringLiteral("Alien")});

    App app;
    Told told;
    DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());
    EXPECT_TRUE(answerer.seen().isEmpty()) << answerer.names().join(u',').toStdString();
    EXPECT_EQ(listRows(app), 1);
    ASSERT_NE(Commun::currentDB, nullptr);
    // The working folder must lie directly inside the folder the link names and be a real folder,
    // so that emptying it can't reach the files beside it. The database and the preferences must
    // both give the same one.
    const QString propre = Commun::currentDB->TempFolder();
    EXPECT_EQ(QFileInfo(propre).absolutePath(), temp);
    EXPECT_TRUE(QFileInfo(propre).isDir() && !QFileInfo(propre).isSymLink());
    EXPECT_EQ(propre, MPref2::PreferencesGetTemporaryFolder());
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(cvxTest::waitFor([&] { return cvxTest::readFile(catalogueLocal) == catalogue; }));
    // The new catalogue takes the link's place as a plain file; the link is replaced and not
    // followed.
    EXPECT_FALSE(QFileInfo(catalogueLocal).isSymLink());

    for (const QString& dossier : {temp, mobile}) {
        SCOPED_TRACE(dossier.toStdString());
        // Each file is written as name and content, for example "a.txt=mine", so one comparison
        // finds a file that was removed, added or changed. Names beginning with ".~cvx-" are the
        // program's own and are left out. Both lists are sorted, as the order of a listing is not
        // part of the check.
        QStringList restes;
        for (const QString& nom : cvxTest::listed(dossier))
            if (!nom.startsWith(QStringLiteral(".~cvx-")))
                restes << nom + u'=' + QString::fromUtf8(cvxTest::readFile(dossier + u'/' + nom));
        restes.sort();
        QStringList attendus;
        for (const QString& nom : siens)
            attendus << nom + QStringLiteral("=mine");
        attendus.sort();
        EXPECT_EQ(restes, attendus);
    }
    EXPECT_TRUE(QFileInfo(dataFolder() + QStringLiteral("/temp")).isSymLink());
    // The folder the program uses holds its two files and none of the user's others, such as
    // a.txt, so it is not the linked folder itself.
    EXPECT_EQ(cvxTest::listed(MPref2::PreferencesGetMobileFolder()),
              (QStringList{QStringLiteral("index.html"), QStringLiteral("logo.png")}));
}

TEST(Startup, EndsAtOnceWhenTheDataFolderCannotBeMade)
{
    // The folder's place is taken by a file.
    const QString config = cvxTest::tempPath(QStringLiteral("not-a-folder"));
    cvxTest::writeFile(config, "x");
    // Has to be set before the App starts, as the data folder's place follows from it. No folder
    // can be made under a path that is a file, so the start must stop there.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    App app;
    Told told;
    DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
    EXPECT_FALSE(app.start());

    // This failure comes in a message box and not in the error window, and only once. The checks
    // below show that the start stops so early that neither a main window nor a database exists.
    ASSERT_EQ(told.messages.size(), 1);
    EXPECT_TRUE(told.messages[0].startsWith(QStringLiteral("Problem creating preference folder")))
        << told.messages[0].toStdString();
    EXPECT_TRUE(told.messages[0].endsWith(QStringLiteral("Cinovaxel must shutdown.")));
    EXPECT_TRUE(Commun::gForceQuitAtLaunch);
    EXPECT_EQ(app.mainWindow(), nullptr);
    EXPECT_EQ(Commun::currentDB, nullptr);
}

namespace {

// Follows the splash through a start-up: how often it is shown, whether its busy bar ever shows,
// its step when it closes, and what it shows when each modal window opens.
class SplashWatcher : public QObject
{
public:
    SplashWatcher() { qApp->installEventFilter(this); }
    ~SplashWatcher() override { qApp->removeEventFilter(this); }

    // Counts each Show of the splash itself, so a splash that is closed and brought back during
    // the same start gives 2.
    int shown = 0;
    bool barShown = false;
    int barMaximum = -1;
    QString stepAtClose;
    // Each change of the bar: "<step>|<maximum>|<value>", in turn.
    QStringList bar;

    // The splash on screen now: "-" when there is none, else its step and "busy" or "idle".
    static QString now()
    {
        // Looks at the windows on screen at the moment of the call and keeps nothing, so a test
        // can call it from inside an answerer. "Busy" needs a visible bar whose maximum is 0,
        // which is how a QProgressBar shows work without a known end; a hidden bar is "idle".
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* splash = qobject_cast<WAbout*>(top);
            if (splash && splash->isVisible())
                return splash->STProgression->text() +
                       (splash->PBProgression->isVisible() && splash->PBProgression->maximum() == 0
                            ? QStringLiteral("|busy")
                            : QStringLiteral("|idle"));
        }
        return QStringLiteral("-");
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* splash = qobject_cast<WAbout*>(watched)) {
                ++shown;
                // Connected when the splash shows, since it does not exist before App::start().
                // The watcher is the receiver, so the connection ends with it.
                connect(splash->PBProgression, &QProgressBar::valueChanged, this, [this, splash] { note(splash); });
            }
            auto* bar = qobject_cast<QProgressBar*>(watched);
            // Other windows have progress bars as well; only one whose window is the splash
            // counts.
            if (bar && qobject_cast<WAbout*>(bar->window())) {
                barShown = true;
                barMaximum = bar->maximum();
            }
        } else if (event->type() == QEvent::Hide) {
            // The text is read as the splash hides, because the splash may no longer exist when
            // the test gets to its checks.
            if (auto* splash = qobject_cast<WAbout*>(watched))
                stepAtClose = splash->STProgression->text();
        } else if (event->type() == QEvent::Paint) {
            // The splash paints its bar at once on each step, whether its value moved or not.
            auto* progress = qobject_cast<QProgressBar*>(watched);
            if (auto* splash = progress ? qobject_cast<WAbout*>(progress->window()) : nullptr)
                note(splash);
        }
        return false;
    }

private:
    // Both a change of value and a paint come here, so the same state often arrives twice; it is
    // added only when it differs from the last entry. A move to 200 of 450 films gives one
    // "Opening database...|450|200". Nothing is noted while the bar is hidden.
    void note(const WAbout* splash)
    {
        if (!splash->PBProgression->isVisible())
            return;
        const QString now = QStringLiteral("%1|%2|%3")
                                .arg(splash->STProgression->text())
                                .arg(splash->PBProgression->maximum())
                                .arg(splash->PBProgression->value());
        if (bar.isEmpty() || bar.last() != now)
            bar << now;
    }
};

} // namespace

TEST(StartupSplash, StepLabelAndBusyBarFollowTheScriptsCheck)
{
    const QString checking = QStringLiteral("Checking internet search scripts");
    const QString opening = QStringLiteral("Opening database...");
    // The first two cases differ only in the cached catalogue: with nothing to install the busy
    // bar still runs but no window opens. The third has a script to install but the check switched
    // off, so the splash closes on the database step. The bar shows in all three, because reading
    // the films uses it too.
    const struct
    {
        const char* name;
        bool checkScripts;
        bool somethingToInstall;
        QStringList modals;       // object names, in order
        QStringList splashAtEach; // what the splash showed when each opened
        QString stepAtClose;
        bool barShown;
    } cases[] = {
        {"scripts to install",
         true,
         true,
         {QStringLiteral("WGestionScripts")},
         {checking + QStringLiteral("|busy")},
         checking,
         true},
        {"nothing to install", true, false, {}, {}, checking, true},
        {"no scripts check", false, true, {}, {}, opening, true},
    };
    filmDatabase({QStringLiteral("Alien")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The data folder is shared by the cases, so the catalogue left by the one before would
        // otherwise offer its script in the case that expects nothing to install.
        QFile::remove(dataFolder() + QStringLiteral("/cache/cinovaxel_scripts.xml"));
        Settings settings;
        settings.checkScripts = c.checkScripts;
        writeSettings(settings);
        if (c.somethingToInstall)
            cvxTest::writeFile(dataFolder() + QStringLiteral("/cache/cinovaxel_scripts.xml"),
                               "<scripts><script><nom>Nouveau</nom><version>1.0.0</version></script></scripts>");

        SplashWatcher splash;
        App app;
        QStringList splashAtEach;
        Told told;
        const DialogAnswerer::Answer answer = answerAndNote(told);
        DialogAnswerer answerer(
            [&](QWidget* modal) {
                // Taken before the answer, which may close the window and let the start-up and its
                // splash move on.
                splashAtEach << SplashWatcher::now();
                answer(modal);
            },
            [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());

        EXPECT_EQ(answerer.names(), c.modals);
        EXPECT_EQ(splashAtEach, c.splashAtEach);
        for (const auto& seen : answerer.seen())
            EXPECT_FALSE(seen.mainWindowShown) << "the main window waits for the splash";
        EXPECT_EQ(splash.shown, 1);
        EXPECT_EQ(splash.stepAtClose, c.stepAtClose);
        EXPECT_EQ(splash.barShown, c.barShown);
        // The film read first, up to the one film; then the scripts check's bar without an end.
        EXPECT_TRUE(splash.bar.contains(opening + QStringLiteral("|1|0"))) << splash.bar.join(u',').toStdString();
        if (c.checkScripts) {
            EXPECT_EQ(splash.bar.last(), checking + QStringLiteral("|0|0")) << "a bar without an end";
        }
        EXPECT_EQ(SplashWatcher::now(), QStringLiteral("-"));
        EXPECT_FALSE(app.LancementAbout);
        EXPECT_TRUE(app.mainWindow()->isVisible());

        // A later run of the initialisation leaves the splash alone.
        app.InitialiserFenetrePrincipale();
        // Running the initialisation again must not bring the splash back: the count is still 1
        // and no splash is on screen.
        EXPECT_EQ(splash.shown, 1);
        EXPECT_EQ(SplashWatcher::now(), QStringLiteral("-"));
    }
}

TEST(StartupSplash, OpeningTheDatabaseCountsTheFilmsReadInStepsOfTwoHundred)
{
    const QString opening = QStringLiteral("Opening database...");
    // The bar moves once per two hundred films read: 450 films give 200 and 400, and the last 50
    // give no step of their own. With 199 the first step is never reached, so the bar stays at 0.
    const struct
    {
        const char* name;
        int films;
        QStringList steps; // the bar's moves past 0 while the films are read
    } cases[] = {
        {"fewer than two hundred", 199, {}},
        {"four hundred and fifty", 450, {opening + QStringLiteral("|450|200"), opening + QStringLiteral("|450|400")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList titles;
        for (int i = 0; i < c.films; ++i)
            titles << QStringLiteral("Film %1").arg(i, 4, 10, QLatin1Char('0'));
        filmDatabase(titles);
        Settings settings;
        writeSettings(settings);

        SplashWatcher splash;
        App app;
        Told told;
        DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());

        EXPECT_EQ(answerer.names(), QStringList());
        EXPECT_TRUE(splash.bar.contains(opening + QStringLiteral("|%1|0").arg(c.films)))
            << splash.bar.join(u',').toStdString();
        QStringList steps;
        // Only the moves past the start are kept. The test is on "|0" and not on a final 0, so
        // "|450|200" stays while "|450|0" goes.
        for (const QString& change : splash.bar)
            if (change.startsWith(opening) && !change.endsWith(QStringLiteral("|0")))
                steps << change;
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(splash.stepAtClose, opening);
        EXPECT_EQ(listRows(app), c.films);
        EXPECT_FALSE(app.LancementAbout);
        EXPECT_TRUE(app.mainWindow()->isVisible());
        // Removed so that the next case builds its database from nothing and the number of films
        // is its own.
        QFile::remove(dataFolder() + QStringLiteral("/Cinovaxel_databases/films.data"));
    }
}

TEST(StartupSplash, ClosesBeforeTheAssistantAndAfterTheDatabaseErrorIsDismissed)
{
    {
        // No settings are written for this part, so the start finds no profile and goes to the
        // assistant. No database is opened either, which is why the bar never shows.
        SCOPED_TRACE("first run");
        SplashWatcher splash;
        App app;
        QStringList splashAtEach;
        Told told;
        const DialogAnswerer::Answer answer = answerAndNote(told);
        DialogAnswerer answerer(
            [&](QWidget* modal) {
                splashAtEach << SplashWatcher::now();
                answer(modal);
            },
            [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());
        ASSERT_FALSE(answerer.seen().isEmpty());
        EXPECT_EQ(answerer.seen()[0].name, QStringLiteral("WPrefs_Assistant"));
        EXPECT_TRUE(answerer.seen()[0].mainWindowShown);
        ASSERT_FALSE(splashAtEach.isEmpty());
        // The first entry is the one that counts: a dash means that no splash was on screen when
        // the assistant opened, while the main window already was.
        EXPECT_EQ(splashAtEach[0], QStringLiteral("-")) << "never on screen with the assistant";
        EXPECT_EQ(splash.shown, 1);
        EXPECT_FALSE(splash.barShown);
        EXPECT_FALSE(app.LancementAbout);
    }
    {
        SCOPED_TRACE("database error");
        Settings settings;
        settings.file = cvxTest::tempPath(QStringLiteral("gone/films.data"));
        settings.place = QStringLiteral("Externe");
        // Both checks asked for, with something to install and a backup long due: neither runs.
        settings.checkScripts = true;
        settings.backup = QStringLiteral("2000-01-01 00:00:00");
        writeSettings(settings);
        cvxTest::writeFile(dataFolder() + QStringLiteral("/cache/cinovaxel_scripts.xml"),
                           "<scripts><script><nom>Nouveau</nom><version>1.0.0</version></script></scripts>");

        SplashWatcher splash;
        App app;
        QStringList splashAtEach;
        Told told;
        const DialogAnswerer::Answer answer = answerAndNote(told);
        DialogAnswerer answerer(
            [&](QWidget* modal) {
                splashAtEach << SplashWatcher::now();
                answer(modal);
            },
            [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());
        // The only window is the error's: neither the scripts manager nor the backup reminder may
        // follow a database that could not be opened.
        EXPECT_EQ(answerer.names(), QStringList{QStringLiteral("WMessageErreur")});
        ASSERT_EQ(answerer.seen().size(), 1);
        // The opposite order from the first run: here the splash is still up, the main window is
        // hidden, and the splash closes only after the error has been answered.
        EXPECT_FALSE(answerer.seen()[0].mainWindowShown);
        EXPECT_EQ(splashAtEach, QStringList{QStringLiteral("Initialization...|idle")}) << "the error shows over it";
        EXPECT_EQ(splash.stepAtClose, QStringLiteral("Initialization..."));
        EXPECT_FALSE(splash.barShown);
        EXPECT_EQ(SplashWatcher::now(), QStringLiteral("-"));
        EXPECT_FALSE(app.LancementAbout);
        EXPECT_TRUE(app.mainWindow()->isVisible());
    }
}

TEST(Startup, AnUnusableSettingsFileIsKeptAsideToldAndNeverWrittenOver)
{
    const QString file = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const QString kept = file + QStringLiteral(".bak");
    // Starts with the little-endian byte order mark, and the loop adds each unit's low byte and
    // then its high byte: 'p' gives 70 00. The lone surrogate d800 makes the text invalid even as
    // UTF-16, so it can't be decoded without loss and only a copy of the bytes keeps it.
    QByteArray utf16 = QByteArrayLiteral("\xff\xfe");
    for (const char16_t c : u"profils\xd800 perdus")
        utf16.append(char(c & 0xff)).append(char(c >> 8));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cinovaxel>\n  <profil_defaut>Films</profil_defaut>\n"
         "  <profil><nom>Films</nom><database><type>RealSQL</"},
        {"not XML", "profil_defaut=Films\nlangue=fr\n"},
        // Well formed, but another program's: no default profile, no profile.
        {"another program's XML",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<advancedsettings><database><type>mysql</type>"
         "<host>localhost</host></database></advancedsettings>\n"},
        {"UTF-16 garbage", utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the copy kept by the previous case could be taken for this one's.
        QFile::remove(kept);
        ASSERT_TRUE(cvxTest::writeFile(file, c.bytes));
        App app;
        Told told;
        DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());

        // The user is told what happened and where the file went, before the assistant starts anew.
        ASSERT_GE(told.errors.size(), 2);
        EXPECT_EQ(told.errors[0], QStringLiteral("Incorrect file"));
        EXPECT_TRUE(
            told.errors[1].endsWith(QStringLiteral("\nThe file has been kept as 'Cinovaxel_Preferences.xml.bak'.")))
            << told.errors[1].toStdString();
        ASSERT_GE(answerer.names().size(), 2);
        // Only the first two windows are compared, because the refused assistant is followed by a
        // message box of its own.
        EXPECT_EQ(answerer.names().mid(0, 2),
                  (QStringList{QStringLiteral("WMessageErreur"), QStringLiteral("WPrefs_Assistant")}));
        // Compared as bytes, since the empty, cut and undecodable files would not survive being
        // read as text and written back.
        EXPECT_EQ(cvxTest::readFile(kept), c.bytes) << "the original bytes are kept";
    }
}

// The start-up over an unusable settings file on a disk that refuses every rename: run only as the
// child of the test below, under strace.
CVX_TEST_CHILD(UnmovableSettingsFileChild)
{
    const QString file = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const QByteArray bytes = "<cinovaxel><profil><nom>Films</nom>";
    ASSERT_TRUE(cvxTest::writeFile(file, bytes));
    App app;
    Told told;
    DialogAnswerer answerer(answerAndNote(told), [&app] { return mainWindowShown(app); });
    ASSERT_TRUE(app.start());

    // The list settings' write, which that disk refuses too, is told on its own.
    const qsizetype told1 = told.errors.indexOf(QStringLiteral("Incorrect file"));
    ASSERT_GE(told1, 0) << told.errors.join(u'|').toStdString();
    EXPECT_EQ(told.errors.value(told1 + 1),
              QStringLiteral("The file 'Cinovaxel_Preferences.xml' does not seem to be a Cinovaxel file\n"
                             "Unable to save preferences."));
    // The assistant would write new settings, and here the old ones could not be put aside first,
    // so it must not open.
    EXPECT_FALSE(answerer.names().contains(QStringLiteral("WPrefs_Assistant")));
    EXPECT_TRUE(Commun::gPreferencesIncorrectes);
    EXPECT_EQ(cvxTest::readFile(file), bytes);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".bak")));
    // Nor does a later save replace it.
    cvxError error;
    // The refusal has to last for the whole session: a later save must report failure and leave
    // the bytes as they are, not only the save made at the start.
    EXPECT_FALSE(MPref2::PreferencesWrite(&error));
    EXPECT_EQ(cvxTest::readFile(file), bytes);
}

TEST(Startup, AnUnusableSettingsFileThatCannotBeMovedStaysAsItWas)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    ASSERT_FALSE(strace.isEmpty()) << "strace is needed (scripts/install-deps.sh)";
    // strace makes every listed call fail with EROFS in the child. The link calls are listed
    // beside the renames because a file can also be moved by linking it under a new name and
    // removing the old one.
    const cvxTest::ProgramRun run =
        cvxTest::execute(strace, cvxTest::stracedChild(QStringLiteral("rename,renameat,renameat2,link,linkat"),
                                                       QStringLiteral("error=EROFS"), "UnmovableSettingsFileChild"));
    // The checks are made in the child, so its exit code carries the verdict and its output is
    // printed to show which one failed.
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
}

// A move of "Alien" into the profile "Other" that a crash cut after the other profile's commit, as
// its record says: the start finishes it before the list is filled, the film gone from the open
// profile and the record with it; when the other profile can't be read or its file is gone, nothing
// is deleted, the record stays and one message names the film and says where it is.
TEST(Startup, AMoveCutShortIsFinishedBeforeTheListIsFilled)
{
    enum Other
    {
        HoldsIt,
        Unreadable,
        Gone
    };
    // A case without named is one where the move can be finished: Alien leaves the open profile,
    // so 2 of 3 rows remain. In the other two nothing may be deleted, so all 3 rows stay and named
    // is how the message begins.
    const struct
    {
        const char* what;
        Other other;
        int rows;
        const char* named;
    } cases[] = {
        {"the other profile holds the film", HoldsIt, 2, nullptr},
        {"the other profile can't be read", Unreadable, 3,
         "1 movie(s) whose move to another profile was cut short could not be finished: \"Alien\". They may be in "
         "both profiles"},
        {"the other profile's file is gone", Gone, 3,
         "1 movie(s) whose move to another profile was cut short are in this profile only: \"Alien\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the array's start is the case's index, 0 to 2. It goes into the file
        // names, so each case has databases of its own, such as 0open.data and 0other.data.
        const QString tag = QString::number(int(&c - cases));
        const QString open =
            filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil"), QStringLiteral("Casablanca")},
                         cvxTest::tempPath(tag + QStringLiteral("open.data")));
        // The stamp is the one the record gives for film 1, so the film in the open profile is
        // still the film whose move was cut short.
        sqliteShell(open,
                    QStringLiteral("UPDATE films SET DateHeureMAJ = '2026-12-01 10:00:00' WHERE TitreVF = 'Alien';"));
        const QString other = cvxTest::tempPath(tag + QStringLiteral("other.data"));
        if (c.other == Unreadable) {
            ASSERT_TRUE(cvxTest::writeFile(other, "not a database"));
        }
        if (c.other == HoldsIt) {
            (void)filmDatabase({}, other);
            // The ID 7 and the stamp are those the record gives as newFilm and newStamp: the other
            // profile really holds the copy, so removing the original loses nothing.
            sqliteShell(other,
                        QStringLiteral("INSERT INTO films (ID, TitreVF, Sortie, FilmVu, PretEnCours, DateHeureMAJ) "
                                       "VALUES (7, 'Alien', 'NON', 'NON', 'NON', '2026-12-02 11:00:00');"));
        }
        Settings settings;
        settings.file = open;
        settings.place = QStringLiteral("Externe");
        writeSettings(settings);
        const QString file = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
        QString xml = QString::fromUtf8(cvxTest::readFile(file));
        // The second profile goes in just before the closing tag, beside the one writeSettings
        // made, which stays the default that opens.
        xml.replace(QStringLiteral("</cinovaxel>"),
                    QStringLiteral("<profil><nom>Other</nom><database><type>RealSQL</type><filename>%1</filename>"
                                   "<emplacement>Externe</emplacement></database></profil></cinovaxel>")
                        .arg(other));
        ASSERT_TRUE(cvxTest::writeFile(file, xml.toUtf8()));
        const QString record = dataFolder() + QStringLiteral("/Cinovaxel_Moves.json");
        // The record names both files, the film's ID and stamp on each side, and its title, which
        // the message can quote even when the other file can't be read.
        ASSERT_TRUE(cvxTest::writeFile(
            record, QStringLiteral("{\"moves\": [{\"source\": {\"type\": \"RealSQL\", \"filename\": \"%1\"}, "
                                   "\"target\": {\"type\": \"RealSQL\", \"filename\": \"%2\"}, \"film\": 1, "
                                   "\"title\": \"Alien\", \"stamp\": \"2026-12-01 10:00:00\", \"newFilm\": 7, "
                                   "\"newStamp\": \"2026-12-02 11:00:00\"}]}")
                        .arg(open, other)
                        .toUtf8()));

        App app;
        Told told;
        DialogAnswerer answerer(
            [&told, &tag](QWidget* modal) {
                // The picture is taken before the answer closes the window. A new answering
                // function is made for each window, but all of them write to the same told.
                if (modal->objectName() == u"WMessageErreur")
                    (void)cvxTest::grabToPng(modal, QStringLiteral("startup-moves-cut-short") + tag);
                answerAndNote(told)(modal);
            },
            [&app] { return mainWindowShown(app); });
        ASSERT_TRUE(app.start());

        EXPECT_EQ(listRows(app), c.rows);
        // Counted in the file and not in the list, so a film that was only hidden from view would
        // still be found.
        EXPECT_EQ(sqliteShell(open, QStringLiteral("SELECT count(*) FROM films WHERE TitreVF = 'Alien';")).trimmed(),
                  QLatin1String(c.named ? "1" : "0"));
        // The record goes only when the move is finished. In the other cases it must stay, so that
        // a later start can try again.
        EXPECT_EQ(QFileInfo::exists(record), c.named != nullptr);
        if (c.named) {
            ASSERT_EQ(told.errors.size(), 2);
            EXPECT_EQ(told.errors[0], QStringLiteral("Moves cut short"));
            EXPECT_TRUE(told.errors[1].startsWith(QString::fromUtf8(c.named))) << told.errors[1].toStdString();
        } else {
            EXPECT_TRUE(told.errors.isEmpty()) << told.errors.join(u'|').toStdString();
        }
        QFile::remove(record);
    }
}
