#pragma once

#include <QPlainTextEdit>

#include <memory>
#include <optional>

class QMenu;
class cvxSpellHighlighter;

// A multi-line text area with the program's edit menu.
class cvxTextArea : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit cvxTextArea(QWidget* parent = nullptr);

    // Spell checking in the interface language: misspelt words underlined, and the context menu on
    // one of them offers its suggestions and "Add to dictionary". Off at creation.
    void SetSpellChecking(bool on);
    [[nodiscard]] bool SpellChecking() const { return mSpelling != nullptr; }
    // The language whose dictionary checks the text, empty while spell checking is off.
    [[nodiscard]] QString SpellingLanguage() const;

    // The edit menu for the text, the selection, the clipboard and the enabled state as they are;
    // given the place of the click, the spelling items of a misspelt word there come first.
    [[nodiscard]] std::unique_ptr<QMenu> ConstructContextualMenu(std::optional<QPoint> at = {}) const;
    // Carries out the command whose caption the chosen item shows, or the chosen spelling item.
    void ContextualMenuAction(const QAction* item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Follows the interface language when it has changed since the checker was made.
    void FollowInterfaceLanguage();

    cvxSpellHighlighter* mSpelling = nullptr;
};
