#include "Window1.h"
#include "cvxAnchors.h"
#include "cvxAppearanceGuard.h"
#include "cvxButton.h"
#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "cvxStatusBar.h"
#include "cvxWindow1Form.h"
#include "cvxWindow1Parts.h"
#include "imSplitter.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace cvxWindow1Parts;

// Places read as places when a check fails.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}

namespace {

// The main window, shown, and gone with the test.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override { window = Window1::instance(); }
    void TearDown() override { delete window; }

    void show(QSize size = cvxWindow1Form::kDesignSize)
    {
        window->resize(size.width(), size.height() + menuBarHeight());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        ASSERT_EQ(form()->size(), size);
    }

    [[nodiscard]] int menuBarHeight() const { return window->height() - form()->height(); }
    [[nodiscard]] QWidget* form() const { return window->centralWidget(); }

    template <typename T = QWidget> [[nodiscard]] T* control(const char* name) const
    {
        auto* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Where a control stands in the window's (the form's) coordinates.
    [[nodiscard]] QRect inForm(const char* name) const
    {
        const QWidget* w = control(name);
        return w ? QRect(w->mapTo(form(), QPoint(0, 0)), w->size()) : QRect();
    }

    Window1* window = nullptr;
};

// The form's controls as the window's description gives them, written out here by hand: name,
// parent (nullptr: the window), and for those whose place only the form fixes, where they stand in
// a window of 1100 by 700 and of 1300 by 800. The film list, the splitters, the detail view and the
// quick search zone are placed by the window's layout code and have none here.
struct FormControl
{
    const char* name;
    const char* parent;
    QRect atDesignSize;
    QRect grown;
};

const FormControl kForm[] = {
    {"Rectangle1", nullptr, {0, 0, 280, 40}, {0, 0, 280, 40}},
    {"CPaypal", "Rectangle1", {166, 7, 25, 25}, {166, 7, 25, 25}},
    {"CPreferences", "Rectangle1", {81, 7, 25, 25}, {81, 7, 25, 25}},
    {"StatusBar", nullptr, {0, 675, 1100, 25}, {0, 775, 1300, 25}},
    {"Timer1", nullptr, {}, {}},
    {"SCOrientation", nullptr, {1000, 5, 80, 24}, {1200, 5, 80, 24}},
    {"LBListe", nullptr, {}, {}},
    {"imSplitterV", nullptr, {}, {}},
    {"imSplitterH", nullptr, {}, {}},
    {"HTMLViewerDetail", nullptr, {}, {}},
    {"LBLibrarie", nullptr, {0, 40, 280, 615}, {0, 40, 280, 715}},
    {"PBSelectionProfil", nullptr, {824, 5, 164, 24}, {1024, 5, 164, 24}},
    {"Canvas1", "PBSelectionProfil", {969, 17, 8, 4}, {1169, 17, 8, 4}},
    {"CZoneRecherche", nullptr, {}, {}},
    {"CSelectionRecherche", "CZoneRecherche", {}, {}},
    {"CEffacerRecherche", "CZoneRecherche", {}, {}},
    {"EFRechercheListe", "CZoneRecherche", {}, {}},
    {"CSmartSearch", nullptr, {0, 655, 280, 20}, {0, 755, 280, 20}},
    {"PBRemoveSmartSearch", "CSmartSearch", {30, 655, 30, 20}, {30, 755, 30, 20}},
    {"PBAddSmartSearch", "CSmartSearch", {0, 655, 30, 20}, {0, 755, 30, 20}},
    // The toolbar buttons are 26 high once open.
    {"cvxButtonAjouter", nullptr, {292, 5, 32, 26}, {292, 5, 32, 26}},
    {"cvxButtonImprimer", nullptr, {447, 5, 32, 26}, {447, 5, 32, 26}},
    {"cvxButtonSupprimer", nullptr, {323, 5, 32, 26}, {323, 5, 32, 26}},
    {"cvxButtonEditer", nullptr, {354, 5, 32, 26}, {354, 5, 32, 26}},
    {"cvxButtonInternet", nullptr, {385, 5, 32, 26}, {385, 5, 32, 26}},
    {"cvxButtonJaquette", nullptr, {416, 5, 32, 26}, {416, 5, 32, 26}},
    {"cvxButtonStats", nullptr, {491, 5, 32, 26}, {491, 5, 32, 26}},
    {"cvxButtonEmprunts", nullptr, {535, 5, 32, 26}, {535, 5, 32, 26}},
    {"cvxButtonImporter", nullptr, {579, 5, 32, 26}, {579, 5, 32, 26}},
    {"cvxButton1Publier", nullptr, {672, 5, 32, 26}, {672, 5, 32, 26}},
    {"cvxButtonExporter", nullptr, {610, 5, 32, 26}, {610, 5, 32, 26}},
    {"cvxButton1Mobile", nullptr, {641, 5, 32, 26}, {641, 5, 32, 26}},
};

bool isFormName(const QString& name)
{
    return std::any_of(std::begin(kForm), std::end(kForm),
                       [&](const FormControl& c) { return name == QLatin1String(c.name); });
}

// The form's control that holds a widget: the widget itself or its nearest such ancestor.
QString holder(QWidget* w)
{
    while (w && !isFormName(w->objectName()))
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

} // namespace

TEST_F(MainWindow, IsOneHiddenWindowThatCannotBeMadeSmallerThanItsForm)
{
    EXPECT_EQ(Window1::instance(), window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CinoVaxel"));
    EXPECT_EQ(SCOrientation(window)->selectedIndex(), 0) << "horizontal";
    EXPECT_TRUE(LBListe(window)->ChampsModeListe.isEmpty());
    EXPECT_TRUE(EFRechercheListe(window)->placeholderText().isEmpty()) << "no quick search field";
    EXPECT_FALSE(Timer1(window)->isActive());
    EXPECT_EQ(Timer1(window)->interval(), 1000);

    show();
    window->resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(form()->size(), cvxWindow1Form::kDesignSize);
    EXPECT_EQ(form()->maximumSize(), QSize(32000, 32000));
}

// Every control of the form, and nothing else, under its parent, enabled and visible.
TEST_F(MainWindow, ChildrenAreTheFormsControlsUnderTheirParents)
{
    show();
    QStringList found;
    for (QObject* child : window->children())
        if (!child->isWidgetType() && !qobject_cast<QLayout*>(child) && !child->objectName().isEmpty() &&
            !child->objectName().startsWith(u"qt_"))
            found << child->objectName();
    for (const QWidget* child : form()->findChildren<QWidget*>())
        if (isFormName(child->objectName()))
            found << child->objectName();
    QStringList expected;
    for (const FormControl& c : kForm)
        expected << QLatin1String(c.name);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found.join(u',').toStdString(), expected.join(u',').toStdString());
    ASSERT_EQ(expected.size(), 32);

    // Toolbar buttons whose windows are not in the program yet stay off.
    const QStringList waitingForTheirWindow = {};
    for (const FormControl& c : kForm) {
        QObject* child = window->findChild<QObject*>(QLatin1String(c.name));
        ASSERT_TRUE(child) << c.name;
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) {
            EXPECT_EQ(child->parent(), window) << c.name;
            continue;
        }
        EXPECT_EQ(widget->parentWidget(), c.parent ? control(c.parent) : form()) << c.name;
        EXPECT_TRUE(widget->isVisible()) << c.name;
        EXPECT_EQ(widget->isEnabled(), !waitingForTheirWindow.contains(QLatin1String(c.name))) << c.name;
    }
}

// The Tab key, pressed as a user does, visits the controls that take the focus in the order of
// their tab indexes, and Shift+Tab in the reverse order; the lists and the detail view let it go.
TEST_F(MainWindow, TabKeyVisitsTheControlsThatTakeTheFocusInTabIndexOrder)
{
    show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The detail view makes the widget that takes its focus once shown, in its web view.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        const QWidget* web = HTMLViewerDetail(window)->focusProxy();
        return web && web->focusProxy() != nullptr;
    }));
    QCoreApplication::processEvents();
    // Lists with rows, as a user has them.
    (void)LBListe(window)->model()->insertRows(0, 3);
    ASSERT_GT(LBLibrarie(window)->rowCount(), 1);

    // Shift+Tab comes as Backtab with Shift held, which the detail view's page also reads.
    const auto walk = [this](Qt::Key key) {
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        control("SCOrientation")->setFocus(Qt::TabFocusReason);
        QStringList visited{holder(QApplication::focusWidget())};
        // A control that keeps the focus for a few presses is a trap; the walk stops there. The
        // detail view's page hands the focus on in its own time: each press waits for the move.
        for (int presses = 0; presses < 12 && visited.size() < 9; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            (void)QTest::qWaitFor([&] { return holder(QApplication::focusWidget()) != visited.last(); }, 20000);
            QTest::qWait(50);
            const QString now = holder(QApplication::focusWidget());
            if (now != visited.last())
                visited << now;
        }
        return visited.join(u',').toStdString();
    };
    EXPECT_EQ(walk(Qt::Key_Tab), "SCOrientation,LBListe,HTMLViewerDetail,LBLibrarie,PBSelectionProfil,"
                                 "EFRechercheListe,PBRemoveSmartSearch,PBAddSmartSearch,SCOrientation");
    EXPECT_EQ(walk(Qt::Key_Backtab), "SCOrientation,PBAddSmartSearch,PBRemoveSmartSearch,EFRechercheListe,"
                                     "PBSelectionProfil,LBLibrarie,HTMLViewerDetail,LBListe,SCOrientation");
    for (const char* name : {"CPaypal", "CPreferences", "StatusBar", "imSplitterV", "imSplitterH", "Canvas1",
                             "cvxButtonAjouter", "CEffacerRecherche"})
        EXPECT_EQ(control(name)->focusPolicy(), Qt::NoFocus) << name;
}

TEST_F(MainWindow, ToolbarReadsLeftToRightInFourGroupsWithLaterButtonsOnTop)
{
    show();
    QList<cvxButton*> buttons = form()->findChildren<cvxButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList tags;
    QStringList square;
    for (const cvxButton* b : buttons) {
        tags << b->toolTip();
        if (!b->Rounded())
            square << b->objectName();
        EXPECT_EQ(b->y(), 5);
        EXPECT_EQ(b->size(), QSize(32, 26));
    }
    EXPECT_EQ(tags.join(u',').toStdString(),
              "Add,Remove,Edit,Internet,Cover,Print,Statistics,Lent,Import,Export,Mobile,Publish");
    EXPECT_EQ(square.join(u',').toStdString(), "cvxButtonSupprimer,cvxButtonEditer,cvxButtonInternet,"
                                               "cvxButtonJaquette,cvxButtonExporter,cvxButton1Mobile");

    // Where neighbours share a column, the one created later lies on top.
    const struct
    {
        int column;
        const char* onTop;
    } shared[] = {{323, "cvxButtonSupprimer"}, {354, "cvxButtonEditer"},   {385, "cvxButtonInternet"},
                  {416, "cvxButtonJaquette"},  {447, "cvxButtonJaquette"}, {610, "cvxButtonExporter"},
                  {641, "cvxButton1Mobile"},   {672, "cvxButton1Mobile"}};
    for (const auto& s : shared)
        EXPECT_EQ(form()->childAt(s.column, 15)->objectName(), QLatin1String(s.onTop)) << s.column;
    for (const int freeColumn : {285, 479, 490, 523, 534, 567, 578})
        EXPECT_EQ(form()->childAt(freeColumn, 15), nullptr) << freeColumn;

    // Add, Remove and Cover show one picture in both appearances.
    for (const cvxButton* b : buttons) {
        const bool same = b->LightModeIcon().toImage() == b->DarkModeIcon().toImage();
        const bool onePicture =
            b == control("cvxButtonAjouter") || b == control("cvxButtonSupprimer") || b == control("cvxButtonJaquette");
        EXPECT_EQ(same, onePicture) << b->objectName().toStdString();
        EXPECT_FALSE(b->LightModeIcon().isNull());
    }
}

TEST_F(MainWindow, GrowingTheWindowKeepsEachControlOnTheEdgesItIsLockedTo)
{
    show();
    for (const bool grown : {false, true}) {
        SCOPED_TRACE(grown ? "1300 by 800" : "1100 by 700");
        if (grown) {
            window->resize(1300, 800 + menuBarHeight());
            QCoreApplication::processEvents();
            ASSERT_EQ(form()->size(), QSize(1300, 800));
        }
        for (const FormControl& c : kForm) {
            const QRect expected = grown ? c.grown : c.atDesignSize;
            if (!expected.isNull()) {
                EXPECT_EQ(inForm(c.name), expected) << c.name;
            }
        }
        // The quick search zone keeps its left edge wherever the layout code puts it.
        EXPECT_EQ(inForm("CZoneRecherche").left(), 280);
    }
}

// The quick search row's parts keep their distances to the zone's edges as the layout code
// widens or narrows the zone.
TEST_F(MainWindow, QuickSearchPartsFollowTheZonesEdges)
{
    show();
    QWidget* zone = control("CZoneRecherche");
    for (const int width : {545, 745, 400}) {
        SCOPED_TRACE(width);
        cvxAnchors::setGeometry(zone, QRect(280, 52, width, 24));
        QCoreApplication::processEvents();
        const QPoint origin = inForm("CZoneRecherche").topLeft();
        EXPECT_EQ(inForm("CSelectionRecherche").translated(-origin), QRect(5, 4, 24, 16));
        EXPECT_EQ(inForm("EFRechercheListe").translated(-origin), QRect(36, 3, width - 36 - 30, 20));
        EXPECT_EQ(inForm("CEffacerRecherche").translated(-origin), QRect(width - 5 - 16, 4, 16, 16));
    }
}

// Visible controls under one parent never cover each other, at the form's size and grown, save
// the toolbar neighbours that share one column and the splitters, which lie over the parts they
// divide until the layout code places them. In a grown window the film list, the detail view and
// the quick search zone stand where the window's resize handling puts them, so only their
// distance to the other controls is checked there.
TEST_F(MainWindow, VisibleControlsDoNotOverlap)
{
    const std::set<std::pair<std::string, std::string>> sharedColumn = {
        {"cvxButtonAjouter", "cvxButtonSupprimer"}, {"cvxButtonEditer", "cvxButtonSupprimer"},
        {"cvxButtonEditer", "cvxButtonInternet"},   {"cvxButtonInternet", "cvxButtonJaquette"},
        {"cvxButtonImprimer", "cvxButtonJaquette"}, {"cvxButtonExporter", "cvxButtonImporter"},
        {"cvxButton1Mobile", "cvxButtonExporter"},  {"cvxButton1Mobile", "cvxButton1Publier"},
    };
    const auto isSplitter = [](const std::string& name) {
        return name.rfind("imSplitter", 0) == 0;
    };
    const std::set<std::string> placedOnResize = {"LBListe", "HTMLViewerDetail", "CZoneRecherche"};
    show();
    for (const QSize size : {cvxWindow1Form::kDesignSize, QSize(1300, 800)}) {
        window->resize(size.width(), size.height() + menuBarHeight());
        QCoreApplication::processEvents();
        ASSERT_EQ(form()->size(), size);
        for (QWidget* parent : {form(), control("Rectangle1"), control("PBSelectionProfil"), control("CZoneRecherche"),
                                control("CSmartSearch")}) {
            QList<QWidget*> siblings;
            for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible() && isFormName(w->objectName()))
                    siblings << w;
            for (qsizetype i = 0; i < siblings.size(); ++i) {
                for (qsizetype j = i + 1; j < siblings.size(); ++j) {
                    const std::string a = siblings[i]->objectName().toStdString();
                    const std::string b = siblings[j]->objectName().toStdString();
                    const QRect common = siblings[i]->geometry() & siblings[j]->geometry();
                    if (common.isEmpty() || isSplitter(a) || isSplitter(b))
                        continue;
                    if (size != cvxWindow1Form::kDesignSize && placedOnResize.count(a) && placedOnResize.count(b))
                        continue;
                    const bool shared = sharedColumn.count(std::minmax(a, b)) && common.width() == 1;
                    EXPECT_TRUE(shared) << size.width() << "x" << size.height() << ": " << a << " and " << b;
                }
            }
        }
    }
}

// The splitters' open handlers give them the list, the quick search zone and the detail view.
TEST_F(MainWindow, SplittersCarryTheListAndTheDetailView)
{
    show();
    imSplitterH(window)->MoveSplitter(0, 20);
    EXPECT_EQ(inForm("imSplitterH").top(), 393);
    EXPECT_EQ(inForm("LBListe"), QRect(280, 83, 820, 354));
    EXPECT_EQ(inForm("HTMLViewerDetail"), QRect(280, 443, 820, 232));

    imSplitterV(window)->MoveSplitter(-100, 0);
    EXPECT_EQ(inForm("imSplitterV").left(), 724);
    EXPECT_EQ(inForm("LBListe"), QRect(280, 83, 720, 354));
    EXPECT_EQ(inForm("CZoneRecherche"), QRect(280, 52, 445, 24));
    EXPECT_EQ(inForm("EFRechercheListe"), QRect(316, 55, 379, 20)) << "the field follows the zone's right edge";
    EXPECT_EQ(inForm("HTMLViewerDetail"), QRect(180, 443, 920, 232));
}

TEST_F(MainWindow, DarkBandIconsTurnWhiteUnderThePointer)
{
    show();
    EXPECT_EQ(CPaypal(window)->toolTip(), QStringLiteral("Make a donation"));
    EXPECT_EQ(CPreferences(window)->toolTip(), QStringLiteral("Preferences"));
    const struct
    {
        cvxCanvas* icon;
        QPixmap plain;
        QPixmap white;
    } icons[] = {{CPaypal(window), cvxPictures::TB_Donation(), cvxPictures::TB_Donation_White()},
                 {CPreferences(window), cvxPictures::TB_Settings(), cvxPictures::TB_Settings_White()}};
    for (const auto& i : icons) {
        EXPECT_EQ(i.icon->backdrop().cacheKey(), i.plain.cacheKey());
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QCoreApplication::sendEvent(i.icon, &enter);
        EXPECT_EQ(i.icon->backdrop().cacheKey(), i.white.cacheKey());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(i.icon, &leave);
        EXPECT_EQ(i.icon->backdrop().cacheKey(), i.plain.cacheKey());
    }
}

namespace {

struct Look
{
    bool dark;
    const char* file;
    QColor zone;
    QColor savedSearchBar;
};

void PrintTo(const Look& l, std::ostream* os)
{
    *os << l.file;
}

class MainWindowLook : public ::testing::TestWithParam<Look>
{
};

} // namespace

// Grabs the window in each appearance for a look at it (build/screenshots), and checks the
// colours the form fixes.
TEST_P(MainWindowLook, PaintsTheFormsColours)
{
    const Look& look = GetParam();
    cvxAppearanceGuard appearance(look.dark);
    std::unique_ptr<Window1> window(Window1::instance());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* form = window->centralWidget();
    // Laid out once the side panel has its place: its band shows down the left edge.
    (void)QTest::qWaitFor([form] { return form->grab().toImage().pixelColor(10, 300) == QColor(0x33, 0x33, 0x33); });
    const QImage image = form->grab().toImage();
    QDir().mkpath(QStringLiteral(CVX_SCREENSHOT_DIR));
    ASSERT_TRUE(window->grab().save(QStringLiteral(CVX_SCREENSHOT_DIR "/%1").arg(QLatin1String(look.file))));

    EXPECT_EQ(image.pixelColor(10, 10), QColor(0x33, 0x33, 0x33)) << "the dark band";
    EXPECT_EQ(image.pixelColor(10, 300), QColor(0x33, 0x33, 0x33)) << "the side panel";
    EXPECT_EQ(image.pixelColor(300, 53), look.zone) << "the quick search zone";
    EXPECT_EQ(image.pixelColor(100, 670), look.savedSearchBar);
    EXPECT_EQ(image.pixelColor(100, 655), look.dark ? QColor(0x55, 0x55, 0x55) : QColor(0xA5, 0xA4, 0xA5));
    EXPECT_EQ(image.pixelColor(500, 690), look.savedSearchBar) << "the status bar";
    EXPECT_EQ(image.pixelColor(300, 20), look.dark ? QColor(0x44, 0x44, 0x44) : QColor(0xFF, 0xFF, 0xFF))
        << "a toolbar button's face";
}

INSTANTIATE_TEST_SUITE_P(Main, MainWindowLook,
                         ::testing::Values(Look{false, "Window1-light.png", QColor(0xFF, 0xFF, 0xFF),
                                                QColor(0xD0, 0xD0, 0xD0)},
                                           Look{true, "Window1-dark.png", QColor(0, 0, 0), QColor(0x32, 0x32, 0x32)}),
                         [](const auto& row) { return std::string(row.param.dark ? "Dark" : "Light"); });
