#include "App.h"
#include "AppListSupport.h"
#include "AppTestSupport.h"
#include "CommunGlobals.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Catalogue.h"
#include "WPrefs3.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxAppServices.h"
#include "cvxBusyWait.h"
#include "cvxFindPart.h"
#include "cvxMenuAnswer.h"
#include "cvxOwnMariaDb.h"
#include "cvxPaintCount.h"
#include "cvxTestProcess.h"
#include "cvxWaitFor.h"
#include "cvxWindow1Parts.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace cvxWindow1Parts;

using namespace cvxAppTest;

namespace {

// Presses the profile button and chooses the profile in its menu; returns the menu's outline.
QString chooseProfile(Window1* w, const QString& profile)
{
    return cvxTest::answerMenu(profile, [w] { QTest::mouseClick(PBSelectionProfil(w), Qt::LeftButton); });
}

// The settings of two profiles, Films (the default, Alien and Brazil) and Second (Zardoz); the
// paths of their databases.
std::pair<QString, QString> twoProfiles()
{
    writeSettings(Settings{});
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    QString xml = QString::fromUtf8(cvxTest::readFile(settingsFile));
    const QString second = QStringLiteral("<profil><nom>Second</nom><database><type>RealSQL</type>"
                                          "<filename>second.data</filename><emplacement>Interne</emplacement>"
                                          "</database></profil></cinovaxel>");
    xml.replace(QStringLiteral("</cinovaxel>"), second);
    EXPECT_TRUE(cvxTest::writeFile(settingsFile, xml.toUtf8()));
    return {
        filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")}),
        filmDatabase({QStringLiteral("Zardoz")}, dataFolder() + QStringLiteral("/Cinovaxel_databases/second.data"))};
}

// Clicks the side panel's entry of that name.
void side(Window1* w, const QString& entry)
{
    for (int row = 0; row < LBLibrarie(w)->rowCount(); ++row) {
        if (LBLibrarie(w)->item(row, 0) && LBLibrarie(w)->item(row, 0)->text() == entry) {
            const QRect cell = LBLibrarie(w)->visualRect(LBLibrarie(w)->model()->index(row, 0));
            QTest::mouseClick(LBLibrarie(w)->viewport(), Qt::LeftButton, {}, cell.center());
            return;
        }
    }
    ADD_FAILURE() << "no entry " << entry.toStdString();
}

// The counts the side panel shows beside its four built-in entries.
std::string sideCounts(Window1* w)
{
    QStringList counts;
    for (int row = 1; row <= 4; ++row)
        counts << (LBLibrarie(w)->item(row, 1) ? LBLibrarie(w)->item(row, 1)->text() : QStringLiteral("-"));
    return counts.join(u'|').toStdString();
}

// Notes the error windows' title and detail, and answers them once `meanwhile` has run; hands
// any other window to `others`, or closes it, but for a wait window, which ends by itself: closing
// it would be the user's Stop.
DialogAnswerer::Answer noteErrors(QStringList& errors, std::function<void()> meanwhile,
                                  const DialogAnswerer::Answer& others)
{
    return [&errors, meanwhile, &others](QWidget* modal) {
        if (modal->objectName() != u"WMessageErreur") {
            if (others)
                others(modal);
            else if (modal->objectName() != u"WWaitUpdate")
                modal->close();
            return;
        }
        errors << MErreurs::ErreurTitre << MErreurs::ErreurDetail;
        if (meanwhile)
            meanwhile();
        modal->findChild<QPushButton*>(QStringLiteral("PBOK"))->click();
    };
}

// The application, whose error windows are noted and answered as noteErrors does.
struct ErrorsNoted
{
    explicit ErrorsNoted(std::function<void()> meanwhile = {})
        : answerer(noteErrors(errors, std::move(meanwhile), others), [] { return true; })
    {
    }
    App app;
    QStringList errors;
    DialogAnswerer::Answer others;
    DialogAnswerer answerer;
};

// The default profile a settings file names, as xmllint reads it.
std::string defaultProfileIn(const QString& settingsFile)
{
    return cvxTest::runProgram(
               QStringLiteral("xmllint"),
               {QStringLiteral("--xpath"), QStringLiteral("string(/cinovaxel/profil_defaut)"), settingsFile})
        .trimmed()
        .toStdString();
}

// The settings file as it is once the program has opened that database file, so while it tries
// the profile: what a program ended then would start on. Taken on a thread of its own, as the
// program waits in its connection.
class SettingsWhenOpened
{
public:
    SettingsWhenOpened(const QString& database, const QString& settings)
        : m_inotify(inotify_init1(IN_CLOEXEC))
    {
        const bool watched =
            m_inotify >= 0 && inotify_add_watch(m_inotify, QFile::encodeName(database).constData(), IN_OPEN) >= 0;
        EXPECT_TRUE(watched) << database.toStdString();
        if (!watched)
            return;
        m_thread = std::thread([this, settings] {
            pollfd opened{m_inotify, POLLIN, 0};
            if (::poll(&opened, 1, 120'000) == 1)
                m_settings = cvxTest::readFile(settings);
        });
    }
    ~SettingsWhenOpened()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_inotify >= 0)
            ::close(m_inotify);
    }
    SettingsWhenOpened(const SettingsWhenOpened&) = delete;
    SettingsWhenOpened& operator=(const SettingsWhenOpened&) = delete;

    // The default profile the file named then, as xmllint reads it; empty when it was never opened.
    [[nodiscard]] std::string defaultProfile()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_settings.isEmpty())
            return {};
        const QString copy = cvxTest::tempPath(QStringLiteral("settings-when-opened.xml"));
        EXPECT_TRUE(cvxTest::writeFile(copy, m_settings));
        return defaultProfileIn(copy);
    }

private:
    int m_inotify;
    std::thread m_thread;
    QByteArray m_settings;
};

// The text of the detail pane's page, as the browser shows it; empty when the browser has not
// answered yet, for the callers to ask again. The answer may come after this returns on a busy
// machine: it lands in state the callback shares, never in this frame.
QString paneText(Window1* w)
{
    struct Answer
    {
        QString text;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    const auto* web = HTMLViewerDetail(w)->findChild<QWebEngineView*>();
    if (!web)
        return {};
    // The page runs no script of its own: the test's runs in a world of its own.
    web->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                               QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
                                   answer->text = v.toString().simplified();
                                   answer->done = true;
                               });
    (void)QTest::qWaitFor([&] { return answer->done; }, 10000);
    return answer->text;
}

} // namespace

TEST(ProfileSwitch, ReopensTheMainWindowOnTheChosenProfilesDatabase)
{
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const auto [films, other] = twoProfiles();

    App app;
    DialogAnswerer answerer([](QWidget* modal) { modal->close(); }, [] { return true; });
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");

    EXPECT_EQ(chooseProfile(w, QStringLiteral("Second")).toStdString(), "[Select a profile:] *Films Second");
    EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "Second");
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("- Second"))) << w->windowTitle().toStdString();
    EXPECT_EQ(listedTitles(w, other), "Zardoz");
    EXPECT_EQ(LBLibrarie(w)->SelectedRow(), 1);
    EXPECT_TRUE(cvxTest::readFile(settingsFile).contains("<profil_defaut>Second</profil_defaut>"));

    EXPECT_EQ(chooseProfile(w, QStringLiteral("Films")).toStdString(), "[Select a profile:] Films *Second");
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    EXPECT_TRUE(answerer.seen().isEmpty()) << answerer.names().join(u',').toStdString();
}

// While a run goes, a profile switch asked of the application (the preferences' OK would ask it)
// waits for its end: the run writes through the open profile's connection.
TEST(ProfileSwitch, IsRefusedWhileARunGoes)
{
    const auto [films, other] = twoProfiles();
    App app;
    DialogAnswerer answerer([](QWidget* modal) { modal->close(); }, [] { return true; });
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);

    WWaitUpdate* wait = WWaitUpdate::instance();
    wait->Init(10, {}, 0);
    wait->ProposerArret();
    Services().OpenProfile(QStringLiteral("Second"));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("- Films"))) << w->windowTitle().toStdString();
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    wait->Release();

    Services().OpenProfile(QStringLiteral("Second"));
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("- Second"))) << w->windowTitle().toStdString();
    EXPECT_EQ(listedTitles(w, other), "Zardoz");
}

// Whatever fills the list anew takes the film it showed off the pane, even a film of the profile
// left behind; and the list's font keeps its size through a profile switch.
TEST(ProfileSwitch, ClearsTheDetailPaneAndKeepsTheListFontSize)
{
    const auto [films, other] = twoProfiles();
    // Alien seen: the films not seen are Brazil alone.
    cvxTest::sqliteShell(films, QStringLiteral("UPDATE films SET FilmVu = 'OUI' WHERE TitreVF = 'Alien';"));
    App app;
    DialogAnswerer answerer([](QWidget* modal) { modal->close(); }, [] { return true; });
    ASSERT_TRUE(app.start());
    Window1* w = app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_GT(LBListe(w)->font().pixelSize(), 0);
    const int fontSize = LBListe(w)->font().pixelSize();

    const struct
    {
        const char* name;
        std::function<void()> refill;
        QString database;
        const char* listed;
    } refills[] = {
        {"a quick search that finds nothing",
         [w] {
             EFRechercheListe(w)->setFocus();
             QTest::keyClicks(EFRechercheListe(w), QStringLiteral("Zzz"));
         },
         films, ""},
        {"a search that finds other films", [w] { side(w, QStringLiteral("Movies not seen")); }, films, "Brazil"},
        {"a switch to another profile", [w] { chooseProfile(w, QStringLiteral("Second")); }, other, "Zardoz"},
    };
    for (const auto& r : refills) {
        SCOPED_TRACE(r.name);
        side(w, QStringLiteral("All my movies"));
        ASSERT_EQ(listedTitles(w, films), "Alien,Brazil");
        LBListe(w)->selectRow(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paneText(w).contains(QStringLiteral("Alien")); }, 60000))
            << paneText(w).toStdString();
        ASSERT_EQ(Commun::currentDB->selectedID.size(), 1);

        r.refill();
        ASSERT_EQ(listedTitles(w, r.database), r.listed);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return paneText(w) == QStringLiteral("No selection Select a movie from the list"); }, 60000))
            << paneText(w).toStdString();
        EXPECT_TRUE(Commun::currentDB->selectedID.isEmpty());
    }

    const QString listSettings = dataFolder() + QStringLiteral("/Cinovaxel_ModeListe.xml");
    const QString size =
        QString::fromUtf8(
            cvxTest::runProgram(QStringLiteral("xmllint"),
                                {QStringLiteral("--xpath"),
                                 QStringLiteral("string(//reglage[nom_reglage=/mode_liste/reglage_defaut]/taille)"),
                                 listSettings}))
            .trimmed();
    EXPECT_EQ(size, QString::number(fontSize)) << cvxTest::readFile(listSettings).toStdString();
    EXPECT_EQ(LBListe(w)->font().pixelSize(), fontSize);
}

// The file is locked by another program as the program starts, and let go while the message is
// read: the window shows none of its films, nor counts them, until the profile really opens.
TEST(ProfileSwitch, AProfileLockedAtStartUpShowsNoneOfItsFilmsUntilItOpens)
{
    writeSettings(Settings{});
    const QString films =
        filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil"), QStringLiteral("Casablanca")});
    // Another program holds the file in a write of its own.
    cvxTest::Process holder;
    holder.start(QStringLiteral("sqlite3"), {films});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE; SELECT count(*) FROM films;\n");
    QByteArray said;
    ASSERT_TRUE(cvxTest::waitFor([&] { return (said += holder.readAllStandardOutput()).contains('3'); }));

    ErrorsNoted run([&] {
        holder.write("COMMIT; SELECT 'let go';\n");
        EXPECT_TRUE(cvxTest::waitFor([&] { return (said += holder.readAllStandardOutput()).contains("let go"); }));
    });
    ASSERT_TRUE(run.app.start());
    Window1* w = run.app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(run.errors.size(), 2) << run.errors.join(u'|').toStdString();
    EXPECT_EQ(run.errors[0], QStringLiteral("Database file in use"));
    EXPECT_FALSE(w->windowTitle().contains(QStringLiteral(" - "))) << w->windowTitle().toStdString();
    EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "");
    EXPECT_EQ(sideCounts(w), "|||");
    EXPECT_FALSE(StatusBar(w)->centerMessage().contains(u'3')) << StatusBar(w)->centerMessage().toStdString();
    EXPECT_EQ(listedTitles(w, films), "");
    side(w, QStringLiteral("All my movies"));
    EXPECT_EQ(listedTitles(w, films), "");
    side(w, QStringLiteral("Latest additions"));
    EXPECT_EQ(listedTitles(w, films), "");
    // One error window; the wait for the file shows its wait window besides.
    const auto told = [&run] {
        return run.answerer.names().filter(QStringLiteral("WMessageErreur"));
    };
    EXPECT_EQ(told().size(), 1) << run.answerer.names().join(u',').toStdString();

    // Chosen again from the profile button, it opens.
    chooseProfile(w, QStringLiteral("Films"));
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil,Casablanca");
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("- Films"))) << w->windowTitle().toStdString();
    EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "Films");
    EXPECT_EQ(sideCounts(w), "3|3|0|0");
    EXPECT_EQ(told().size(), 1) << run.answerer.names().join(u',').toStdString();
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished());
}

// A switch to a server profile whose server is stopped: its wait window shows and paints while the
// switch waits, and its Stop, pressed a second in, ends the wait then; else the server is told
// silent at its timeout. Either way one box tells it, and the window, its counts and the settings
// file stay on the profile open before, even after the server answers.
TEST(ProfileSwitch, AProfileWhoseServerDoesNotAnswerLeavesTheWindowOnTheProfileBefore)
{
    cvxTest::OwnMariaDb server;
    const QString base = QStringLiteral("films_silent");
    const QString failed = server.startWith(base);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    writeSettings(Settings{});
    QString xml = QString::fromUtf8(cvxTest::readFile(settingsFile));
    xml.replace(QStringLiteral("</cinovaxel>"),
                QStringLiteral("<profil><nom>Serveur</nom><database><type>MySQL</type><host>%1</host><port>%2</port>"
                               "<base>%3</base><user>%4</user><password>%5</password><prefix>p_</prefix>"
                               "</database></profil></cinovaxel>")
                    .arg(server.value("host"))
                    .arg(server.port())
                    .arg(base, server.value("user"), server.value("password")));
    ASSERT_TRUE(cvxTest::writeFile(settingsFile, xml.toUtf8()));
    const QString films = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});

    QElapsedTimer clock;
    qint64 told = -1;
    ErrorsNoted run([&] { told = clock.elapsed(); });
    ASSERT_TRUE(run.app.start());
    Window1* w = run.app.mainWindow();
    ASSERT_TRUE(w);
    const QString title = w->windowTitle();
    ASSERT_TRUE(title.endsWith(QStringLiteral("- Films"))) << title.toStdString();
    ASSERT_EQ(LBListe(w)->model()->rowCount(), 2);
    ASSERT_EQ(sideCounts(w), "2|2|0|0");

    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Stop pressed" : "no Stop");
        // A switch of its own: the last one's command is over once the program waits for the user.
        const QString silent = server.value("host") + u':' + QString::number(server.port());
        QEventLoop idle;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &idle, [&] {
            if (!cvxBusyWait::KnownSilent(silent))
                idle.quit();
        });
        look.start(10);
        QTimer::singleShot(20000, &idle, &QEventLoop::quit);
        idle.exec();
        ASSERT_FALSE(cvxBusyWait::KnownSilent(silent));
        run.errors.clear();
        qint64 clicked = -1;
        int paints = 0;
        bool waitShown = false;
        run.others = [&](QWidget* modal) {
            auto* shown = qobject_cast<WWaitUpdate*>(modal);
            if (!shown) {
                modal->close();
                return;
            }
            waitShown = true;
            shown->installEventFilter(new cvxTest::PaintCount(paints, shown));
            shown->update();
            if (stop)
                QTimer::singleShot(1000, shown, [&, shown] {
                    clicked = clock.elapsed();
                    QTest::mouseClick(shown->PBArreter, Qt::LeftButton);
                });
        };
        ASSERT_TRUE(server.pause());
        clock.start();
        chooseProfile(w, QStringLiteral("Serveur"));
        server.resume();
        run.others = {};
        ASSERT_TRUE(waitShown) << "no wait window showed";
        EXPECT_GT(paints, 0);
        ASSERT_EQ(run.errors.size(), 2) << run.errors.join(u'|').toStdString();
        if (stop) {
            ASSERT_GE(clicked, 0) << "Stop was never pressed";
            EXPECT_LT(told - clicked, 1500) << clicked << " " << told;
            // Stopped, not timed out.
            EXPECT_EQ(run.errors[0], QStringLiteral("Process cancelled by user"));
            EXPECT_TRUE(run.errors[1].contains(QStringLiteral("was stopped before it answered")))
                << run.errors[1].toStdString();
            EXPECT_LT(run.errors[1].indexOf(QStringLiteral("did not answer")), 0) << run.errors[1].toStdString();
        } else {
            EXPECT_EQ(run.errors[0], QStringLiteral("MySQL server unreachable"));
            EXPECT_TRUE(run.errors[1].contains(QStringLiteral("did not answer within 10 seconds")))
                << run.errors[1].toStdString();
        }

        EXPECT_EQ(defaultProfileIn(settingsFile), "Films");
        EXPECT_EQ(w->windowTitle(), title);
        EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "Films");
        EXPECT_EQ(LBListe(w)->model()->rowCount(), 2);
        EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
        EXPECT_EQ(sideCounts(w), "2|2|0|0");
    }
    // The server answers again: what the window reads is still the file's.
    side(w, QStringLiteral("Movies not seen"));
    side(w, QStringLiteral("All my movies"));
    EXPECT_EQ(LBListe(w)->model()->rowCount(), 2);
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    EXPECT_EQ(Commun::currentDB->CountFilms(), 2);
    // Each switch: its wait window, then its error window.
    EXPECT_EQ(run.answerer.names().join(u',').toStdString(), "WWaitUpdate,WMessageErreur,WWaitUpdate,WMessageErreur");
}

// The open profile's database is moved, in the settings, to a file that isn't there: the settings
// applied again leave nothing of that profile in the window, nor its name.
TEST(ProfileSwitch, TheOpenProfileMovedWhereItCannotOpenLeavesTheWindowOnNone)
{
    writeSettings(Settings{});
    const QString films = filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});
    ErrorsNoted run;
    ASSERT_TRUE(run.app.start());
    Window1* w = run.app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(listedTitles(w, films), "Alien,Brazil");

    const auto set = [](const char* key, const QString& value) {
        MPref2::PreferencesSetProfilValue(QLatin1String(key), value, QStringLiteral("Films"));
    };
    set("database/filename", cvxTest::tempPath(QStringLiteral("gone/films.data")));
    set("database/emplacement", QStringLiteral("Externe"));
    cvxError error;
    ASSERT_TRUE(MPref2::PreferencesWrite(&error)) << error.message.toStdString();
    run.app.ApplyPreferences(false, {});

    ASSERT_EQ(run.errors.size(), 2) << run.errors.join(u'|').toStdString();
    EXPECT_EQ(run.errors[0], QStringLiteral("Database file not found"));
    EXPECT_FALSE(w->windowTitle().contains(QStringLiteral(" - "))) << w->windowTitle().toStdString();
    EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "");
    EXPECT_EQ(sideCounts(w), "|||");
    EXPECT_EQ(LBListe(w)->model()->rowCount(), 0);
    side(w, QStringLiteral("All my movies"));
    EXPECT_EQ(LBListe(w)->model()->rowCount(), 0);
    EXPECT_EQ(run.answerer.seen().size(), 1) << run.answerer.names().join(u',').toStdString();
}

// A profile that can't be opened is never the default in the settings file, not while it is tried
// nor while its message waits for the user: a program ended then starts again on the profile that
// opens. Another program holds its file, so the try waits for it a while.
TEST(ProfileSwitch, AProfileThatFailsIsNeverTheDefaultInTheSettingsFile)
{
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const auto defaultProfile = [&settingsFile] {
        return defaultProfileIn(settingsFile);
    };
    const auto [films, other] = twoProfiles();
    cvxTest::Process holder;
    holder.start(QStringLiteral("sqlite3"), {other});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN EXCLUSIVE; SELECT count(*) FROM films;\n");
    QByteArray said;
    ASSERT_TRUE(cvxTest::waitFor([&] { return (said += holder.readAllStandardOutput()).contains('1'); }));
    std::string whileTold;
    ErrorsNoted run([&] { whileTold = defaultProfile(); });
    ASSERT_TRUE(run.app.start());
    Window1* w = run.app.mainWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(listedTitles(w, films), "Alien,Brazil");

    const struct
    {
        const char* name;
        std::function<void()> choose;
        const char* whileTried; // null: written by the test itself before the try
        bool window;            // the window is checked to stay on the profile open before
    } ways[] = {
        {"the profile button", [w] { chooseProfile(w, QStringLiteral("Second")); }, "Films", true},
        // As the preferences' OK once did: the settings written, then applied.
        {"the settings applied",
         [&run] {
             MPref2::PreferencesSetGlobalValue(QLatin1String(MPref2::kProfilDefaut), QStringLiteral("Second"));
             cvxError error;
             ASSERT_TRUE(MPref2::PreferencesWrite(&error)) << error.message.toStdString();
             run.app.ApplyPreferences(false, {});
         },
         nullptr, true},
        // The real window: its Profiles page stores a file profile without the server settings the
        // test's file had, and the window still stays on the profile open before.
        {"the preferences' OK",
         [w, &run] {
             bool chosen = false;
             run.others = [&chosen](QWidget* modal) {
                 auto* prefs = qobject_cast<WPrefs3*>(modal);
                 if (!prefs || chosen) {
                     // The try's wait ends by itself.
                     if (modal->objectName() != u"WWaitUpdate")
                         modal->close();
                     return;
                 }
                 chosen = true;
                 const QList<QTableWidgetItem*> row =
                     prefs->LBProfils()->findItems(QStringLiteral("Second"), Qt::MatchExactly);
                 ASSERT_EQ(row.size(), 1);
                 QTest::mouseClick(prefs->LBProfils()->viewport(), Qt::LeftButton, {},
                                   prefs->LBProfils()->visualItemRect(row.first()).center());
                 QTimer::singleShot(0, prefs->PBOK(), &QPushButton::click);
             };
             cvxTest::part<QAction>(w, "FilePreferences")->trigger();
             run.others = {};
             EXPECT_TRUE(chosen) << "the menu item opened the preferences";
         },
         "Films", true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        run.errors.clear();
        whileTold.clear();
        SettingsWhenOpened whileTried(other, settingsFile);
        way.choose();
        ASSERT_EQ(run.errors.size(), 2) << run.errors.join(u'|').toStdString();
        EXPECT_EQ(run.errors[0], QStringLiteral("Database file in use"));
        if (way.whileTried) {
            EXPECT_EQ(whileTried.defaultProfile(), way.whileTried);
        }
        EXPECT_EQ(whileTold, "Films");
        EXPECT_EQ(defaultProfile(), "Films");
        if (way.window) {
            EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "Films");
            EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
        }
    }
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished());
}

// A profile that opens but whose list can't be read (its films table lacks a column the list
// shows, the sqlite3 shell dropped it): the switch fails as one that can't be opened does, told
// once, and the window stays wholly on the profile before, its films, counts and status, and the
// program's connection with it; the settings file names the profile before.
TEST(ProfileSwitch, AProfileWhoseListCannotBeReadLeavesTheWindowOnTheProfileBefore)
{
    const QString settingsFile = dataFolder() + QStringLiteral("/Cinovaxel_Preferences.xml");
    const auto [films, other] = twoProfiles();
    sqliteShell(other, QStringLiteral("ALTER TABLE films DROP COLUMN Genre;"));
    ErrorsNoted run;
    ASSERT_TRUE(run.app.start());
    Window1* w = run.app.mainWindow();
    ASSERT_TRUE(w);
    const QString title = w->windowTitle();
    ASSERT_EQ(listedTitles(w, films), "Alien,Brazil");
    ASSERT_EQ(sideCounts(w), "2|2|0|0");
    // The counts the status bar tells, whatever it says of the selection.
    const auto statusCounts = [w] {
        return StatusBar(w)->centerMessage().section(QStringLiteral(" - "), 0, 1).toStdString();
    };
    ASSERT_EQ(statusCounts(), "2 movie(s) in list - 2 movie(s) in database");

    chooseProfile(w, QStringLiteral("Second"));
    ASSERT_EQ(run.errors.size(), 2) << run.errors.join(u'|').toStdString();
    EXPECT_TRUE(run.errors[1].contains(QStringLiteral("Genre"))) << run.errors[1].toStdString();
    EXPECT_EQ(run.answerer.names().join(u',').toStdString(), "WMessageErreur");
    EXPECT_EQ(defaultProfileIn(settingsFile), "Films");
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_EQ(PBSelectionProfil(w)->text().toStdString(), "Films");
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    EXPECT_EQ(sideCounts(w), "2|2|0|0");
    EXPECT_EQ(statusCounts(), "2 movie(s) in list - 2 movie(s) in database");
    ASSERT_TRUE(Commun::currentDB);
    EXPECT_EQ(Commun::currentDB->CountFilms(), 2);
    // What the window reads next is still the profile's before.
    side(w, QStringLiteral("Movies not seen"));
    side(w, QStringLiteral("All my movies"));
    EXPECT_EQ(listedTitles(w, films), "Alien,Brazil");
    EXPECT_EQ(statusCounts(), "2 movie(s) in list - 2 movie(s) in database");
}
