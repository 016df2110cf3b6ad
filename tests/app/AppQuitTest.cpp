#include "App.h"
#include "AppProgram.h"
#include "AppTestSupport.h"
#include "MErreurs.h"
#include "Window1.h"
#include "cvxChildProcess.h"
#include "cvxTestEnvironment.h"
#include "cvxTestProcess.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>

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
    cvxTest::Process child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), cvxTest::childArguments("TerminatedWithAnErrorWindowUpChild"));
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += child.readAll();
            return child.state() != QProcess::Running ||
                   (said.contains("error window up") && catches(child.processId(), SIGTERM));
        },
        120000))
        << said.toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << said.toStdString();
    ::kill(pid_t(child.processId()), SIGTERM);
    const bool ended = child.waitForFinished(30000);
    said += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << said.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("ended with 0")) << said.toStdString();
}
