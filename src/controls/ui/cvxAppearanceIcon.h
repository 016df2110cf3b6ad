#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPixmap>

// An icon of two pictures, one for the light appearance and one for the dark, chosen each time it
// is drawn: a button keeps a glyph that shows on its face when the appearance changes.
class cvxAppearanceIcon : public QIconEngine
{
public:
    cvxAppearanceIcon(const QPixmap& light, const QPixmap& dark);

    [[nodiscard]] static QIcon icon(const QPixmap& light, const QPixmap& dark);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    // The picture of the appearance in force, as an icon that makes its disabled look.
    [[nodiscard]] QIcon current() const;

    QIcon mLight;
    QIcon mDark;
};
