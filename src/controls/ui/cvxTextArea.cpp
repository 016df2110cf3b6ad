/*
 * Adds the edit menu and optional spell checking to a plain text editor. ConstructContextualMenu
 * puts the spelling items before the edit commands, and ContextualMenuAction carries out the pick;
 * they agree on a list of four values in a spelling item's data: kind, start, length and text. A
 * non-null mSpelling is what marks checking as on. Each showing of the area checks whether the
 * interface language calls for another checker.
 */
#include "cvxTextArea.h"

#include "MPref2.h"
#include "cvxEditMenu.h"
#include "cvxMXCV.h"
#include "cvxSpellChecker.h"
#include "cvxSpellHighlighter.h"
#include "cvxTexts.h"

#include <QContextMenuEvent>
#include <QTextBlock>

namespace {

std::shared_ptr<cvxSpellChecker> interfaceChecker()
{
    return cvxSpellChecker::ForLanguage(cvxTexts::interfaceLanguage(), MPref2::PreferencesGetPreferencesFolder());
}

// What a spelling item of the context menu does, carried in its data.
constexpr char kReplace[] = "replace";
constexpr char kAddWord[] = "add";

// Suggestions beyond these are seldom what was meant and make the menu long.
constexpr int kMostSuggestions = 8;

} // namespace

cvxTextArea::cvxTextArea(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void cvxTextArea::SetSpellChecking(bool on)
{
    if (on == SpellChecking())
        return;
    if (!on) {
        // Deleting the highlighter detaches it from the document, and the pointer must then be
        // cleared, as SpellChecking() reads it.
        delete mSpelling;
        mSpelling = nullptr;
        return;
    }
    mSpelling = new cvxSpellHighlighter(document(), interfaceChecker());
    // The highlighter would otherwise wait for the event loop to mark a text already there.
    mSpelling->rehighlight();
}

QString cvxTextArea::SpellingLanguage() const
{
    return mSpelling ? mSpelling->Checker()->Language() : QString();
}

void cvxTextArea::FollowInterfaceLanguage()
{
    // Compares checker objects, not language names. Turning checking off first is necessary, since
    // turning it on while it is on returns at once.
    if (mSpelling && mSpelling->Checker() != interfaceChecker()) {
        SetSpellChecking(false);
        SetSpellChecking(true);
    }
}

std::unique_ptr<QMenu> cvxTextArea::ConstructContextualMenu(std::optional<QPoint> at) const
{
    auto menu = cvxEditMenu::build({int(textCursor().selectedText().size()), int(toPlainText().size()),
                                    cvxEditMenu::clipboardHasText(), cvxEditMenu::isInactive(this)});
    if (!mSpelling || !at || isReadOnly() || cvxEditMenu::isInactive(this))
        return menu;
    const QTextCursor cursor = cursorForPosition(*at);
    const QTextBlock block = cursor.block();
    // The checker's positions count from the start of the block, the cursor's from the start of
    // the document.
    const qsizetype inBlock = cursor.position() - block.position();
    const cvxSpellChecker& checker = *mSpelling->Checker();
    for (const cvxSpellChecker::Word& word : checker.Misspelt(block.text())) {
        // Both ends count as inside: for a word at 5 of length 4, positions 5 to 9 match, so a
        // click on the last letter's right half still finds it.
        if (inBlock < word.start || inBlock > word.start + word.length)
            continue;
        const QString text = block.text().mid(word.start, word.length);
        const qsizetype start = block.position() + word.start;
        // Everything is inserted before this first edit command, which gives suggestions, the
        // dictionary item, a separator, then Cut.
        QAction* first = menu->actions().value(0);
        QStringList suggestions = checker.Suggestions(text);
        for (const QString& suggestion : suggestions.mid(0, kMostSuggestions)) {
            // The menu is the parent, so the items are deleted with it.
            QAction* item = new QAction(suggestion, menu.get());
            item->setData(QVariantList{QLatin1String(kReplace), start, word.length, suggestion});
            menu->insertAction(first, item);
        }
        QAction* add = new QAction(cvxMXCV::kXCVAddToDictionary(), menu.get());
        add->setData(QVariantList{QLatin1String(kAddWord), start, word.length, text});
        menu->insertAction(first, add);
        menu->insertSeparator(first);
        break;
    }
    return menu;
}

void cvxTextArea::ContextualMenuAction(const QAction* item)
{
    if (!item)
        return;
    const QVariantList spelling = item->data().toList();
    // An edit command carries no data and gives an empty list; its caption then tells the command.
    if (spelling.size() != 4) {
        cvxEditMenu::apply(this, cvxEditMenuRules::commandForCaption(item->text()));
        return;
    }
    const QString what = spelling[0].toString();
    if (what == QLatin1String(kAddWord) && mSpelling) {
        // A list that can't be written keeps the word for this run; nothing to tell the user here.
        (void)mSpelling->Checker()->AddWord(spelling[3].toString());
    } else if (what == QLatin1String(kReplace)) {
        // Start and length date from the building of the menu, so the text must not have changed
        // since. Start 105 and length 4 select 105 to 109, and insertText replaces that selection.
        QTextCursor cursor = textCursor();
        cursor.setPosition(int(spelling[1].toLongLong()));
        cursor.setPosition(int(spelling[1].toLongLong() + spelling[2].toLongLong()), QTextCursor::KeepAnchor);
        cursor.insertText(spelling[3].toString());
        setTextCursor(cursor);
    }
}

void cvxTextArea::contextMenuEvent(QContextMenuEvent* event)
{
    // Held in a variable because the menu owns the chosen item, which is read after exec returns.
    const auto menu = ConstructContextualMenu(event->pos());
    ContextualMenuAction(cvxEditMenu::exec(menu.get(), event));
}

void cvxTextArea::showEvent(QShowEvent* event)
{
    FollowInterfaceLanguage();
    QPlainTextEdit::showEvent(event);
}
