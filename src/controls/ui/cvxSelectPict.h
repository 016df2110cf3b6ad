#pragma once

#include "cvxCanvas.h"

// A picture that acts as a button: it shows its backdrop, is framed in black while the pointer is
// over it, and acts on each press.
class cvxSelectPict : public cvxCanvas
{
    Q_OBJECT

public:
    explicit cvxSelectPict(QWidget* parent = nullptr);

signals:
    void Action();

protected:
    void opening() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool bMouseIn = false;
};
