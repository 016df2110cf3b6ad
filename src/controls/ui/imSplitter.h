#pragma once

#include "cvxCanvas.h"

#include <QColor>
#include <QList>
#include <QPointer>

// A thin bar that the user drags to share a window's room between the controls on its two sides.
// It moves along one axis within limits, moves and resizes the controls registered with it by the
// same displacement, and docks at either end of its range by double-click, by a release near an
// edge of the window, or by a call. A bar wider than high moves up and down, any other sideways;
// that is decided once, when it opens.
class imSplitter : public cvxCanvas
{
    Q_OBJECT

public:
    enum imSplitterIs
    {
        DockedBefore = 0,
        DockedAfter = 1,
        NotDocked = 2
    };
    Q_ENUM(imSplitterIs)

    explicit imSplitter(QWidget* parent = nullptr);

    // Before side: resized with the bar (AddControl) or only moved (AddControlNoResize). After
    // side: moved and resized, or only moved. A control may be registered more than once.
    void AddControl(QWidget* control, bool before);
    void AddControlNoResize(QWidget* control, bool before);

    // Moves the bar by a displacement (not to a position) and its controls with it. A move that
    // would leave the range from MinBeforeArea to the extent less MinAfterArea is refused whole.
    void MoveSplitter(qint64 dx, qint64 dy);
    // Moves the bar to one end of its range and marks it docked there; a refused move docks
    // nothing. A docked bar ignores it.
    void Dock(bool before);

    [[nodiscard]] bool IsDocked() const { return mIsDocked; }
    [[nodiscard]] imSplitterIs IsDockedPosition() const { return mIsDockedPosition; }
    [[nodiscard]] bool isHorizontalSplitter() const { return IsHorizontalSplitter; }

    [[nodiscard]] qint64 MinBeforeArea() const { return mMinBeforeArea; }
    void setMinBeforeArea(qint64 value) { mMinBeforeArea = value; }
    [[nodiscard]] qint64 MinAfterArea() const { return mMinAfterArea; }
    void setMinAfterArea(qint64 value) { mMinAfterArea = value; }
    [[nodiscard]] qint64 DockBeforeSize() const { return mDockBeforeSize; }
    void setDockBeforeSize(qint64 value) { mDockBeforeSize = value; }
    [[nodiscard]] qint64 DockAfterSize() const { return mDockAfterSize; }
    void setDockAfterSize(qint64 value) { mDockAfterSize = value; }
    // 0 nothing, 1 dock at the before end, 2 at the after end.
    [[nodiscard]] qint64 DoubleClickAction() const { return mDoubleClickAction; }
    void setDoubleClickAction(qint64 value) { mDoubleClickAction = value; }
    [[nodiscard]] bool HasBackColor() const { return mHasBackColor; }
    void setHasBackColor(bool value) { mHasBackColor = value; }
    [[nodiscard]] QColor BackColor() const { return mBackColor; }
    void setBackColor(const QColor& color) { mBackColor = color; }

signals:
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void DoubleClick(int x, int y);
    void SplitterMoved(qint64 left, qint64 top);
    void Undocked(bool wasBefore);
    void Docked(bool before);

protected:
    void opening() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    using Controls = QList<QPointer<QWidget>>;

    // The move itself; pointer is the pointer's screen position to remember once it is done.
    bool moveBy(qint64 dx, qint64 dy, QPoint pointer);
    void adjust(const Controls& controls, qint64 d, bool move, bool resize) const;
    [[nodiscard]] qint64 position() const;
    [[nodiscard]] qint64 extent() const;

    qint64 mMinBeforeArea = 0;
    qint64 mMinAfterArea = 0;
    qint64 mDockBeforeSize = 40;
    qint64 mDockAfterSize = 40;
    qint64 mDoubleClickAction = 0;
    bool mHasBackColor = false;
    QColor mBackColor{0xC0, 0xC0, 0xC0};

    bool mIsDocked = false;
    imSplitterIs mIsDockedPosition = DockedBefore;
    bool IsHorizontalSplitter = false;
    qint64 lastX = 0;
    qint64 lastY = 0;
    Controls CtrlArrayBefore;
    Controls CtrlArrayBeforeNoResize;
    Controls CtrlArrayAfter;
    Controls CtrlArrayAfterNoResize;
};
