#pragma once

#include <QSyntaxHighlighter>

#include <memory>

class cvxSpellChecker;

// Underlines the misspelt words of a document with a red wave, and again when a word is added to
// the checker's list.
class cvxSpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    cvxSpellHighlighter(QTextDocument* document, std::shared_ptr<cvxSpellChecker> checker);

    [[nodiscard]] const std::shared_ptr<cvxSpellChecker>& Checker() const { return mChecker; }

protected:
    void highlightBlock(const QString& text) override;

private:
    std::shared_ptr<cvxSpellChecker> mChecker;
};
