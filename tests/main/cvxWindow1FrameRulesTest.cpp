/*
 * Checks the rules of the main window that can be worked out without opening it: where the window
 * and its splitters go, which menu items are enabled, how the panes share the space and which
 * donation page a language gets. The tests pass sizes, flags or text to a function and compare
 * what it returns, mostly from tables of cases. Pane rectangles become short strings and menu
 * states become maps, so that a case stays short and a failure can be read.
 */
#include "cvxDonationPage.h"
#include "cvxMainWindowPlacement.h"
#include "cvxMenuEnabling.h"
#include "cvxPaneLayout.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Uses width and height because QRect's right() and bottom() lie one less than left + width and
// top + height.
std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

// Placement -----------------------------------------------------------------------------------------

TEST(MainWindowPlacement, HalfSplitsOfTheFormAreTruncated)
{
    // The expected values fit listeH as half the height, 800 / 2 = 400, and listeV as 280 + (width
    // - 280) / 2 - 5: a width of 1300 gives 280 + 510 - 5 = 785, and 1101 gives 685.5, cut to 685.
    const struct
    {
        QSize window;
        qint64 listeH;
        qint64 listeV;
    } cases[] = {
        {{1100, 700}, 350, 685},
        {{1101, 701}, 350, 685}, // 315.5 and 405.5 lose their halves
        {{1300, 800}, 400, 785},
    };
    for (const auto& c : cases) {
        const auto s = cvxMainWindowPlacement::DefaultSplitters(c.window, 25, 280);
        EXPECT_EQ(s.listeH, c.listeH) << c.window.width();
        EXPECT_EQ(s.listeV, c.listeV) << c.window.width();
    }
}

TEST(MainWindowPlacement, SavedBoundsArePulledIntoTheAvailableArea)
{
    using B = cvxMainWindowPlacement::Bounds;
    // The size a centred window gets: (1920 - 1116) / 2 = 402 from the left.
    const QSize outer(1116, 739);
    // A size too large is cut before the position is checked: width 2000 becomes 1280, and as 100
    // + 1280 passes the edge at 1280, left becomes 0. A window past the right or bottom edge goes
    // all the way to the area's left or top: 1300 + 700 passes 1920, so left becomes 60, not 1220.
    const struct
    {
        const char* name;
        B saved;
        QRect available;
        B expected;
        bool centred;
    } cases[] = {
        {"nothing saved: centred, 150.5 truncated", {0, 0, 0, 0}, {0, 0, 1920, 1040}, {402, 150, 1116, 739}, true},
        {"saved width 0 centres whatever the rest",
         {300, 200, 0, 500},
         {0, 0, 1920, 1040},
         {402, 150, 1116, 739},
         true},
        {"centring ignores the area's own left and top",
         {0, 0, 0, 0},
         {60, 30, 1860, 1010},
         {372, 135, 1116, 739},
         true},
        {"left of the area", {-50, 10, 800, 600}, {0, 0, 1280, 984}, {0, 10, 800, 600}, false},
        {"wider than the area, then past its right",
         {100, 10, 2000, 600},
         {0, 0, 1280, 984},
         {0, 10, 1280, 600},
         false},
        {"past the bottom keeps the height", {10, 900, 800, 600}, {0, 0, 1280, 984}, {10, 0, 800, 600}, false},
        {"above the area", {10, -5, 800, 600}, {0, 30, 1920, 1010}, {10, 30, 800, 600}, false},
        {"taller than the area", {10, 40, 800, 1200}, {0, 30, 1920, 1010}, {10, 30, 800, 1010}, false},
        // A task bar on the left: the area's right edge is 1920, not its width.
        {"fits up to the area's right edge", {1200, 10, 700, 600}, {60, 0, 1860, 1040}, {1200, 10, 700, 600}, false},
        {"past the area's right edge", {1300, 10, 700, 600}, {60, 0, 1860, 1040}, {60, 10, 700, 600}, false},
        {"task bar on top: fits down to 1040", {10, 400, 800, 640}, {0, 30, 1920, 1010}, {10, 400, 800, 640}, false},
        {"task bar on top: past 1040", {10, 401, 800, 640}, {0, 30, 1920, 1010}, {10, 30, 800, 640}, false},
    };
    for (const auto& c : cases) {
        const auto p = cvxMainWindowPlacement::Place(c.saved, c.available, outer);
        EXPECT_EQ(p.centred, c.centred) << c.name;
        EXPECT_EQ(p.bounds.left, c.expected.left) << c.name;
        EXPECT_EQ(p.bounds.top, c.expected.top) << c.name;
        EXPECT_EQ(p.bounds.width, c.expected.width) << c.name;
        EXPECT_EQ(p.bounds.height, c.expected.height) << c.name;
    }
}

// Menu items ----------------------------------------------------------------------------------------

namespace {

// "+" enabled, "-" disabled, absent: not set.
std::map<std::string, char> settings(const cvxMenuEnabling::State& s)
{
    // The map loses the order of the settings but compares the full set of items, so one too many
    // or too few fails like a wrong sign.
    std::map<std::string, char> out;
    for (const auto& setting : cvxMenuEnabling::Settings(s))
        out[setting.item] = setting.enabled ? '+' : '-';
    return out;
}

// The last character of a word is its sign and the rest its item: FileQuit+ gives FileQuit and
// '+'. Empty parts must be skipped because the lists end with a space, and back() needs a
// character.
std::map<std::string, char> parse(const char* states)
{
    std::map<std::string, char> out;
    for (const QString& word : QString::fromLatin1(states).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out[word.chopped(1).toStdString()] = word.back().toLatin1();
    return out;
}

constexpr char kUsableAlwaysOn[] = "FileQuit+ FilePreferences+ FilmsAjouter+ FilmsEmprunts+ FilmsStatistiques+ "
                                   "FichierImprimer+ FichierExporter+ FichierImporter+ FichierPublier+ "
                                   "FilmsRechercher+ FilmsRenommerEmprunteur+ AideFAQ+ AideAideenligne+ "
                                   "FichierSauvegarder+ ";
// FileQuit, FilePreferences, AideFAQ, AideAideenligne and FichierSauvegarder are absent here: with
// the database in error they must not be set at all, which differs from being disabled.
constexpr char kInErrorOff[] = "FilmsAjouter- FilmsEmprunts- FilmsStatistiques- FichierImprimer- FichierExporter- "
                               "FichierImporter- FichierPublier- FilmsRechercher- FilmsRenommerEmprunteur- ";

} // namespace

TEST(MenuEnabling, FollowsTheDatabaseTheSelectionAndTheFilmsLinks)
{
    // A state holds the database error, the number of films selected, the trailer link and the
    // media link. The two link items need exactly one film, so their flags count for nothing with
    // 0, 2 or 3. The first three items need at least one film, even in error.
    const struct
    {
        const char* name;
        cvxMenuEnabling::State state;
        QByteArray expected;
    } cases[] = {
        {"nothing selected, stale link flags",
         {false, 0, true, true},
         QByteArray("FilmsInternet- FilmsJaquette- FilmsSortir- FilmsVoirlabandeannonce- FilmsVoirlefilm- ") +
             kUsableAlwaysOn},
        {"one film with a trailer only",
         {false, 1, true, false},
         QByteArray("FilmsInternet+ FilmsJaquette+ FilmsSortir+ FilmsVoirlabandeannonce+ FilmsVoirlefilm- ") +
             kUsableAlwaysOn},
        {"one film with a media link only",
         {false, 1, false, true},
         QByteArray("FilmsInternet+ FilmsJaquette+ FilmsSortir+ FilmsVoirlabandeannonce- FilmsVoirlefilm+ ") +
             kUsableAlwaysOn},
        {"two films, both flags",
         {false, 2, true, true},
         QByteArray("FilmsInternet+ FilmsJaquette+ FilmsSortir+ FilmsVoirlabandeannonce- FilmsVoirlefilm- ") +
             kUsableAlwaysOn},
        {"database in error, nothing selected",
         {true, 0, true, true},
         QByteArray("FilmsInternet- FilmsJaquette- FilmsSortir- FilmsVoirlabandeannonce- FilmsVoirlefilm- ") +
             kInErrorOff},
        {"database in error, one film with both links",
         {true, 1, true, true},
         QByteArray("FilmsInternet+ FilmsJaquette+ FilmsSortir+ FilmsVoirlabandeannonce+ FilmsVoirlefilm+ ") +
             kInErrorOff},
        {"database in error, films selected",
         {true, 3, true, true},
         QByteArray("FilmsInternet+ FilmsJaquette+ FilmsSortir+ FilmsVoirlabandeannonce- FilmsVoirlefilm- ") +
             kInErrorOff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings(c.state), parse(c.expected.constData())) << c.name;
}

TEST(MenuEnabling, SelectionItemsComeFirst)
{
    // Reads the list itself, since settings() would lose the order.
    for (const bool inError : {false, true}) {
        const auto all = cvxMenuEnabling::Settings({inError, 1, false, false});
        ASSERT_GE(all.size(), 3u);
        EXPECT_STREQ(all[0].item, "FilmsInternet");
        EXPECT_STREQ(all[1].item, "FilmsJaquette");
        EXPECT_STREQ(all[2].item, "FilmsSortir");
    }
}

// Panes ---------------------------------------------------------------------------------------------

namespace {

// The status bar takes the last 25 points, so at height 700 the panes end at 675. The zone and
// splitter rectangles stay the same whatever size is asked for.
cvxPaneLayout::Frame formFrame(int width = 1100, int height = 700)
{
    cvxPaneLayout::Frame f;
    f.width = width;
    f.height = height;
    f.librarieWidth = 280;
    f.listeLeft = 280;
    f.zoneHeight = 24;
    f.statusBarTop = height - 25;
    f.statusBarHeight = 25;
    f.zone = QRect(280, 52, 545, 24);
    f.splitterV = QRect(824, 251, 10, 232);
    f.splitterH = QRect(335, 373, 420, 10);
    return f;
}

} // namespace

TEST(PaneLayout, ArrangementsOfTheForm)
{
    using namespace cvxPaneLayout;
    // Vertical: of the 820 points right of 280 the splitter takes 10 and each pane 405; at width
    // 1101 the odd point goes to the detail. Horizontal: the splitter's top is half the status
    // bar's, cut to a whole number, so 675 / 2 gives 337 and 776 / 2 gives 388.
    const struct
    {
        const char* name;
        Arrangement a;
        const char* zone;
        const char* liste;
        const char* splitter;
        const char* detail;
    } cases[] = {
        {"vertical", Vertical(formFrame()), "280,35 405x24", "280,59 405x616", "685,35 10x616", "695,35 405x640"},
        {"vertical, odd width", Vertical(formFrame(1101)), "280,35 405x24", "280,59 405x616", "685,35 10x616",
         "695,35 406x640"},
        // The detail view reaches 2 points past the window's right edge.
        {"horizontal", Horizontal(formFrame()), "280,35 820x24", "280,59 820x278", "280,337 820x10", "282,347 820x328"},
        {"horizontal, larger", Horizontal(formFrame(1300, 801)), "280,35 1020x24", "280,59 1020x329", "280,388 1020x10",
         "282,398 1020x378"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.a.zone), c.zone) << c.name;
        EXPECT_EQ(text(c.a.liste), c.liste) << c.name;
        EXPECT_EQ(text(c.a.splitter), c.splitter) << c.name;
        EXPECT_EQ(text(c.a.detail), c.detail) << c.name;
    }
}

TEST(PaneLayout, EachArrangementLocksItsPanesToOtherEdges)
{
    using namespace cvxPaneLayout;
    // The list is not locked to the edge on its splitter's side: right when vertical, bottom when
    // horizontal. The horizontal detail has no top lock, as the splitter lies above it.
    const Arrangement v = Vertical(formFrame());
    EXPECT_TRUE(v.vertical);
    EXPECT_EQ(v.listeLocks, LockLeft | LockTop | LockBottom);
    EXPECT_EQ(v.zoneLocks, LockLeft | LockTop);
    EXPECT_EQ(v.detailLocks, LockLeft | LockTop | LockRight | LockBottom);
    const Arrangement h = Horizontal(formFrame());
    EXPECT_FALSE(h.vertical);
    EXPECT_EQ(h.listeLocks, LockLeft | LockTop | LockRight);
    EXPECT_EQ(h.zoneLocks, LockLeft | LockTop | LockRight);
    EXPECT_EQ(h.detailLocks, LockLeft | LockRight | LockBottom);
}

TEST(PaneLayout, OnlyHorizontalInAnyCaseIsHorizontal)
{
    // The whole word is compared, so an added letter, a leading space or an empty setting counts
    // as not horizontal.
    const struct
    {
        const char* orientation;
        bool horizontal;
    } cases[] = {{"Horizontal", true}, {"horizontal", true},   {"HORIZONTAL", true},  {"Vertical", false},
                 {"", false},          {"Horizontale", false}, {" Horizontal", false}};
    for (const auto& c : cases)
        EXPECT_EQ(cvxPaneLayout::IsHorizontal(QString::fromLatin1(c.orientation)), c.horizontal) << c.orientation;
}

TEST(PaneLayout, HorizontalSplitterFollowsTheHeightOnlyNearTheBottom)
{
    // The move is height - lastHeight, made only when height - 100 is less than splitterTop + 10.
    // In the last case 700 < 705, so the splitter moves by 800 - 700 = 100.
    const struct
    {
        int height;
        int lastHeight;
        int splitterTop;
        int move;
    } cases[] = {
        {700, 750, 595, -50},                     // 600 < 605: up by the loss
        {700, 750, 590, 0},                       // 600 = 600: stays
        {700, 750, 500, 0},   {750, 750, 700, 0}, // the width alone changed
        {800, 700, 695, 100},                     // growing also moves it while it is that low
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxPaneLayout::SplitterFollowsHeight(c.height, c.lastHeight, c.splitterTop), c.move)
            << c.height << " " << c.splitterTop;
}

TEST(PaneLayout, RefitsBetweenSplitterAndWindowEdges)
{
    cvxPaneLayout::Frame f = formFrame(1300, 800);
    // The detail passed in keeps its left, but its top 1 and height 5 are replaced: the list ends
    // at 59 + 300 = 359, the splitter's 10 points make 369, and 775 - 369 leaves 406.
    const QRect detail = cvxPaneLayout::DetailBelow(f, QRect(280, 59, 1020, 300), QRect(282, 1, 1020, 5));
    EXPECT_EQ(text(detail), "282,369 1020x406"); // from below the splitter to the status bar at 775

    // The splitter's left, 600, sets both widths: the list gets 600 - 280 = 320; the detail starts
    // at 610 and gets 1300 - 610 = 690. The zone takes the list's new width and keeps the frame's
    // top and height.
    const auto beside =
        cvxPaneLayout::FitBeside(f, QRect(280, 59, 405, 716), QRect(695, 35, 605, 740), QRect(600, 35, 10, 716));
    EXPECT_EQ(text(beside.liste), "280,59 320x716");
    EXPECT_EQ(text(beside.zone), "280,52 320x24");
    EXPECT_EQ(text(beside.detail), "610,35 690x740");
}

// Donation page -------------------------------------------------------------------------------------

TEST(DonationPage, EnglishInAnyCaseGetsTheEnglishPage)
{
    // Only the whole word counts as English, so English (UK) and an empty language get the French
    // page.
    const struct
    {
        const char* language;
        const char* page;
    } cases[] = {
        {"English", "https://www.cinovaxel.com/en/donate"}, {"english", "https://www.cinovaxel.com/en/donate"},
        {"ENGLISH", "https://www.cinovaxel.com/en/donate"}, {"Français", "https://www.cinovaxel.com/fr/don"},
        {"", "https://www.cinovaxel.com/fr/don"},           {"English (UK)", "https://www.cinovaxel.com/fr/don"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cvxDonationPage::ForLanguage(QString::fromUtf8(c.language)).toString().toStdString(), c.page)
            << c.language;
}
