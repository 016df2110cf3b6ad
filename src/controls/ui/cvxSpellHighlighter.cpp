/*
 * Underlines in each block the words the checker reports.
 */
#include "cvxSpellHighlighter.h"

#include "cvxSpellChecker.h"

cvxSpellHighlighter::cvxSpellHighlighter(QTextDocument* document, std::shared_ptr<cvxSpellChecker> checker)
    : QSyntaxHighlighter(document)
    , mChecker(std::move(checker))
{
    // Uses the member because the parameter has been moved from and is null by now. A shared
    // checker refreshes every highlighter connected to it.
    connect(mChecker.get(), &cvxSpellChecker::WordAdded, this, &QSyntaxHighlighter::rehighlight);
}

void cvxSpellHighlighter::highlightBlock(const QString& text)
{
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    misspelt.setUnderlineColor(Qt::red);
    for (const cvxSpellChecker::Word& word : mChecker->Misspelt(text))
        setFormat(int(word.start), int(word.length), misspelt);
}
