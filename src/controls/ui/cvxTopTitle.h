#pragma once

#include "cvxCanvas.h"

#include <QColor>

// The dark band across the top of a dialog, with the window's title in large white letters.
class cvxTopTitle : public cvxCanvas
{
    Q_OBJECT

public:
    explicit cvxTopTitle(QWidget* parent = nullptr);

    [[nodiscard]] QString caption() const { return mCaption; }
    void setCaption(const QString& caption);
    // Kept for the windows that set it; the title is always white.
    [[nodiscard]] QColor textColor() const { return mTextcolor; }
    void setTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mCaption;
    QColor mTextcolor{0, 0, 0};
};
