#pragma once

#include <QPixmap>
#include <QWidget>

// A plain drawing surface whose window draws on it and hears its mouse: it shows its backdrop
// picture at (0, 0), then lets the window paint over it. Transparent where nothing is drawn.
// The program's own controls derive from it.
class cvxCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit cvxCanvas(QWidget* parent = nullptr);

    [[nodiscard]] QPixmap backdrop() const { return mBackdrop; }
    void setBackdrop(const QPixmap& picture);

    // Opens the control once its window has built it: the window calls it when it opens its
    // controls, or the control opens itself when first shown.
    void open();
    [[nodiscard]] bool isOpen() const { return mOpened; }

signals:
    void Open();
    void Paint(QPainter& g);
    void MouseDown(int x, int y);
    void MouseEnter();
    void MouseExit();

protected:
    // What a control does when it opens, before its window hears of it.
    virtual void opening() {}

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap mBackdrop;
    bool mOpened = false;
};
