#include "AppProgram.h"
#include "AppTestSupport.h"
#include "cvxTestEnvironment.h"
#include "cvxXSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace cvxAppTest;
using cvxTest::XSession;

namespace {

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

QString positionsFile()
{
    return dataFolder() + QStringLiteral("/Cinovaxel_Fenetres.xml");
}

// A value of the main window's group in the positions file, read by xmllint.
int saved(const char* key)
{
    return cvxTest::runProgram(QStringLiteral("xmllint"),
                               {QStringLiteral("--xpath"),
                                QStringLiteral("string(/cinovaxel_fenetres/principale/%1)").arg(QLatin1String(key)),
                                positionsFile()})
        .trimmed()
        .toInt();
}

QRect savedBounds()
{
    return {saved("gauche"), saved("haut"), saved("largeur"), saved("hauteur")};
}

} // namespace

// Quit and started again and again under a window manager, the main window stays where it was
// left, frame included, and neither its saved bounds nor the list/detail split drift.
TEST(WindowManager, MainWindowKeepsItsBoundsAndSplitOverTenRestarts)
{
    XSession session;
    if (const QString why = session.startServer(); !why.isEmpty())
        GTEST_SKIP() << "no X server could be started: " << why.toStdString();
    if (const QString why = session.startWindowManager(); !why.isEmpty())
        FAIL() << why.toStdString();

    writeSettings(Settings{});
    filmDatabase({QStringLiteral("Alien"), QStringLiteral("Brazil")});
    // Bounds written by hand, inside the 1280 x 1024 screen and above the window's smallest size.
    const QRect bounds(60, 50, 1150, 800);
    ASSERT_TRUE(cvxTest::writeFile(positionsFile(), QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                      "<cinovaxel_fenetres><principale>"
                                                                      "<haut>50</haut><gauche>60</gauche>"
                                                                      "<largeur>1150</largeur><hauteur>800</hauteur>"
                                                                      "<splitter_listeV>700</splitter_listeV>"
                                                                      "</principale></cinovaxel_fenetres>\n")));

    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), session.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString title = QStringLiteral(" - Films");
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(run);
        Program program(env);
        ASSERT_TRUE(program.started());
        // Quit as a user would, once the window is up with its films.
        ASSERT_TRUE(program.says("database open: ", 60000)) << program.errors().toStdString();
        QRect onScreen;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (onScreen = session.frameOf(title)) == bounds; }, 10000))
            << "framed at " << text(onScreen);
        ASSERT_EQ(program.terminate(), 0) << program.errors().toStdString();
        ASSERT_EQ(text(savedBounds()), text(bounds));
        ASSERT_EQ(saved("splitter_listeV"), 700);
    }
}
