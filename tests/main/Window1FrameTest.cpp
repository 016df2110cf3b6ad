/*
 * Drives the main window through its opening, layout, closing, list mode, menus and toolbar
 * buttons, comparing widget rectangles, saved values and global state with fixed expectations. The
 * fixture starts fresh preferences and resets shared globals before a test body runs, and its
 * open() builds, shows, sizes and then opens the window. Order matters: orientation and globals
 * are set before opening, while list columns and rows are given after it. Tests that go through
 * several cases delete the window and clear the pointer, so that the next open() builds a new one.
 * What was saved is read back from the positions XML or from a freshly read settings list, not
 * from the window that wrote it.
 */
#include "CommunFenetres.h"
#include "CommunGlobals.h"
#include "MPref2.h"
#include "MPrefsListe.h"
#include "Window1.h"
#include "cvxBuiltInSearches.h"
#include "cvxCanvas.h"
#include "cvxContrast.h"
#include "cvxDBRecord.h"
#include "cvxDarkGrab.h"
#include "cvxDatabaseTestSupport.h"
#include "cvxFakeAppServices.h"
#include "cvxFilmsModel.h"
#include "cvxPictureChecks.h"
#include "cvxPictures.h"
#include "cvxSegmentedControl.h"
#include "cvxStartPreferences.h"
#include "cvxStatusBar.h"
#include "cvxTestEnvironment.h"
#include "cvxTexts.h"
#include "cvxVersion.h"
#include "cvxWaitFor.h"
#include "cvxWindow1Form.h"
#include "cvxWindow1Parts.h"
#include "imSplitter.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QWebEngineView>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace cvxWindow1Parts;

namespace {

// Records the addresses the desktop is asked to open instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // The handler is called by name through the meta-object, so open must stay a slot and keep its
    // name. A cpp file that declares a Q_OBJECT class also needs the moc include at its end.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // The registration holds a plain pointer to this object, so it has to go before the object
    // does.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    // Addresses are kept in the order they arrive, so a test can take the latest one from the end.
    void open(const QUrl& url) { opened << url; }
};

// The values of an XML file by element path ("principale/gauche").
std::map<QString, QString> xmlValues(const QString& path)
{
    // A file that cannot be opened gives an empty map. Looking up a missing key with [] then
    // yields an empty string, so the comparison fails instead of crashing.
    std::map<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    QXmlStreamReader xml(&file);
    QStringList stack;
    // Malformed XML also ends the loop, because atEnd() becomes true on an error; the values read
    // up to there are kept.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            stack << xml.name().toString();
        } else if (xml.isEndElement()) {
            // The reader reports an end element only for one that was started, so the stack is
            // never empty here.
            stack.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace() && stack.size() > 1) {
            // mid(1) drops the root element from the key. With the stack at root, principale,
            // gauche and the text 12, the entry is "principale/gauche" = "12". The size check
            // skips text placed directly in the root, and a repeated path keeps its last value.
            values[stack.mid(1).join(QLatin1Char('/'))] = xml.text().toString();
        }
    }
    return values;
}

// Owns the window through a plain pointer. A test that deletes it early must also set the pointer
// to null, since open() builds a window only when it is null and TearDown deletes whatever the
// pointer still holds.
class MainWindowFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Titles, hints and status messages are compared as English text, so the language is fixed
        // before a window is built.
        cvxTexts::setInterfaceLanguage(QStringLiteral("en"));
        init();
        // These globals outlive a single test, and some tests change them. Without the reset, a
        // quit request or a display mode left by one test would alter how the next window opens.
        Commun::gForceQuitAtLaunch = false;
        Commun::gPreferencesIncorrectes = false;
        Commun::gNbDVDBase = 0;
        Commun::gModeAffichage.clear();
    }
    // Deleting null is harmless, so tests that have already deleted the window and cleared the
    // pointer need nothing more.
    void TearDown() override { delete window; }

    static void init()
    {
        // Fatal assertions return from the function they stand in, so helpers that use them have
        // to return void.
        ASSERT_TRUE(cvxTest::startPreferences().isEmpty());
        MPrefsListe::PrefsListeInit();
        ASSERT_TRUE(MPrefsListe::PrefsListeLoadAtStartup());
    }

    static void setOrientation(const QString& orientation)
    {
        // This changes the setting in memory. It has to run before open(), because the layout
        // chosen at opening depends on it.
        MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kOrientation, orientation);
    }

    // The window shown at its form's size, as the application's settings step leaves it, then opened.
    void open(QSize size = cvxWindow1Form::kDesignSize)
    {
        // A test may build the window itself beforehand, for instance to look at it before it
        // opens; that window is then reused.
        if (!window)
            window = Window1::instance();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The size asked for is that of the form, so the height the window needs on top of it is
        // added. The window is already shown here, which lets menuBarHeight() measure a real
        // layout: with a 22 point bar, a 700 point form needs a 722 point window.
        window->resize(size.width(), size.height() + menuBarHeight());
        QCoreApplication::processEvents();
        // The pane rectangles the tests expect hold for an exact form size. If the screen or the
        // platform refuses the size, this stops open() before the window is opened.
        ASSERT_EQ(form()->size(), size);
        window->Event_Open();
        QCoreApplication::processEvents();
    }

    // Measured as the difference between window and form, so it is 0 where the menu bar takes no
    // room inside the window.
    [[nodiscard]] int menuBarHeight() const { return window->height() - form()->height(); }
    [[nodiscard]] QWidget* form() const { return window->centralWidget(); }
    // Maps through any nesting of parents, so rectangles of widgets at different depths can be
    // compared with one another.
    [[nodiscard]] QRect inForm(const QWidget* w) const { return QRect(w->mapTo(form(), QPoint(0, 0)), w->size()); }

    static QString positionsFile()
    {
        // The folder is asked for at each call, because init() starts the preferences anew.
        return QDir(MPref2::PreferencesGetPreferencesFolder()).filePath(QStringLiteral("Cinovaxel_Fenetres.xml"));
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void giveListColumns(int rows = 0)
    {
        // Call this after open(), since the list is reached through the window.
        auto* model = qobject_cast<cvxFilmsModel*>(LBListe(window)->model());
        model->SetColumns({QStringLiteral("TitreVF"), QStringLiteral("Annee")}, false);
        QList<cvxFilmListRow> films;
        for (int r = 0; r < rows; ++r) {
            // Pads the number to three digits: row 7 is titled "Film 007", while its ID is 8
            // because IDs start at 1.
            const QString title = QStringLiteral("Film %1").arg(r, 3, 10, QLatin1Char('0'));
            // Three cells are given for two named columns, because column 0 comes before them. The
            // widths set below follow the same order.
            films.append({r + 1, title, {QString(), title, QString()}, cvxFilmListRow::State::None});
        }
        model->SetRows(std::move(films));
        // The header refuses sections narrower than its minimum, so the minimum is lowered before
        // column 0 is set to 20. The saved widths are later expected to read exactly "20,120,90".
        LBListe(window)->horizontalHeader()->setMinimumSectionSize(20);
        LBListe(window)->setColumnWidth(0, 20);
        LBListe(window)->setColumnWidth(1, 120);
        LBListe(window)->setColumnWidth(2, 90);
    }

    Window1* window = nullptr;
};

} // namespace

TEST_F(MainWindowFrame, OpensOnTheStoredOrientationAtTheHalfSplit)
{
    // Rectangles are x, y, width, height in form coordinates. In the vertical case the 820 points
    // from x 280 to 1100 hold a 10 point splitter, leaving 405 on either side: the list ends at
    // 685 and the detail starts at 695. In the horizontal case the list ends at 59 + 291 = 350,
    // where the splitter begins.
    const struct
    {
        const char* stored;
        int segment;
        const char* sensVue;
        QRect liste;
        QRect splitter;
        QRect detail;
    } cases[] = {
        {"Vertical", 1, "Vertical", {280, 59, 405, 616}, {685, 35, 10, 616}, {695, 35, 405, 640}},
        {"vertical", 1, "Vertical", {280, 59, 405, 616}, {685, 35, 10, 616}, {695, 35, 405, 640}},
        // The remembered top, 350, lies 13 points below the half split.
        {"Horizontal", 0, "Horizontal", {280, 59, 820, 291}, {280, 350, 820, 10}, {282, 360, 820, 315}},
        {"horizontal", 0, "Horizontal", {280, 59, 820, 291}, {280, 350, 820, 10}, {282, 360, 820, 315}},
        // Anything else shows the vertical panes with the first segment still chosen.
        {"", 0, "Vertical", {280, 59, 405, 616}, {685, 35, 10, 616}, {695, 35, 405, 640}},
        {"Diagonal", 0, "Vertical", {280, 59, 405, 616}, {685, 35, 10, 616}, {695, 35, 405, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setOrientation(QString::fromLatin1(c.stored));
        open();
        EXPECT_EQ(SCOrientation(window)->selectedIndex(), c.segment);
        // An empty or unknown orientation shows the vertical splitter while segment 0 stays
        // chosen, so the expected splitter comes from sensVue and not from the segment.
        const bool vertical = QLatin1String(c.sensVue) == QLatin1String("Vertical");
        imSplitter* shown = vertical ? imSplitterV(window) : imSplitterH(window);
        imSplitter* hidden = vertical ? imSplitterH(window) : imSplitterV(window);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_EQ(inForm(LBListe(window)), c.liste);
        EXPECT_EQ(inForm(shown), c.splitter);
        EXPECT_EQ(inForm(HTMLViewerDetail(window)), c.detail);
        EXPECT_EQ(inForm(CZoneRecherche(window)), QRect(280, 35, c.liste.width(), 24));
        // QRect::right() is the last column inside the rectangle. With a 405 wide zone the zone's
        // right() is 684 and the field's is 654, a gap of 30 that must hold in both orientations.
        EXPECT_EQ(inForm(EFRechercheListe(window)).right(), 280 + c.liste.width() - 31) << "the field follows the zone";
        delete window;
        window = nullptr;
    }
}

TEST_F(MainWindowFrame, OpeningHandsOverToTheSettingsThenSetsListModeAndQuickSearch)
{
    // A count no real database backs here; it should turn up unchanged in the status bar text
    // below.
    Commun::gNbDVDBase = 1234;
    window = Window1::instance();
    QString titleWhenHandedOver;
    int handedOver = 0;
    cvxTest::FakeAppServices app;
    // This runs in the middle of opening. The title is already complete by then, while the quick
    // search hint is still empty, which pins the order of the steps.
    app.applyPreferences = [&](bool atLaunch) {
        EXPECT_TRUE(atLaunch);
        ++handedOver;
        titleWhenHandedOver = window->windowTitle();
        EXPECT_TRUE(EFRechercheListe(window)->placeholderText().isEmpty()) << "no quick search field yet";
    };
    open();
    EXPECT_EQ(handedOver, 1);
    QString title = QStringLiteral("CinoVaxel ") + QLatin1String(cvxVersion::kShortVersion);
    // The expected title follows the version's stage code, so the test holds for development
    // builds and for others.
    if (cvxVersion::kStageCode == 2)
        title += QStringLiteral("  == DEVELOPMENT VERSION ==");
    EXPECT_EQ(titleWhenHandedOver, title);
    EXPECT_EQ(Commun::gCurID, -1);
    EXPECT_EQ(Commun::gModeAffichage, QStringLiteral("Liste"));
    EXPECT_EQ(quickSearchField(window), QStringLiteral("TitreVF"));
    EXPECT_EQ(EFRechercheListe(window)->placeholderText(), QStringLiteral("Search by Title"));
    EXPECT_EQ(StatusBar(window)->centerMessage(),
              QStringLiteral("0 movie(s) in list - 1234 movie(s) in database - 0 movie(s) selected"));
}

// The quick search's field stays white in either appearance, and its hint stays dark on it. The
// dark appearance is a whole dark palette, whose hint colour is light, as a dark desktop's is.
TEST_F(MainWindowFrame, TheQuickSearchHintShowsOnItsWhiteFieldLightAndDark)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Made before the window and destroyed after it within the same pass, so the window lives
        // entirely under one palette.
        const cvxTest::Appearance appearance(dark);
        // A fatal failure inside open() would end open() alone; this wrapper ends the test as
        // well, before it uses a window that is not ready.
        ASSERT_NO_FATAL_FAILURE(open());
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("EFRechercheListe"));
        ASSERT_NE(field, nullptr);
        // Typed text replaces the hint, so the hint must be set and the field empty for the
        // measured ink to be the hint's.
        ASSERT_EQ(field->placeholderText(), u"Search by Title");
        ASSERT_TRUE(field->text().isEmpty());
        // No text cursor on the grab: only the hint is drawn on the field.
        field->clearFocus();
        const QImage image = cvxTest::grab(field);
        (void)cvxTest::grabToPng(field,
                                 dark ? QStringLiteral("quick-search-dark") : QStringLiteral("quick-search-light"));
        EXPECT_EQ(cvxTest::groundColour(image), QColor(0xFF, 0xFF, 0xFF));
        EXPECT_GE(cvxTest::inkContrast(image, 20), 3.0) << "the hint on its field";
        delete window;
        window = nullptr;
    }
}

TEST_F(MainWindowFrame, QuittingAtLaunchLeavesTheWindowAsBuilt)
{
    Commun::gForceQuitAtLaunch = true;
    window = Window1::instance();
    int handedOver = 0;
    cvxTest::FakeAppServices app;
    app.applyPreferences = [&](bool) {
        ++handedOver;
    };
    // Event_Open is called directly because open() would first show the window, and it has to stay
    // hidden here.
    window->Event_Open();
    EXPECT_EQ(handedOver, 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CinoVaxel"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(EFRechercheListe(window)->placeholderText().isEmpty()) << "no quick search field";
}

TEST_F(MainWindowFrame, ClosingSavesWhereItStoodAndTheNextOpeningPutsItBack)
{
    setOrientation(QStringLiteral("Horizontal"));
    open();
    giveListColumns();
    // The corner of the available area is a place that needs no correction at the next opening, so
    // the saved and restored positions can be compared exactly.
    const QPoint at = available().topLeft();
    window->move(at);
    QCoreApplication::processEvents();
    imSplitterH(window)->MoveSplitter(0, 40);
    // The splitter opens at 350 and moves by 40, giving a place that differs from the one a fresh
    // opening uses.
    ASSERT_EQ(imSplitterH(window)->y(), 390);
    // Taken before closing, to have the bounds of the window as it stood on screen. The frame is
    // included, as in the saved values.
    const QRect bounds = window->frameGeometry();

    EXPECT_TRUE(window->close());
    auto saved = xmlValues(positionsFile());
    EXPECT_EQ(saved[QStringLiteral("principale/gauche")], QString::number(bounds.left()));
    EXPECT_EQ(saved[QStringLiteral("principale/haut")], QString::number(bounds.top()));
    EXPECT_EQ(saved[QStringLiteral("principale/largeur")], QString::number(bounds.width()));
    EXPECT_EQ(saved[QStringLiteral("principale/hauteur")], QString::number(bounds.height()));
    EXPECT_EQ(saved[QStringLiteral("principale/splitter_listeH")], QStringLiteral("390"));
    // The vertical splitter was never shown: it is kept where the form has it.
    EXPECT_EQ(saved[QStringLiteral("principale/splitter_listeV")], QStringLiteral("824"));
    EXPECT_EQ(saved[QStringLiteral("principale/colonnes")], QStringLiteral("20,120,90"));
    EXPECT_EQ(saved[QStringLiteral("principale/index_courant")], QStringLiteral("-1"));

    // The list's look went to the default list setting, in its file.
    const QString font = LBListe(window)->font().family();
    // The settings list is started again and then read, so the values checked next are those that
    // were stored and not those still in memory.
    MPrefsListe::PrefsListeInit();
    ASSERT_TRUE(MPrefsListe::PrefsListeRead());
    EXPECT_EQ(MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kLargeursColonnes).toString(),
              QStringLiteral("20,120,90"));
    EXPECT_EQ(MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kPolice).toString(), font);
    EXPECT_EQ(MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kTaille).toDouble(), 12.0);

    delete window;
    window = nullptr;
    // A wrong position is put in the globals first, so the checks below pass only if reopening
    // brings the saved one back.
    Commun::gPositionFenetrePrincipale_left = Commun::gPositionFenetrePrincipale_top = 999;
    open();
    EXPECT_EQ(Commun::gPositionFenetrePrincipale_left, at.x());
    EXPECT_EQ(Commun::gPositionFenetrePrincipale_top, at.y());
    EXPECT_EQ(window->frameGeometry().topLeft(), at);
    EXPECT_EQ(imSplitterH(window)->y(), 390);
    // The list starts at 59 and reaches the restored splitter: 390 - 59 = 331.
    EXPECT_EQ(inForm(LBListe(window)), QRect(280, 59, 820, 331));
    EXPECT_EQ(Commun::gColonneListe, QStringLiteral("20,120,90"));
}

TEST_F(MainWindowFrame, BoundsOffTheScreenComeBackInsideTheAvailableArea)
{
    const QRect area = available();
    // With a width of 600, a left edge 200 short of the area's right edge leaves about 400 points
    // outside. The second case starts outside on the other two sides. Both are expected at the
    // area's top left corner.
    const struct
    {
        const char* name;
        qint64 left;
        qint64 top;
    } cases[] = {
        {"past the right and bottom edges", area.right() - 200, area.bottom() - 100},
        {"left of and above the area", area.left() - 300, area.top() - 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each pass, because the opening before it has replaced these globals with
        // the corrected position.
        Commun::gPositionFenetrePrincipale_left = c.left;
        Commun::gPositionFenetrePrincipale_top = c.top;
        Commun::gPositionFenetrePrincipale_width = 600;
        Commun::gPositionFenetrePrincipale_height = 500;
        // The bounds have to be in the file before the window opens, since that is where opening
        // takes them from.
        ASSERT_TRUE(Commun::EcrirePositionFenetres(MPref2::PreferencesGetPreferencesFolder(), {}));
        open();
        EXPECT_EQ(Commun::gPositionFenetrePrincipale_left, area.left());
        EXPECT_EQ(Commun::gPositionFenetrePrincipale_top, area.top());
        EXPECT_EQ(window->frameGeometry().topLeft(), area.topLeft());
        delete window;
        window = nullptr;
    }
}

TEST_F(MainWindowFrame, ReleasingASplitterWritesItsPlace)
{
    const struct
    {
        const char* orientation;
        const char* key;
        const char* value;
    } cases[] = {{"Vertical", "principale/splitter_listeV", "685"},
                 {"Horizontal", "principale/splitter_listeH", "350"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // With the file gone, values found after the release can only have been written during
        // this pass.
        QFile::remove(positionsFile());
        setOrientation(QString::fromLatin1(c.orientation));
        open();
        giveListColumns();
        // Opening leaves exactly one of the two splitters visible, so the visibility of the
        // vertical one decides which is used.
        imSplitter* bar = imSplitterV(window)->isVisible() ? imSplitterV(window) : imSplitterH(window);
        // Press and release fall on the same point, so the splitter does not move and the place
        // written is the opening one: its x, 685, for the vertical splitter and its y, 350, for
        // the horizontal one.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 5));
        // Read while the window is still open, which shows that the release itself writes the
        // file, without waiting for the window to close.
        auto saved = xmlValues(positionsFile());
        EXPECT_EQ(saved[QString::fromLatin1(c.key)], QLatin1String(c.value));
        EXPECT_EQ(saved[QStringLiteral("principale/colonnes")], QStringLiteral("20,120,90"));
        delete window;
        window = nullptr;
    }
}

TEST_F(MainWindowFrame, DoubleClickDocksOnlyTheHorizontalSplitterAtTheBottom)
{
    // The horizontal splitter drops from 350 to 650 and the list grows with it, 59 + 591 = 650.
    // The vertical rectangles are the same as after opening.
    const struct
    {
        const char* orientation;
        QRect splitter;
        QRect liste;
    } cases[] = {
        {"Horizontal", {280, 650, 820, 10}, {280, 59, 820, 591}},
        {"Vertical", {685, 35, 10, 616}, {280, 59, 405, 616}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        setOrientation(QString::fromLatin1(c.orientation));
        open();
        imSplitter* bar = imSplitterV(window)->isVisible() ? imSplitterV(window) : imSplitterH(window);
        // Makes sure the double click goes to the splitter this case is about.
        ASSERT_EQ(bar == imSplitterV(window), QByteArray(c.orientation) == "Vertical");
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(inForm(bar), c.splitter);
        EXPECT_EQ(inForm(LBListe(window)), c.liste);
        delete window;
        window = nullptr;
    }
}

TEST_F(MainWindowFrame, SegmentSwitchStoresTheOrientationAndLaysOutAtTheHalfSplit)
{
    setOrientation(QStringLiteral("Horizontal"));
    open();
    // Enough rows for the list to scroll, without which the check for the first row would prove
    // nothing.
    giveListColumns(200);
    // Moves the splitter from 350 to 390, so that a later place of 337 can come neither from the
    // drag nor from the remembered value.
    imSplitterH(window)->MoveSplitter(0, 40);
    LBListe(window)->scrollToBottom();

    // A click at x 60 falls on the second segment, vertical; the one at x 20 further down falls on
    // the first, horizontal.
    QTest::mouseClick(SCOrientation(window), Qt::LeftButton, {}, QPoint(60, 12));
    EXPECT_TRUE(imSplitterV(window)->isVisible());
    EXPECT_EQ(inForm(imSplitterV(window)), QRect(685, 35, 10, 616));
    EXPECT_FALSE(imSplitterH(window)->isVisible());
    EXPECT_EQ(LBListe(window)->rowAt(0), 0) << "back to the first row";

    QTest::mouseClick(SCOrientation(window), Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_TRUE(imSplitterH(window)->isVisible());
    EXPECT_FALSE(imSplitterV(window)->isVisible());
    EXPECT_EQ(inForm(imSplitterH(window)), QRect(280, 337, 820, 10)) << "the half split, not the remembered place";
    // Neither the drag nor the two switches touch the remembered top, which is why it still
    // differs from the 337 on screen.
    EXPECT_EQ(Commun::gPositionFenetrePrincipale_splitterListeH, 350);

    MPrefsListe::PrefsListeInit();
    ASSERT_TRUE(MPrefsListe::PrefsListeRead());
    EXPECT_EQ(MPrefsListe::PrefsListeGetSettingValue(MPrefsListe::Cle::kOrientation).toString(),
              QStringLiteral("Horizontal"));
}

TEST_F(MainWindowFrame, ResizingKeepsThePanesFitted)
{
    // Vertical: the splitter keeps its distance to the right edge and the list follows it.
    setOrientation(QStringLiteral("Vertical"));
    open();
    // The form becomes 200 points wider. The splitter goes from 685 to 885, the list takes the
    // gain, 405 + 200 = 605, and the detail keeps its width of 405.
    window->resize(1300, 800 + menuBarHeight());
    // The panes follow the window's resize event; wait for the last of them to move.
    (void)cvxTest::waitFor([&] { return inForm(HTMLViewerDetail(window)) == QRect(895, 35, 405, 740); });
    // The result of the wait is not used; if the layout never arrives, these comparisons fail and
    // report the rectangles actually found.
    EXPECT_EQ(inForm(imSplitterV(window)), QRect(885, 35, 10, 716));
    EXPECT_EQ(inForm(LBListe(window)), QRect(280, 59, 605, 716));
    EXPECT_EQ(inForm(CZoneRecherche(window)), QRect(280, 35, 605, 24));
    EXPECT_EQ(inForm(HTMLViewerDetail(window)), QRect(895, 35, 405, 740));
    delete window;
    window = nullptr;

    // Horizontal: a splitter near the bottom goes up with the height lost.
    setOrientation(QStringLiteral("Horizontal"));
    // Removes any stored positions, so that the second window does not start from them.
    QFile::remove(positionsFile());
    open(QSize(1100, 800));
    ASSERT_EQ(imSplitterH(window)->y(), 400);
    imSplitterH(window)->MoveSplitter(0, 250);
    ASSERT_EQ(imSplitterH(window)->y(), 650);
    // The form loses 100 points of height, so the splitter goes from 650 to 550. The list then
    // ends at 59 + 491 = 550 and the detail starts below the splitter at 560.
    window->resize(1100, 700 + menuBarHeight());
    (void)cvxTest::waitFor([&] { return inForm(HTMLViewerDetail(window)) == QRect(282, 560, 820, 115); });
    EXPECT_EQ(inForm(imSplitterH(window)), QRect(280, 550, 820, 10));
    EXPECT_EQ(inForm(LBListe(window)), QRect(280, 59, 820, 491));
    EXPECT_EQ(inForm(HTMLViewerDetail(window)), QRect(282, 560, 820, 115));
}

TEST_F(MainWindowFrame, ListModeShowsTheSelectionOnTopAndTheCounters)
{
    Commun::gNbDVDBase = 77;
    setOrientation(QStringLiteral("Horizontal"));
    open();
    // Row 40 can stand first only if the rows from 40 to 59 fill the visible list; with far fewer
    // rows the scroll would stop earlier.
    giveListColumns(60);
    LBListe(window)->selectRow(40);
    // Puts the selected row out of the top place, so that the two calls below can be told apart by
    // the first visible row.
    LBListe(window)->scrollToTop();

    Commun::gModeAffichage = QStringLiteral("Edition");
    // With true the counters are up to date, but the display mode and the scroll position stay as
    // they were.
    window->SwitcherModeListe(true);
    EXPECT_EQ(Commun::gModeAffichage, QStringLiteral("Edition"));
    EXPECT_EQ(LBListe(window)->rowAt(0), 0);
    EXPECT_EQ(StatusBar(window)->centerMessage(),
              QStringLiteral("60 movie(s) in list - 77 movie(s) in database - 1 movie(s) selected"));

    // With false the mode goes back to the list, the selected row moves to the top and the list
    // takes the focus.
    window->SwitcherModeListe(false);
    EXPECT_EQ(Commun::gModeAffichage, QStringLiteral("Liste"));
    EXPECT_EQ(LBListe(window)->rowAt(0), 40);
    EXPECT_EQ(window->focusWidget(), LBListe(window));
}

TEST_F(MainWindowFrame, MenuItemsFollowTheSelectionAndTheDatabase)
{
    // Five films, the third with a trailer link and no media.
    cvxDatabase db;
    ASSERT_EQ(cvxDatabaseTest::connectFile(db, cvxDatabaseTest::newFilmDatabase()), cvxDatabase::DBOk);
    qint64 trailerID = 0;
    for (int i = 0; i < 5; ++i) {
        cvxDBRecord film;
        film.TitreVF = QStringLiteral("Film %1").arg(i);
        film.Sortie = QStringLiteral("NON");
        if (i == 2) {
            film.BAType = QStringLiteral("Fichier");
            film.BAChemin = QStringLiteral("/nowhere/trailer.mkv");
        }
        const qint64 id = db.AddRecord(film);
        ASSERT_EQ(db.errorCode(), 0);
        if (i == 2)
            trailerID = id;
    }
    // The global points at a local variable, so it must be cleared before this test returns.
    Commun::currentDB = &db;
    open();
    window->LBListeMiseAJour(cvxBuiltInSearches::TousMesFilms(true));
    ASSERT_EQ(LBListe(window)->model()->rowCount(), 5);
    QStringList titles;
    for (const QAction* menu : window->menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Movies"),
                                   QStringLiteral("Help")}));
    QMenu* films = window->findChild<QMenu*>(QStringLiteral("FilmsMenu"));
    ASSERT_TRUE(films);

    // The items are brought up to date when the menu is about to show; emitting the signal does
    // this without opening a popup.
    emit films->aboutToShow();
    EXPECT_FALSE(cvxTest::part<QAction>(window, "FilmsInternet")->isEnabled());
    EXPECT_FALSE(cvxTest::part<QAction>(window, "FilmsVoirlabandeannonce")->isEnabled());
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FilmsAjouter")->isEnabled());

    // The selection change reads the film for the detail view: it has a trailer.
    int trailerRow = -1;
    // The row is found by its ID, because the order of the list need not be the order in which the
    // films were added. If no row matches, the index stays -1 and the assertion below stops the
    // test.
    for (int row = 0; row < LBListe(window)->model()->rowCount(); ++row)
        if (LBListe(window)->RowID(row) == trailerID)
            trailerRow = row;
    ASSERT_GE(trailerRow, 0);
    LBListe(window)->selectRow(trailerRow);
    emit films->aboutToShow();
    // Internet looks up the selected films.
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FilmsInternet")->isEnabled());
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FilmsVoirlabandeannonce")->isEnabled());
    EXPECT_FALSE(cvxTest::part<QAction>(window, "FilmsVoirlefilm")->isEnabled());

    // In error the items it does not set follow the automatic enabling: on where the window serves them.
    Commun::gPreferencesIncorrectes = true;
    // Disabled by hand first, so that finding it enabled afterwards proves the update did it.
    cvxTest::part<QAction>(window, "FileQuit")->setEnabled(false);
    emit films->aboutToShow();
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FileQuit")->isEnabled());
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FilmsVoirlabandeannonce")->isEnabled());
    EXPECT_FALSE(cvxTest::part<QAction>(window, "FilmsAjouter")->isEnabled());
    // Remove follows the selection, as Internet does.
    EXPECT_TRUE(cvxTest::part<QAction>(window, "FilmsSortir")->isEnabled());
    // The window goes first, while the database it displays still exists; then the global is
    // cleared, and db itself ends with the test.
    delete window;
    window = nullptr;
    Commun::currentDB = nullptr;
}

TEST_F(MainWindowFrame, DonationButtonOpensThePageOfTheInterfaceLanguage)
{
    // The page depends on the translated text of this key, not on the language code: "xx" is an
    // invented language whose text is the English name in capitals, and it must lead to the
    // English page.
    cvxTexts::addTranslation(QStringLiteral("fr"), "Commun.kLangueInterface", QStringLiteral("Français"));
    cvxTexts::addTranslation(QStringLiteral("xx"), "Commun.kLangueInterface", QStringLiteral("ENGLISH"));
    const struct
    {
        const char* language;
        const char* page;
    } cases[] = {{"en", "https://www.cinovaxel.com/en/donate"},
                 {"fr", "https://www.cinovaxel.com/fr/don"},
                 {"xx", "https://www.cinovaxel.com/en/donate"}};
    open();
    // Has to exist before the first press, otherwise the address would go to the desktop's
    // browser.
    UrlCatcher catcher;
    for (const auto& c : cases) {
        cvxTexts::setInterfaceLanguage(QString::fromLatin1(c.language));
        // The pointer's arrival is sent by hand, because synthetic presses do not bring a hover
        // with them.
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QCoreApplication::sendEvent(CPaypal(window), &enter);
        QTest::mousePress(CPaypal(window), Qt::LeftButton, {}, QPoint(5, 5));
        // takeLast() must not be called on an empty list, so a press that opened nothing stops the
        // test here.
        ASSERT_FALSE(catcher.opened.isEmpty()) << c.language;
        // Taking the address out leaves the list empty for the next language and for the last
        // check of this test.
        EXPECT_EQ(catcher.opened.takeLast().toString().toStdString(), c.page) << c.language;
        // Equal cache keys mean the same image data, which is a stricter match than two pictures
        // that look alike.
        EXPECT_EQ(CPaypal(window)->backdrop().cacheKey(), cvxPictures::TB_Donation().cacheKey()) << c.language;
    }
    cvxTexts::setInterfaceLanguage(QStringLiteral("en"));

    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(CPreferences(window), &enter);
    QTest::mousePress(CPreferences(window), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(CPreferences(window)->backdrop().cacheKey(), cvxPictures::TB_Settings().cacheKey());
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(MainWindowFrame, StatusBarMarksPortableMode)
{
    // The pass without the marker has to come first, because the marker file is not removed once
    // it is written.
    for (const bool portable : {false, true}) {
        const QString marker = cvxTest::tempPath(QStringLiteral("program/CINOVAXEL_LOCAL.TXT"));
        if (portable) {
            ASSERT_TRUE(cvxTest::writeFile(marker, "1"));
        }
        // Runs again after the marker is in place and before the window is built, since the
        // message is checked on a window that has not been opened.
        init();
        window = Window1::instance();
        EXPECT_EQ(StatusBar(window)->rightMessage(), portable ? QStringLiteral("Local mode") : QString()) << portable;
        delete window;
        window = nullptr;
    }
}

TEST_F(MainWindowFrame, MaximizingLeavesTheSizeToTheWindowManager)
{
    open();
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The maximized size depends on the screen, so there is an upper limit here and no exact
    // value.
    EXPECT_LT(window->width(), 32000);
    EXPECT_TRUE(HTMLViewerDetail(window)->isVisible());
}

// Grabs the window in both orientations for a look (build/screenshots): the list stands where the
// arrangement puts it and the splitter's gap shows the window's background.
TEST_F(MainWindowFrame, GrabsBothOrientations)
{
    // Points in form coordinates. Vertically the list covers x 280 to 684 and the splitter 685 to
    // 694, so x 500 is in the list, 690 in the gap and 800 in the detail. Horizontally the
    // splitter covers y 350 to 359, so y 200, 355 and 500 fall in the same three areas.
    const struct
    {
        const char* orientation;
        const char* file;
        QPoint inList;
        QPoint inGap;
        QPoint inDetailNotList;
    } cases[] = {
        {"Vertical", "Window1-vertical.png", {500, 300}, {690, 300}, {800, 100}},
        {"Horizontal", "Window1-horizontal.png", {500, 200}, {500, 355}, {500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        setOrientation(QString::fromLatin1(c.orientation));
        open();
        const QColor listBase = LBListe(window)->viewport()->palette().color(QPalette::Base);
        // Laid out in this orientation once the list shows at its place.
        (void)QTest::qWaitFor([&] { return form()->grab().toImage().pixelColor(c.inList) == listBase; });
        // Saving does not create missing folders, so the folder is made first.
        QDir().mkpath(QStringLiteral(CVX_SCREENSHOT_DIR));
        ASSERT_TRUE(window->grab().save(QStringLiteral(CVX_SCREENSHOT_DIR "/%1").arg(QLatin1String(c.file))));
        // The saved picture shows the whole window, menu bar included; the pixels are read from a
        // grab of the form, where the points above apply directly.
        const QImage image = form()->grab().toImage();
        EXPECT_EQ(image.pixelColor(c.inList), listBase);
        EXPECT_EQ(image.pixelColor(c.inGap), form()->palette().color(QPalette::Window));
        EXPECT_EQ(form()->childAt(c.inDetailNotList) == LBListe(window)->viewport(), false);
        delete window;
        window = nullptr;
    }
}

#include "Window1FrameTest.moc"
