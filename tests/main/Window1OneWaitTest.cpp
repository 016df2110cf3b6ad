#include "cvxWindowManagerChild.h"

#include "WWaitUpdate.h"
#include "cvxFilmList.h"
#include "cvxSQLiteHolder.h"
#include "cvxShowWatch.h"
#include "cvxSidePanel.h"
#include "cvxWidgetGrab.h"
#include "cvxWindow1Parts.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace cvxWindowManagerChild;

namespace {

constexpr int kFilms = 300;
// The period a user who clicked once and waits would see the windows come back in.
constexpr int kWatchedMilliseconds = 25000;

struct ClickCase
{
    const char* name;
    // Where the user clicks, on the screen.
    QPoint (*where)(Window1* window);
    // The windows that may show meanwhile: the wait of the user's own command and its box.
    int windows;
};

QPoint quickSearch(Window1* window)
{
    QLineEdit* field = cvxWindow1Parts::EFRechercheListe(window);
    return field->mapToGlobal(field->rect().center());
}

QPoint film(Window1* window)
{
    cvxFilmList* list = cvxWindow1Parts::LBListe(window);
    return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(3, 0)).center());
}

QPoint sidePanel(Window1* window)
{
    cvxSidePanel* panel = cvxWindow1Parts::LBLibrarie(window);
    for (int row = 0; row < panel->rowCount(); ++row)
        if (panel->item(row, 0) && panel->item(row, 0)->text() == u"Movies not seen")
            return panel->viewport()->mapToGlobal(panel->visualItemRect(panel->item(row, 0)).center());
    ADD_FAILURE() << "no row of the films not seen";
    return {};
}

QPoint sort(Window1* window)
{
    QHeaderView* header = cvxWindow1Parts::LBListe(window)->horizontalHeader();
    const int section = header->logicalIndexAt(10);
    return header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2));
}

const ClickCase kClicks[] = {
    // The quick search only reads ahead, which no one asked for: nothing waits.
    {"QuickSearch", quickSearch, 0},
    {"Film", film, 2},
    {"SidePanel", sidePanel, 2},
    {"Sort", sort, 2},
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

void xdotool(const QStringList& arguments)
{
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

// The main window, its file held by a sqlite3 shell, is clicked once at the case's place with the
// X server's mouse; for the period after, each window of the program that shows is counted, and
// each box answered with Return once it has the keyboard, as a user who waits does.
void clickOnceOnAHeldFile(const ClickCase& c)
{
    MainWindow main;
    main.show(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO films (TitreVF, Sortie, FilmVu, PretEnCours) "
                             "SELECT printf('F%05d', i), 'NON', 'NON', 'NON' FROM n;")
                  .arg(kFilms));
    if (::testing::Test::HasFatalFailure())
        return;
    Window1* window = main.window;
    cvxWindow1Parts::listAllFilms(window);
    // A field of the quick search's whose column nothing has read yet, the keyboard in the list.
    cvxWindow1Parts::chooseQuickSearchField(window, QStringLiteral("TitreVO"));
    cvxWindow1Parts::LBListe(window)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasTheKeyboard(window); }, 10000)) << keyboardAt();

    QStringList shown;
    const cvxTest::ShowWatch watch([&](QWidget* w) {
        if (w->isWindow() && w != window && w->windowType() != Qt::ToolTip)
            shown << QStringLiteral("%1 \"%2\"").arg(cvxTest::describe(w), w->windowTitle());
    });
    QTimer answer;
    QPointer<QWidget> answered;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (box && box != answered && !qobject_cast<WWaitUpdate*>(box) && QApplication::activeWindow() == box &&
            activeOnScreen() == box->winId()) {
            answered = box;
            (void)cvxTest::grabToPng(box, QStringLiteral("one-wait-%1").arg(QLatin1String(c.name)));
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
    });
    answer.start(100);

    cvxTest::SQLiteHolder holder;
    ASSERT_TRUE(holder.Hold(cvxTest::tempPath(QStringLiteral("films.data"))));
    const QPoint at = c.where(window);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
    // Over the whole period, unless a window more than the case allows shows first.
    (void)QTest::qWaitFor([&] { return shown.size() > c.windows; }, kWatchedMilliseconds);
    answer.stop();
    holder.Release();
    EXPECT_LE(shown.size(), c.windows) << shown.join(QStringLiteral(", ")).toStdString();
    for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->close();
}

} // namespace

// The case comes in CVX_CLICK, by its name.
CVX_TEST_CHILD(OneClickOnAHeldFileChild)
{
    for (const ClickCase& c : kClicks)
        if (qEnvironmentVariable("CVX_CLICK") == QLatin1String(c.name))
            return clickOnceOnAHeldFile(c);
    FAIL() << "no click named " << qPrintable(qEnvironmentVariable("CVX_CLICK"));
}

class OneClickOnAHeldFile : public ::testing::TestWithParam<ClickCase>
{
};

// Another program holds the profile's file (a sqlite3 shell inside BEGIN EXCLUSIVE) while the user
// clicks once into the main window under a window manager, and waits: the program shows at most
// the wait of what the user asked and its box, never a wait that comes back by itself.
TEST_P(OneClickOnAHeldFile, ShowsAtMostOneWaitAndItsBox)
{
    cvxTest::setChildVariable("CVX_CLICK", QLatin1String(GetParam().name));
    runUnderWindowManager("OneClickOnAHeldFileChild");
}

INSTANTIATE_TEST_SUITE_P(Clicks, OneClickOnAHeldFile, ::testing::ValuesIn(kClicks),
                         [](const ::testing::TestParamInfo<ClickCase>& row) { return std::string(row.param.name); });
