#include "App.h"
#include "AppProgram.h"
#include "AppTestSupport.h"
#include "MErreurs.h"
#include "WWaitUpdate.h"
#include "Window1.h"
#include "cvxChildProcess.h"
#include "cvxDialogAnswer.h"
#include "cvxSQLiteHolder.h"
#include "cvxShowWatch.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"
#include "cvxWindow1Parts.h"
#include "cvxXSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

using namespace cvxAppTest;

namespace {

// The window as the screen shows it, which stays black until it has painted; null when the screen
// gives nothing.
QImage onScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    return screen ? screen->grabWindow(window->winId()).toImage() : QImage();
}

// The colours of the picture's pixels, counted up to a few: a window that has not painted is one
// colour.
int colours(const QImage& image)
{
    QList<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < 3; y += 3)
        for (int x = 0; x < image.width() && seen.size() < 3; x += 3)
            if (!seen.contains(image.pixel(x, y)))
                seen.append(image.pixel(x, y));
    return int(seen.size());
}

// The main window over a profile of two films whose files were written in the test's folders and
// put into the data folder named by CVX_QUIT_CONFIG (its config folder) when it is set.
void startOnTwoFilms(App& app)
{
    writeSettings(Settings{});
    filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});
    const QString config = qEnvironmentVariable("CVX_QUIT_CONFIG");
    if (!config.isEmpty()) {
        const QString from = dataFolder();
        const QString to = config + QStringLiteral("/Cinovaxel_prefs");
        ASSERT_TRUE(QDir().mkpath(to + QStringLiteral("/Cinovaxel_databases")));
        for (const char* file : {"Cinovaxel_Preferences.xml", "Cinovaxel_databases/films.data"})
            ASSERT_TRUE(QFile::copy(from + u'/' + QLatin1String(file), to + u'/' + QLatin1String(file))) << file;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.mainWindow()));
}

// Notes each modal window as it comes: its kind and text, whether the main window still showed,
// whether the screen showed it painted, and whether its frame's close ended it (else Return does).
class ModalsNoted
{
public:
    explicit ModalsNoted(QWidget* mainWindow)
        : m_main(mainWindow)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }

    QStringList seen;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_current)
            return;
        m_current = modal;
        m_timer.stop();
        QImage shown;
        const bool painted = QTest::qWaitFor(
            [&] {
                shown = onScreen(modal);
                return colours(shown) > 2;
            },
            20000);
        QDir().mkpath(QStringLiteral(CVX_BUILD_DIR "/test-screenshots"));
        shown.save(QStringLiteral(CVX_BUILD_DIR "/test-screenshots/quit-message-%1.png").arg(seen.size() + 1));
        const auto* box = qobject_cast<QMessageBox*>(modal);
        const QString text = box ? box->text() : MErreurs::ErreurTitre + u'\n' + MErreurs::ErreurDetail;
        const QString main = m_main->isVisible() ? QStringLiteral("shown") : QStringLiteral("gone");
        const QPointer<QWidget> open(modal);
        modal->close();
        const bool closes = QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 5000);
        if (!closes)
            QTest::keyClick(modal, Qt::Key_Return);
        seen << QStringLiteral("%1 [%2] main window %3, %4, %5")
                    .arg(box ? QStringLiteral("message box") : modal->objectName(), text, main,
                         painted ? QStringLiteral("painted") : QStringLiteral("not painted"),
                         closes ? QStringLiteral("closes") : QStringLiteral("does not close"));
        m_timer.start(20);
    }

    QWidget* m_main;
    QTimer m_timer;
    QWidget* m_current = nullptr;
};

} // namespace

// Closed while its data folder is full, the main window goes; the writes that failed are told in
// one painted message, and once it is answered the program ends.
CVX_TEST_CHILD(QuitOnAFullDataFolderChild)
{
    App app;
    startOnTwoFilms(app);
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* w = app.mainWindow();
    // Nothing more goes into the data folder.
    QFile filler(qEnvironmentVariable("CVX_QUIT_CONFIG") + QStringLiteral("/Cinovaxel_prefs/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    ModalsNoted modals(w);
    QTimer::singleShot(0, w, &QWidget::close);
    const int code = QApplication::exec();
    modals.seen << QStringLiteral("ended with %1").arg(code);
    ASSERT_TRUE(cvxTest::writeFile(qEnvironmentVariable("CVX_QUIT_REPORT"), modals.seen.join(u'\n').toUtf8()));
}

TEST(Quit, AFullDataFolderIsToldInOneClosableMessageAndTheProgramEnds)
{
    const QString config = cvxTest::tempPath(QStringLiteral("disk/config"));
    const QString disk = config + QStringLiteral("/Cinovaxel_prefs");
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString report = cvxTest::tempPath(QStringLiteral("report.txt"));
    cvxTest::setChildVariable("CVX_QUIT_CONFIG", config);
    cvxTest::setChildVariable("CVX_QUIT_REPORT", report);
    const cvxTest::ProgramRun child = cvxTest::runChildOnSmallDisk("QuitOnAFullDataFolderChild", disk, 1024 * 1024);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString() << child.errors.toStdString();
    // One message, naming both files that could not be written and the disk's reason, then the end.
    EXPECT_EQ(QString::fromUtf8(cvxTest::readFile(report)).toStdString(),
              "message box [Error writing file\nCinovaxel_Fenetres.xml\nNo space left on device\n"
              "Unable to save preferences of the list.\nNo space left on device] main window gone, painted, closes\n"
              "ended with 0");
}

namespace {

// A child of this test, its output gathered as it comes.
struct RunningChild
{
    explicit RunningChild(const char* name, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments(name));
        EXPECT_TRUE(process.waitForStarted(10000));
    }

    // Until it has said the text and the condition holds, or has ended.
    [[nodiscard]] bool says(const QByteArray& text, const std::function<bool()>& also = {})
    {
        return QTest::qWaitFor(
            [&] {
                said += process.readAll();
                return process.state() != QProcess::Running || (said.contains(text) && (!also || also()));
            },
            120000);
    }

    // Whether it ends within ms; killed when not.
    [[nodiscard]] bool ends(int ms)
    {
        const bool ended = process.waitForFinished(ms);
        said += process.readAll();
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        return ended;
    }

    cvxTest::Process process;
    QByteArray said;
};

} // namespace

// With an error window up, a session's request to end (SIGTERM) ends the program.
CVX_TEST_CHILD(TerminatedWithAnErrorWindowUpChild)
{
    App app;
    startOnTwoFilms(app);
    if (::testing::Test::HasFatalFailure())
        return;
    QTimer::singleShot(0, [] {
        MErreurs::AfficherErreur(0, QStringLiteral("Database file not found"), QStringLiteral("films.data"));
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            watch.stop();
            std::fprintf(stderr, "error window up\n");
        }
    });
    watch.start(20);
    const int code = QApplication::exec();
    std::fprintf(stderr, "ended with %d\n", code);
}

TEST(Quit, TerminateEndsTheProgramWithAnErrorWindowUp)
{
    RunningChild child("TerminatedWithAnErrorWindowUpChild");
    ASSERT_TRUE(child.says("error window up", [&] { return catches(child.process.processId(), SIGTERM); }))
        << child.said.toStdString();
    ASSERT_EQ(child.process.state(), QProcess::Running) << child.said.toStdString();
    ::kill(pid_t(child.process.processId()), SIGTERM);
    ASSERT_TRUE(child.ends(30000)) << child.said.toStdString();
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.process.exitCode(), 0) << child.said.toStdString();
    EXPECT_TRUE(child.said.contains("ended with 0")) << child.said.toStdString();
}

namespace {

constexpr int kManyFilms = 5000;

// What a quit writes into the preferences' folder: the windows' places and the list's settings.
constexpr const char* kQuitWrites[] = {"Cinovaxel_Fenetres.xml", "Cinovaxel_ModeListe.xml"};

struct QuitCase
{
    const char* name;
    // How the user asks for it while the wait window is up.
    void (*ask)(Window1* main, WWaitUpdate* wait);
    // Asked through a window manager (openbox, on an X server of the test's own), not offscreen.
    bool onDisplay = false;
};

void ctrlQ(Window1*, WWaitUpdate* wait)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : wait, Qt::Key_Q, Qt::ControlModifier);
}

void closeBox(Window1* main, WWaitUpdate*)
{
    main->windowHandle()->close();
}

// The window manager's close of the main window (_NET_CLOSE_WINDOW), as a taskbar's or a pager's.
void windowManagerClose(Window1* main, WWaitUpdate*)
{
    QProcess::startDetached(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                       QStringLiteral("0x%1").arg(main->winId(), 0, 16)});
}

// A click on the close box of the main window's frame, found through the geometry the X server and
// the window manager tell: openbox puts it last in the title bar, on its right.
void closeBoxClick(Window1* main, WWaitUpdate*)
{
    const QString id = QStringLiteral("0x%1").arg(main->winId(), 0, 16);
    const QRect frame = cvxTest::frameOnDisplay(id);
    if (frame.isNull()) {
        ADD_FAILURE() << "no frame on the display";
        return;
    }
    const int title = cvxTest::frameExtents(id).value_or(QMargins()).top();
    const QPoint at(frame.right() - title / 2 - 2, frame.top() + title / 2);
    QProcess::startDetached(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
}

// The session's request to end, as a logout sends it.
void terminate(Window1*, WWaitUpdate*)
{
    ::kill(::getpid(), SIGTERM);
}

const QuitCase kQuits[] = {{"CtrlQ", ctrlQ},
                           {"CloseBox", closeBox},
                           {"Terminate", terminate},
                           {"WindowManagerClose", windowManagerClose, true},
                           {"CloseBoxClick", closeBoxClick, true}};

void PrintTo(const QuitCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

// Over 5,000 films whose file another program holds, the side panel's films not seen wait; once
// the wait window shows, the user asks to quit (CVX_QUIT_HOW names how). The profile is in the
// folder CVX_QUIT_CONFIG names. Says when the quit is asked, each box that shows and, at the end,
// how many did.
CVX_TEST_CHILD(QuitDuringAWaitChild)
{
    writeSettings(Settings{});
    const QString file = filmDatabase({});
    cvxTest::sqliteShell(file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < %1) INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                                              "SELECT printf('F%05d', i), 'NON', 'NON', 'NON' FROM n;")
                                   .arg(kManyFilms));
    // In the test's folder, which outlives this one.
    const QString to = qEnvironmentVariable("CVX_QUIT_CONFIG") + QStringLiteral("/Cinovaxel_prefs");
    ASSERT_TRUE(QDir().mkpath(to + QStringLiteral("/Cinovaxel_databases")));
    for (const char* name : {"Cinovaxel_Preferences.xml", "Cinovaxel_databases/films.data"})
        ASSERT_TRUE(QFile::copy(dataFolder() + u'/' + QLatin1String(name), to + u'/' + QLatin1String(name))) << name;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(qEnvironmentVariable("CVX_QUIT_CONFIG")));
    const QString held = to + QStringLiteral("/Cinovaxel_databases/films.data");
    App app;
    ASSERT_TRUE(app.start());
    Window1* main = app.mainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const QuitCase* how = nullptr;
    for (const QuitCase& c : kQuits)
        if (qEnvironmentVariable("CVX_QUIT_HOW") == QLatin1String(c.name))
            how = &c;
    ASSERT_TRUE(how);

    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(held));
    bool asked = false;
    int boxes = 0;
    const cvxTest::ShowWatch watch([&](QWidget* shown) {
        if (auto* wait = qobject_cast<WWaitUpdate*>(shown); wait && !asked) {
            asked = true;
            QTimer::singleShot(0, wait, [main, wait, how, to] {
                // What the quit writes, written again by it.
                for (const char* name : kQuitWrites)
                    (void)QFile::remove(to + u'/' + QLatin1String(name));
                std::fprintf(stderr, "quit asked\n");
                how->ask(main, wait);
            });
        } else if (shown->isWindow() && qobject_cast<QDialog*>(shown) && !qobject_cast<WWaitUpdate*>(shown)) {
            ++boxes;
            const auto* message = qobject_cast<QMessageBox*>(shown);
            std::fprintf(stderr, "box %s [%s]\n", qPrintable(cvxTest::describe(shown)),
                         message ? qPrintable(message->text()) : "");
        }
    });
    QTimer::singleShot(0, main, [main] {
        cvxSidePanel* panel = cvxWindow1Parts::LBLibrarie(main);
        for (int row = 0; row < panel->rowCount(); ++row)
            if (panel->item(row, 0) && panel->item(row, 0)->text() == u"Movies not seen")
                QTest::mouseClick(panel->viewport(), Qt::LeftButton, {},
                                  panel->visualItemRect(panel->item(row, 0)).center());
    });
    const int code = QApplication::exec();
    std::fprintf(stderr, "boxes shown: %d\nended with %d\n", boxes, code);
}

class QuitDuringAWait : public ::testing::TestWithParam<QuitCase>
{
};

// A quit asked while a read waits for the held file stops the wait and quits as it does at any
// other moment: the program ends at once, not after the file's wait and a box nobody answers, and
// the file is whole.
TEST_P(QuitDuringAWait, EndsTheWaitAndTheProgram)
{
    const QString config = cvxTest::tempPath(QStringLiteral("quit/config"));
    cvxTest::setChildVariable("CVX_QUIT_CONFIG", config);
    cvxTest::setChildVariable("CVX_QUIT_HOW", QLatin1String(GetParam().name));
    cvxTest::XSession session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (GetParam().onDisplay) {
        for (const char* tool : {"openbox", "wmctrl", "xdotool"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                FAIL() << tool << " is needed (scripts/install-deps.sh)";
        if (const QString why = session.startServer(); !why.isEmpty())
            GTEST_SKIP() << "no X server could be started: " << why.toStdString();
        if (const QString why = session.startWindowManager(); !why.isEmpty())
            FAIL() << why.toStdString();
        env.insert(QStringLiteral("DISPLAY"), session.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    RunningChild child("QuitDuringAWaitChild", env);
    ASSERT_TRUE(child.says("quit asked")) << child.said.toStdString();
    // The file's wait is 5 s, and a box after it waits for an answer that never comes.
    ASSERT_TRUE(child.ends(30000)) << child.said.toStdString();
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(child.said.contains("ended with 0")) << child.said.toStdString();
    // No box of the stopped read flashes up before the program goes, as none does at any other moment.
    EXPECT_TRUE(child.said.contains("boxes shown: 0\n")) << child.said.toStdString();
    for (const char* name : kQuitWrites)
        EXPECT_TRUE(QFile::exists(config + QStringLiteral("/Cinovaxel_prefs/") + QLatin1String(name))) << name;
    const QString file = config + QStringLiteral("/Cinovaxel_prefs/Cinovaxel_databases/films.data");
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("PRAGMA integrity_check;")).trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(cvxTest::sqliteShell(file, QStringLiteral("SELECT count(*) FROM films;")).trimmed().toInt(), kManyFilms);
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitDuringAWait, ::testing::ValuesIn(kQuits),
                         [](const ::testing::TestParamInfo<QuitCase>& p) { return std::string(p.param.name); });
