/*
 * Checks by pixels what cvxFilmsDelegate paints: a real QTableView over a cvxFilmsModel is filled,
 * its viewport grabbed as an image, and the colours in single cells of that image are compared
 * with what is expected. The painting tests set the rating preference and the appearance first,
 * then fill, select and grab, since a grab holds only what was in force when it was taken. The
 * last test needs no view and checks the reading of a rating text alone.
 */
#include "cvxFilmsDelegate.h"
#include "MPrefsListe.h"
#include "cvxAppearanceGuard.h"
#include "cvxFilmsModel.h"
#include "cvxPictures.h"
#include "cvxWidgetGrab.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using RowState = cvxFilmListRow::State;

constexpr int kRowHeight = 20;
constexpr int kColumnWidth = 120;

cvxFilmListRow film(qint64 id, const char* title, const char* note, RowState state)
{
    cvxFilmListRow r;
    r.id = id;
    r.sortKey = QString::fromUtf8(title);
    r.state = state;
    // The first cell stays empty as it belongs to the dot column; title and note then fall in
    // columns 1 and 2, in the order SetUp gives their keys.
    r.cells = {QString(), QString::fromUtf8(title), QString::fromUtf8(note)};
    return r;
}

void useGraphicRating(bool on)
{
    // SetUp makes the delegate before this runs, and one test calls it again between two grabs, so
    // the tests count on the value taking effect at the next paint.
    MPrefsListe::PrefsListeInit();
    MPrefsListe::PrefsListeCreateSetting(MPrefsListe::kNomDefaut());
    MPrefsListe::PrefsListeSetDefautSettingName(MPrefsListe::kNomDefaut());
    MPrefsListe::PrefsListeSetSettingValue(MPrefsListe::Cle::kNoteGraphique, on);
}

// The film list as the main window sets it up: rows 20 high, the dot column 20 wide.
class Painting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.SetColumns({QStringLiteral("TitreVF"), QStringLiteral("Note")}, true);
        view.setModel(&model);
        // setItemDelegate takes no ownership; the view, as parent, deletes the delegate.
        view.setItemDelegate(new cvxFilmsDelegate(&view));
        view.verticalHeader()->hide();
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(kRowHeight);
        // Grid lines would be drawn at the cell edges, where the delegate's own separator is
        // checked.
        view.setShowGrid(false);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Leaves a strip right of the columns (270 wide against 260) and free space below the
        // rows, where the list's bare background can be sampled.
        view.resize(20 + 2 * kColumnWidth + 10, 10 * kRowHeight + 40);
        view.horizontalHeader()->resizeSection(0, 20);
        view.horizontalHeader()->resizeSection(1, kColumnWidth);
        view.horizontalHeader()->resizeSection(2, kColumnWidth);
    }

    void fill(const QList<cvxFilmListRow>& rows)
    {
        QList<cvxFilmListRow> copy = rows;
        model.SetRows(std::move(copy));
    }
    void select(int row)
    {
        // The Rows flag is needed: a selection made through the selection model doesn't go by the
        // view's SelectRows behaviour.
        view.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // A cell of the grabbed viewport, in device pixels of the grab.
    [[nodiscard]] QImage cell(const QImage& grab, int row, int column) const
    {
        // visualRect is in logical pixels: at a ratio of 2, the cell of row 1, column 1 at (20,
        // 20), 120 by 20, is cut at (40, 40), 240 by 40.
        const QRect rect = view.visualRect(model.index(row, column));
        const qreal ratio = grab.devicePixelRatio();
        return grab.copy(QRect(QPoint(int(rect.x() * ratio), int(rect.y() * ratio)), rect.size() * ratio));
    }
    [[nodiscard]] QImage shot(const char* name)
    {
        cvxTest::grabToPng(view.viewport(), QString::fromLatin1(name));
        return cvxTest::grab(view.viewport()).convertToFormat(QImage::Format_RGB32);
    }

    // Declared before the view, so that the view is destroyed first.
    cvxFilmsModel model;
    QTableView view;
};

// Pixels of that colour, or near it when a tolerance is given (text is antialiased).
int countColour(const QImage& image, QRgb colour, int rows, int tolerance = 0)
{
    // Looks at the top lines only, as many as rows says, so that a caller can leave out the
    // separator; the image must be at least that high. The exact match compares the low 24 bits,
    // so colour must be 0xRRGGBB with nothing above.
    int n = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += tolerance == 0 ? (image.pixel(x, y) & 0xFFFFFF) == colour
                                : cvxPixels::near(image.pixelColor(x, y), QColor(colour), tolerance);
    return n;
}

bool uniform(const QImage& image, int rows, QRgb colour)
{
    // One differing pixel among, say, 120 * 19 = 2280 is enough to fail.
    return countColour(image, colour, rows) == image.width() * rows;
}

} // namespace

TEST_F(Painting, SelectedRowsAreFilledAndEveryRowHasItsSeparator)
{
    useGraphicRating(false);
    for (const bool dark : {false, true}) {
        const cvxAppearanceGuard appearance(dark);
        fill({film(1, "A", "1", RowState::None), film(2, "B", "2", RowState::None)});
        select(0);
        const QImage grab = shot(dark ? "films-selection-dark" : "films-selection-light");
        const QRgb separator = dark ? 0x333333 : 0xEEEEEE;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) {
                const QImage image = cell(grab, row, column);
                const int last = image.height() - 1;
                EXPECT_EQ(countColour(image.copy(0, last, image.width(), 1), separator, 1), image.width())
                    << row << column << dark;
                // The right edge of a cell is past any text: fill colour or the list's background.
                const QRgb edge = image.pixel(image.width() - 2, last / 2) & 0xFFFFFF;
                // Checked both ways: row 0 must have the selection's fill and row 1 must not, so a
                // fill painted everywhere fails too.
                EXPECT_EQ(edge == 0x336EBD, row == 0) << row << column << dark;
            }
    }
}

TEST_F(Painting, TextColourTellsSelectedRowsAndFilmsOutOfTheCollection)
{
    useGraphicRating(false);
    const cvxAppearanceGuard appearance(false);
    // Rows 0 and 1 differ only in the selection, which shows that white wins over the colour of
    // films that are out. Row 2 shows that another state leaves the text black.
    fill({film(1, "MMMM", "", RowState::Out), film(2, "MMMM", "", RowState::Out),
          film(3, "MMMM", "", RowState::LentSeen)});
    select(1);
    const QImage grab = shot("films-text-colours");
    // Leaves out the separator: its 0xEEEEEE is 17 per channel from white, so with a tolerance of
    // 40 it could pass for white text.
    const int rows = kRowHeight - 1;
    EXPECT_GT(countColour(cell(grab, 0, 1), 0x0F7FFE, rows, 40), 20);
    EXPECT_EQ(countColour(cell(grab, 1, 1), 0x0F7FFE, rows, 40), 0);
    EXPECT_GT(countColour(cell(grab, 1, 1), 0xFFFFFF, rows, 40), 20);
    EXPECT_EQ(countColour(cell(grab, 2, 1), 0x0F7FFE, rows, 40), 0);
    EXPECT_GT(countColour(cell(grab, 2, 1), 0x000000, rows, 40), 20);
    // The state dot is drawn in the first column.
    EXPECT_FALSE(uniform(cell(grab, 0, 0), rows, grab.pixel(0, 0) & 0xFFFFFF));
}

TEST_F(Painting, GraphicRatingDrawsTheRatingPictureOrNothing)
{
    useGraphicRating(true);
    const cvxAppearanceGuard appearance(false);
    fill({film(1, "A", "7", RowState::None), film(2, "B", "", RowState::None), film(3, "C", "12", RowState::None),
          film(4, "D", "-1", RowState::None), film(5, "E", "7.5", RowState::None)});
    const QImage grab = shot("films-rating");
    // This corner lies beyond the last row and column, so no cell paints it.
    const QRgb background = grab.pixel(grab.width() - 1, grab.height() - 1) & 0xFFFFFF;

    // Most of the picture's opaque pixels are found where the cell should show it: at its left edge,
    // centred in the row height (half a pixel of resampling allowed for).
    const auto showsPicture = [&](int row, const QPixmap& picture) {
        const QImage image = cell(grab, row, 2);
        const QImage expected = picture.toImage().convertToFormat(QImage::Format_ARGB32);
        const int top = (kRowHeight - int(picture.deviceIndependentSize().height())) / 2;
        const qreal ratio = grab.devicePixelRatio();
        int opaque = 0;
        int found = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QColor want = expected.pixelColor(x, y);
                // Translucent pixels blend with the background and can't be compared with the
                // picture's own colour.
                if (want.alpha() != 255)
                    continue;
                ++opaque;
                const QPoint at(x, int(top * ratio) + y);
                found += image.rect().contains(at) && cvxPixels::near(image.pixelColor(at), want, 60);
            }
        // Without the first condition a picture with no opaque pixel would pass, as 0 >= 0. Pixels
        // falling outside the cell count as opaque but not found, so a clipped picture loses by
        // them.
        return opaque > 0 && found >= opaque * 9 / 10;
    };
    EXPECT_TRUE(showsPicture(0, cvxPictures::note_7()));
    // Shows that the comparison can tell two rating pictures apart; otherwise the checks around it
    // would prove little.
    EXPECT_FALSE(showsPicture(0, cvxPictures::note_0()));
    EXPECT_TRUE(showsPicture(1, cvxPictures::note_0()));
    for (int row : {2, 3, 4})
        EXPECT_TRUE(uniform(cell(grab, row, 2), kRowHeight - 1, background)) << row;

    // Off, the number is text.
    useGraphicRating(false);
    // Nothing is filled again: the same "12" that drew nothing above must now leave marks in its
    // cell.
    const QImage text = shot("films-rating-off");
    EXPECT_FALSE(uniform(cell(text, 2, 2), kRowHeight - 1, background));
}

TEST(FilmsDelegate, RatingOfACell)
{
    const struct
    {
        const char* cell;
        int rating;
    } cases[] = {{"7", 7}, {"0", 0}, {"10", 10}, {"", 0}, {"abc", 0}, {"12", -1}, {"-1", -1}, {"7.5", -1}};
    // Empty or non-numeric text rates 0, while a number that is not whole or not within 0 to 10
    // gives -1, the case where the painting test expects an empty cell.
    for (const auto& c : cases)
        EXPECT_EQ(cvxFilmsDelegate::RatingOf(QString::fromLatin1(c.cell)), c.rating) << c.cell;
}
