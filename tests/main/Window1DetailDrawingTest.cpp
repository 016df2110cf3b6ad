#include "cvxWindowManagerChild.h"

#include "cvxPaintCount.h"
#include "cvxWindow1Parts.h"
#include "cvxWindow1Start.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace cvxWindowManagerChild;

// The main window on a display, a film chosen: the detail view shows its page, and the window goes
// on being painted with the page in it, whatever the display's drawing allows.
CVX_TEST_CHILD(TheDetailShowsTheFilmAndIsPaintedChild)
{
    MainWindow main;
    main.show(QStringLiteral("INSERT INTO films (TitreVF, Sortie, PretEnCours) VALUES ('Vertigo', 'NON', 'NON');"));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    QWebEngineView* web = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (web = window->findChild<QWebEngineView*>()) != nullptr; }, 20000))
        << "the detail view never opened";
    cvxWindow1Parts::listAllFilms(window);
    cvxFilmList* list = cvxWindow1Parts::LBListe(window);
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window->AfficherDetail();
    // The page's text as the engine has it, asked again until it holds the film; an answer still
    // on its way at the end finds its own copy of the state.
    struct Asked
    {
        QString text;
        bool waiting = false;
    };
    const auto page = std::make_shared<Asked>();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (page->text.contains(QLatin1String("Vertigo")))
                return true;
            if (!page->waiting) {
                page->waiting = true;
                web->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                           QWebEngineScript::ApplicationWorld, [page](const QVariant& v) {
                                               page->text = v.toString();
                                               page->waiting = false;
                                           });
            }
            return false;
        },
        20000))
        << "the page holds \"" << page->text.toStdString() << "\"";
    // Painted again with the page in it, and flushed to the display.
    int paints = 0;
    window->installEventFilter(new cvxTest::PaintCount(paints, window));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            window->update();
            return paints >= 3;
        },
        20000));
}

// The X integration a user may choose for Qt, Qt Quick's drawing left to Qt: with none, Qt Quick
// would draw the page through an OpenGL the display can't give.
class DetailDrawing : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DetailDrawing, TheDetailShowsTheFilmAndIsPainted)
{
    const QByteArray integration = qgetenv("QT_XCB_GL_INTEGRATION");
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    const auto restore = qScopeGuard([&] {
        qputenv("QT_XCB_GL_INTEGRATION", integration);
        qputenv("QT_QUICK_BACKEND", backend);
    });
    qputenv("QT_XCB_GL_INTEGRATION", GetParam());
    qunsetenv("QT_QUICK_BACKEND");
    runUnderWindowManager("TheDetailShowsTheFilmAndIsPaintedChild", QStringLiteral("openbox"));
}

INSTANTIATE_TEST_SUITE_P(XIntegrations, DetailDrawing, ::testing::Values("none", "xcb_glx"),
                         [](const ::testing::TestParamInfo<const char*>& row) { return std::string(row.param); });
