#pragma once

#include "cvxListContextMenu.h"

#include <QTableView>

class cvxFilmsModel;

// The film list: a table of its own model and painting delegate, rows picked whole. A right
// click asks for the menu; the menu, built from the state its owner gathers, hands out the
// entry chosen.
class cvxFilmList : public QTableView
{
    Q_OBJECT

public:
    explicit cvxFilmList(QWidget* parent = nullptr);

    [[nodiscard]] cvxFilmsModel* Model() const;
    // The films of the selected rows, top to bottom.
    [[nodiscard]] QList<qint64> SelectedIDs() const;
    // Pops the context menu up at the mouse; the entry chosen goes out as menuChosen.
    void ShowMenu(const cvxListContextMenu::State& state);

signals:
    void menuAsked();
    void menuChosen(const cvxListContextMenu::Choice& choice);
};
