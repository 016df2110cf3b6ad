#pragma once

#include "cvxCanvas.h"

// The small arrow laid over a push button that opens a menu, so that the button reads as a
// drop-down list. Clicks go through it to the button beneath.
class cvxDownArrow : public cvxCanvas
{
    Q_OBJECT

public:
    explicit cvxDownArrow(QWidget* parent = nullptr);

    // An arrow named name against the button's right edge, which it keeps as the button is resized.
    static cvxDownArrow* over(QWidget* button, const char* name);

protected:
    void paintEvent(QPaintEvent* event) override;
};
