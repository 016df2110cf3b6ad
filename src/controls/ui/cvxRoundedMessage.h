#pragma once

#include "cvxCanvas.h"

#include <QColor>

// A read-only message wrapped within the control's width, in a text colour of its own for each
// appearance. It draws nothing but the text.
class cvxRoundedMessage : public cvxCanvas
{
    Q_OBJECT

public:
    explicit cvxRoundedMessage(QWidget* parent = nullptr);

    [[nodiscard]] QString Text() const { return mText; }
    void setText(const QString& text);
    [[nodiscard]] QColor LightModeTextColor() const { return mLightModeTextcolor; }
    void setLightModeTextColor(const QColor& color);
    [[nodiscard]] QColor DarkModeTextColor() const { return mDarktModeTextcolor; }
    void setDarkModeTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mText;
    QColor mLightModeTextcolor{0, 0, 0};
    QColor mDarktModeTextcolor{0, 0, 0};
};
