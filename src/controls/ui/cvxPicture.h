#pragma once

#include "cvxCanvas.h"

#include <QColor>
#include <QImage>

// A picture box, usually for a film's poster: the picture scaled to fit with its proportions and
// centred, on an optional background, with an optional one-pixel border and an optional mirrored
// reflection under it. It composes once, when given a picture or when a switch changes; painting
// only copies what was composed. On request its tooltip tells the picture's size and weight.
class cvxPicture : public cvxCanvas
{
    Q_OBJECT

public:
    explicit cvxPicture(QWidget* parent = nullptr);

    // Makes the picture the control's one and composes; a null picture empties the control.
    // withSizeTag puts "WxH - <weight>" and the suffix into the tooltip.
    void SetBackdrop(const QImage& picture, bool withSizeTag, const QString& tagSuffix);
    // Composes again from the last picture with the current settings.
    void Draw();
    void EraseBackdrop();

    [[nodiscard]] bool hasBackground() const { return mHasbackground; }
    void setHasBackground(bool on);
    [[nodiscard]] bool hasBorder() const { return mHasborder; }
    void setHasBorder(bool on);

    // Plain settings: they show at the next composition.
    QColor BackGroundColor{0xFF, 0xFF, 0xFF};
    QColor BorderColor{0, 0, 0};
    bool Reflection = false;
    float ReflectionPercentage = 0; // 0 stands for one third
    float StartingOpacity = 0;

    [[nodiscard]] QImage imageOriginal() const { return mImageOriginal; }
    [[nodiscard]] QImage Image() const { return mImage; }
    [[nodiscard]] QImage tampon() const { return mTampon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mHasbackground = false;
    bool mHasborder = false;
    QImage mImageOriginal;
    QImage mImage;
    QImage mTampon;
};
