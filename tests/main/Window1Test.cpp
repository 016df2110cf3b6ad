#include "Window1.h"
#include "../controls/cvxAppearanceGuard.h"
#include "cvxButton.h"
#include "cvxCanvas.h"
#include "cvxPictures.h"
#include "cvxStatusBar.h"
#include "cvxWindow1Form.h"
#include "imSplitter.h"

#include <QDir>
#include <QLayout>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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

bool isFormName(const QString& name)
{
    return cvxWindow1Form::find(name) != nullptr;
}

} // namespace

TEST_F(MainWindow, IsOneHiddenWindowThatCannotBeMadeSmallerThanItsForm)
{
    EXPECT_EQ(Window1::instance(), window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CinoVaxel"));
    EXPECT_EQ(window->sensVue, QStringLiteral("Horizontal"));
    EXPECT_TRUE(window->ChampsModeListe.isEmpty());
    EXPECT_TRUE(window->ZoneRechercheListe.isEmpty());
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 1000);

    show();
    window->resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(form()->size(), cvxWindow1Form::kDesignSize);
    EXPECT_EQ(form()->maximumSize(), QSize(32000, 32000));
}

// Every control of the form, and nothing else, with its class, its parent and its place.
TEST_F(MainWindow, ChildrenAreTheFormsControlsWithTheirClassParentAndPlace)
{
    show();
    QList<QObject*> children;
    for (QObject* child : window->children())
        if (!child->isWidgetType() && !qobject_cast<QLayout*>(child))
            children << child;
    for (QWidget* child : form()->findChildren<QWidget*>())
        children << child;
    QStringList found;
    for (QObject* child : children) {
        const QString name = child->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        found << name;
        const cvxWindow1Form::Control* row = cvxWindow1Form::find(name);
        ASSERT_TRUE(row) << "not in the form: " << name.toStdString();
        EXPECT_STREQ(child->metaObject()->className(), row->kind) << row->name;

        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget) {
            EXPECT_EQ(child->parent(), window) << row->name;
            EXPECT_TRUE(row->geometry.isNull()) << row->name;
            continue;
        }
        const QWidget* expectedParent = row->parent ? control(row->parent) : form();
        EXPECT_EQ(widget->parentWidget(), expectedParent) << row->name;
        QRect expected = row->geometry;
        if (qobject_cast<cvxButton*>(widget))
            expected.setHeight(expected.height() + 5); // flat buttons grow as they open
        EXPECT_EQ(inForm(row->name), expected) << row->name;
        EXPECT_TRUE(widget->isVisible()) << row->name;
        EXPECT_TRUE(widget->isEnabled()) << row->name;
    }
    std::sort(found.begin(), found.end());
    QStringList expected;
    for (const auto& row : cvxWindow1Form::controls())
        expected << QLatin1String(row.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found.join(u',').toStdString(), expected.join(u',').toStdString());
    EXPECT_EQ(expected.size(), 34);
}

TEST_F(MainWindow, TabKeyVisitsTheControlsThatTakeTheFocusInTabIndexOrder)
{
    show();
    // The detail view makes the widget that takes its focus once shown.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->HTMLViewerDetail->focusProxy() != nullptr; }));
    QCoreApplication::processEvents();
    QWidget* start = control("SCOrientation");
    QStringList visited{QStringLiteral("SCOrientation")};
    for (QWidget* w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled())
            continue;
        QWidget* named = w;
        while (named && !isFormName(named->objectName()))
            named = named->parentWidget();
        if (named && visited.last() != named->objectName())
            visited << named->objectName();
    }
    EXPECT_EQ(visited.join(u',').toStdString(), "SCOrientation,LBListe,HTMLViewerDetail,LBLibrarie,PBSelectionProfil,"
                                                "EFRechercheListe,PBRemoveSmartSearch,PBAddSmartSearch");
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
    window->resize(1300, 800 + menuBarHeight());
    QCoreApplication::processEvents();
    ASSERT_EQ(form()->size(), QSize(1300, 800));
    const struct
    {
        const char* name;
        QRect expected;
    } cases[] = {
        {"Rectangle1", {0, 0, 280, 40}},           {"CPaypal", {166, 7, 25, 25}},
        {"StatusBar", {0, 775, 1300, 25}},         {"SCOrientation", {1200, 5, 80, 24}},
        {"PBSelectionProfil", {1024, 5, 164, 24}}, {"Canvas1", {1169, 17, 8, 4}},
        {"LBLibrarie", {0, 40, 280, 715}},         {"CSmartSearch", {0, 755, 280, 20}},
        {"PBAddSmartSearch", {0, 755, 30, 20}},    {"PBRemoveSmartSearch", {30, 755, 30, 20}},
        {"CZoneRecherche", {280, 52, 545, 24}},    {"EFRechercheListe", {316, 55, 479, 20}},
        {"cvxButtonAjouter", {292, 5, 32, 26}},    {"cvxButton1Publier", {672, 5, 32, 26}},
        {"LBListe", {280, 83, 1020, 434}},         {"HTMLViewerDetail", {280, 423, 1020, 352}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inForm(c.name), c.expected) << c.name;
}

// The splitters' open handlers give them the list, the quick search zone and the detail view.
TEST_F(MainWindow, SplittersCarryTheListAndTheDetailView)
{
    show();
    window->imSplitterH->MoveSplitter(0, 20);
    EXPECT_EQ(inForm("imSplitterH").top(), 393);
    EXPECT_EQ(inForm("LBListe"), QRect(280, 83, 820, 354));
    EXPECT_EQ(inForm("HTMLViewerDetail"), QRect(280, 443, 820, 232));

    window->imSplitterV->MoveSplitter(-100, 0);
    EXPECT_EQ(inForm("imSplitterV").left(), 724);
    EXPECT_EQ(inForm("LBListe"), QRect(280, 83, 720, 354));
    EXPECT_EQ(inForm("CZoneRecherche"), QRect(280, 52, 445, 24));
    EXPECT_EQ(inForm("EFRechercheListe"), QRect(316, 55, 379, 20)) << "the field follows the zone's right edge";
    EXPECT_EQ(inForm("HTMLViewerDetail"), QRect(180, 443, 920, 232));
}

TEST_F(MainWindow, DarkBandIconsTurnWhiteUnderThePointer)
{
    show();
    EXPECT_EQ(window->CPaypal->toolTip(), QStringLiteral("Make a donation"));
    EXPECT_EQ(window->CPreferences->toolTip(), QStringLiteral("Preferences"));
    const struct
    {
        cvxCanvas* icon;
        QPixmap plain;
        QPixmap white;
    } icons[] = {{window->CPaypal, cvxPictures::TB_Donation(), cvxPictures::TB_Donation_White()},
                 {window->CPreferences, cvxPictures::TB_Settings(), cvxPictures::TB_Settings_White()}};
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
    QTest::qWait(200);
    QWidget* form = window->centralWidget();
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
