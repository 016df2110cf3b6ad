#pragma once

#include "cvxCanvas.h"

// The program's flat push button: a white (dark: grey) face with a thin border, an icon for each
// appearance and an optional caption near its bottom. It acts the moment the mouse goes down.
class cvxButton : public cvxCanvas
{
    Q_OBJECT

public:
    explicit cvxButton(QWidget* parent = nullptr);

    // Plain settings: they show at the next paint.
    [[nodiscard]] QString Caption() const { return mCaption; }
    void setCaption(const QString& caption) { mCaption = caption; }
    [[nodiscard]] QPixmap DarkModeIcon() const { return mdarkModeIcon; }
    void setDarkModeIcon(const QPixmap& icon) { mdarkModeIcon = icon; }
    [[nodiscard]] QPixmap LightModeIcon() const { return mlightModeIcon; }
    void setLightModeIcon(const QPixmap& icon) { mlightModeIcon = icon; }
    [[nodiscard]] bool Rounded() const { return mrounded; }
    void setRounded(bool rounded) { mrounded = rounded; }

signals:
    void Action();

protected:
    // The button is laid out 5 points shorter than it shows.
    void opening() override;
    void paintEvent(QPaintEvent* event) override;
    // The press is not claimed: no release or drag follows for the button.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString mCaption;
    QPixmap mdarkModeIcon;
    QPixmap mlightModeIcon;
    bool mrounded = true;
};
