#pragma once

#include "cvxCanvas.h"

// The strip at the bottom of the main window: one message at the left edge, one centred and one
// at the right edge, each on a single line.
class cvxStatusBar : public cvxCanvas
{
    Q_OBJECT

public:
    explicit cvxStatusBar(QWidget* parent = nullptr);

    [[nodiscard]] QString leftMessage() const { return mleftMessage; }
    [[nodiscard]] QString centerMessage() const { return mcenterMessage; }
    [[nodiscard]] QString rightMessage() const { return mrightMessage; }
    // Each setter repaints, even for the same text.
    void setLeftMessage(const QString& message);
    void setCenterMessage(const QString& message);
    void setRightMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mleftMessage;
    QString mcenterMessage;
    QString mrightMessage;
};
