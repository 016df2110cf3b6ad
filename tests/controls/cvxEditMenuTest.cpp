/*
 * Checks the edit menu of the text controls in two steps: which commands a newly built menu
 * enables, and what a chosen command does to the text, selection and clipboard. The enabling test
 * runs once per table row, setting up clipboard, control, selection and disabled ancestor before
 * it builds the menu, since the expected states describe that moment. The other tests hand an
 * action straight to the control, without opening a menu. They share the application's clipboard,
 * so each test that depends on its content sets it first.
 */
#include "cvxComboBox.h"
#include "cvxMXCV.h"
#include "cvxTextArea.h"
#include "cvxTextField.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

enum class Kind
{
    Area,
    Combo
};

enum class Clip
{
    Text,
    Empty,
    PictureOnly
};

struct EnablingCase
{
    // Also becomes the suffix of the test name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    Kind kind;
    const char* text;
    int start;
    int length;
    Clip clipboard;
    // Serves as an index into the array of widgets in the test body, so it must stay within 0 to
    // 3.
    int disabledLevel; // 0 none, 1 the control, 2 its container, 3 the container's container
    // Cut, Copy, Paste, Clear, Select all
    bool cut, copy, paste, clear, selectAll;
};

// GoogleTest finds this overload by argument type and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const EnablingCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rows pin these rules: Cut and Clear need a selection and an enabled control; Copy needs only
// a selection, so it stays on when the control is disabled; Paste needs an enabled control and
// text on the clipboard, but no selection; Select all needs only some text. A disabled ancestor
// counts like a disabled control.
const EnablingCase kEnabling[] = {
    {"AreaNoSelection", Kind::Area, "abcdef", 2, 0, Clip::Text, 0, false, false, true, false, true},
    {"AreaSelection", Kind::Area, "abcdef", 2, 2, Clip::Text, 0, true, true, true, true, true},
    {"AreaEmpty", Kind::Area, "", 0, 0, Clip::Text, 0, false, false, true, false, false},
    {"AreaEmptyClipboard", Kind::Area, "abcdef", 0, 6, Clip::Empty, 0, true, true, false, true, true},
    {"AreaPictureOnClipboard", Kind::Area, "abcdef", 0, 6, Clip::PictureOnly, 0, true, true, false, true, true},
    {"AreaDisabled", Kind::Area, "abcdef", 2, 2, Clip::Text, 1, false, true, false, false, true},
    {"ComboSelection", Kind::Combo, "abcdef", 2, 2, Clip::Text, 0, true, true, true, true, true},
    {"ComboNoSelection", Kind::Combo, "abcdef", 0, 0, Clip::Empty, 0, false, false, false, false, true},
    {"ComboEmpty", Kind::Combo, "", 0, 0, Clip::Text, 0, false, false, true, false, false},
    {"ComboInDisabledGroup", Kind::Combo, "abcdef", 2, 2, Clip::Text, 2, false, true, false, false, true},
    {"ComboTwoLevelsOut", Kind::Combo, "abcdef", 0, 0, Clip::Text, 3, false, false, false, false, true},
    {"AreaInDisabledGroup", Kind::Area, "abcdef", 0, 0, Clip::Text, 2, false, false, false, false, true},
};

void setClipboard(Clip clip)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    switch (clip) {
    case Clip::Text:
        clipboard->setText(QStringLiteral("XY"));
        break;
    case Clip::Empty:
        clipboard->clear();
        break;
    // The clipboard holds something here, but no text, which separates "has text" from "is not
    // empty" as the condition for Paste.
    case Clip::PictureOnly: {
        auto* data = new QMimeData;
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        data->setImageData(picture);
        // The clipboard takes ownership of the data, so it is not deleted here.
        clipboard->setMimeData(data);
        break;
    }
    }
}

// Separators are skipped, so the result lines up with the five expected flags in menu order.
std::vector<bool> enabledStates(const QMenu& menu)
{
    std::vector<bool> states;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator())
            states.push_back(a->isEnabled());
    return states;
}

void selectInArea(cvxTextArea& area, int start, int length)
{
    QTextCursor cursor = area.textCursor();
    // The first call places both anchor and caret, the second moves the caret alone. With start 2
    // and length 2 in "abcdef" the anchor stays at 2, the caret goes to 4 and "cd" is selected;
    // length 0 leaves a bare caret.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the selection reaches the control only through this call.
    area.setTextCursor(cursor);
}

class EditMenuEnabling : public ::testing::TestWithParam<EnablingCase>
{
};

// The command item of a built menu by its position among the commands.
const QAction* item(const QMenu& menu, const QString& caption)
{
    // Matches the visible text and returns the first hit, or null when no action has that caption.
    for (const QAction* a : menu.actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

} // namespace

TEST_P(EditMenuEnabling, OffersTheCommandsThatApplyNow)
{
    const EnablingCase& c = GetParam();
    // Declared from the outside in, so that destruction runs from the inside out: each child
    // leaves its parent before the parent goes. The control lives on the heap and is deleted by
    // inner.
    QWidget outer;
    QGroupBox group(&outer);
    QWidget inner(&group);
    setClipboard(c.clipboard);

    std::unique_ptr<QMenu> menu;
    QWidget* control = nullptr;
    if (c.kind == Kind::Area) {
        auto* area = new cvxTextArea(&inner);
        area->setPlainText(QString::fromLatin1(c.text));
        selectInArea(*area, c.start, c.length);
        control = area;
    } else {
        auto* combo = new cvxComboBox(&inner);
        combo->setEditText(QString::fromLatin1(c.text));
        combo->lineEdit()->setSelection(c.start, c.length);
        control = combo;
    }
    // Indexed by disabledLevel: 1 is the control, 2 its parent, 3 the group box around that. Slot
    // 0 is never used, because level 0 skips the call.
    QWidget* disabled[] = {nullptr, control, &inner, &group};
    if (c.disabledLevel > 0)
        disabled[c.disabledLevel]->setEnabled(false);

    menu = c.kind == Kind::Area ? static_cast<cvxTextArea*>(control)->ConstructContextualMenu()
                                : static_cast<cvxComboBox*>(control)->ConstructContextualMenu();
    // Stops the test here on a null menu, which the lines below would dereference.
    ASSERT_TRUE(menu);
    const QStringList captions = {QStringLiteral("Cut"),
                                  QStringLiteral("Copy"),
                                  QStringLiteral("Paste"),
                                  QStringLiteral("Clear"),
                                  QString(),
                                  QStringLiteral("Select all")};
    QStringList shown;
    // A separator is recorded as an empty string, so the comparison also fixes its place between
    // Clear and Select all.
    for (const QAction* a : menu->actions())
        shown << (a->isSeparator() ? QString() : a->text());
    EXPECT_EQ(shown, captions);
    EXPECT_EQ(enabledStates(*menu), (std::vector<bool>{c.cut, c.copy, c.paste, c.clear, c.selectAll}));
}

INSTANTIATE_TEST_SUITE_P(Controls, EditMenuEnabling, ::testing::ValuesIn(kEnabling),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(EditMenu, ComboBoxRewritesItsTextAroundTheSelection)
{
    struct Case
    {
        QString command;
        int start;
        int length;
        QString text;
        int caret;    // selection start afterwards
        int selected; // selection length afterwards
        QString clipboard;
    };
    // With nothing selected, the expected start is the caret position, where
    // QLineEdit::selectionStart() would give -1. Pasting "XY" over "cd" puts the caret at 2 + 2 =
    // 4. The "Undo" row shows that an unknown caption changes nothing.
    const Case cases[] = {
        {cvxMXCV::kXCVCut(), 2, 2, QStringLiteral("abef"), 2, 0, QStringLiteral("cd")},
        {cvxMXCV::kXCVCopy(), 2, 2, QStringLiteral("abcdef"), 2, 2, QStringLiteral("cd")},
        {cvxMXCV::kXCVPaste(), 2, 2, QStringLiteral("abXYef"), 4, 0, QStringLiteral("XY")},
        {cvxMXCV::kXCVClear(), 2, 2, QStringLiteral("abef"), 2, 0, QStringLiteral("XY")},
        {cvxMXCV::kXCVSelectAll(), 2, 2, QStringLiteral("abcdef"), 0, 6, QStringLiteral("XY")},
        {cvxMXCV::kXCVPaste(), 0, 0, QStringLiteral("XYabcdef"), 2, 0, QStringLiteral("XY")},
        {QStringLiteral("Undo"), 2, 2, QStringLiteral("abcdef"), 2, 2, QStringLiteral("XY")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString() + " at " + std::to_string(c.start));
        // Set again for each case, because Cut and Copy replace it with "cd".
        QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
        cvxComboBox combo;
        combo.setEditText(QStringLiteral("abcdef"));
        combo.lineEdit()->setSelection(c.start, c.length);
        QAction chosen(c.command);
        combo.ContextualMenuAction(&chosen);
        EXPECT_EQ(combo.currentText(), c.text);
        EXPECT_EQ(combo.selectionStart(), c.caret);
        EXPECT_EQ(combo.selectionLength(), c.selected);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
    }
}

TEST(EditMenu, TextAreaAndTextFieldUseTheirOwnOperations)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    cvxTextArea area;
    area.setReadOnly(true);
    area.setPlainText(QStringLiteral("abcdef"));
    selectInArea(area, 2, 2);
    const auto menu = area.ConstructContextualMenu();
    EXPECT_EQ(enabledStates(*menu), (std::vector<bool>{true, true, true, true, true}))
        << "read-only plays no part in the rules";

    // The menu built above is reused from here on; its actions serve only to carry their captions
    // to the controls.
    area.setReadOnly(false);
    area.ContextualMenuAction(item(*menu, cvxMXCV::kXCVCut()));
    EXPECT_EQ(area.toPlainText(), QStringLiteral("abef"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cd"));
    area.ContextualMenuAction(item(*menu, cvxMXCV::kXCVSelectAll()));
    area.ContextualMenuAction(item(*menu, cvxMXCV::kXCVClear()));
    EXPECT_TRUE(area.toPlainText().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cd")) << "Clear leaves the clipboard";
    // Paste brings back the "cd" that Cut stored, as neither Select all nor Clear replaced it.
    area.ContextualMenuAction(item(*menu, cvxMXCV::kXCVPaste()));
    EXPECT_EQ(area.toPlainText(), QStringLiteral("cd"));

    cvxTextField field;
    field.setText(QStringLiteral("abcdef"));
    field.setSelection(1, 3);
    EXPECT_EQ(field.ConstructContextualMenu(), nullptr) << "the field offers no edit menu of its own";
    // Removes the three characters from position 1, "bcd", and leaves "aef". The Copy that follows
    // must not alter the text.
    field.ContextualMenuAction(item(*menu, cvxMXCV::kXCVClear()));
    EXPECT_EQ(field.text(), QStringLiteral("aef"));
    field.ContextualMenuAction(item(*menu, cvxMXCV::kXCVCopy()));
    EXPECT_EQ(field.text(), QStringLiteral("aef"));
}

TEST(EditMenu, KeysTypedIntoATextAreaReachItsText)
{
    cvxTextArea area;
    area.show();
    // Key events are sent only once the window is on screen; if it never appears, the test ends
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::keyClicks(&area, QStringLiteral("Hello"));
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClicks(&area, QStringLiteral("x"));
    // Return starts a new paragraph, which toPlainText() gives back as a newline.
    EXPECT_EQ(area.toPlainText(), QStringLiteral("Hello\nx"));
}
