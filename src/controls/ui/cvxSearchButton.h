#pragma once

#include "cvxPrintSearches.h"

#include <QPushButton>

// The print window's search picker: a push button standing for one of the side panel's searches
// (row indiceLibrairie); pressing it offers the others in a pop-up menu.
class cvxPrintSearchButton : public QPushButton
{
    Q_OBJECT

public:
    explicit cvxPrintSearchButton(QWidget* parent = nullptr);

    qint64 indiceLibrairie = 0;

    // Takes the searches and starts on the side panel's selected one (every film when none is).
    void open(const cvxPrintSearches& searches);
    [[nodiscard]] const cvxPrintSearches& searches() const { return mSearches; }
    // The search of the current row; an empty one (every film) when the row names none.
    [[nodiscard]] cvxDBSearch search() const;

signals:
    void Popup();

private:
    void showSearches();

    cvxPrintSearches mSearches;
};
