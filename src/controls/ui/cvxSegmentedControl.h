#pragma once

#include <QPixmap>
#include <QVector>
#include <QWidget>

// A row of segments of which one at a time is selected, each showing a picture; a click or an
// arrow key selects a segment and reports it.
class cvxSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit cvxSegmentedControl(QWidget* parent = nullptr);

    void addSegment(const QPixmap& picture, int width, bool selected);
    [[nodiscard]] int segmentCount() const { return int(mSegments.size()); }
    [[nodiscard]] int selectedIndex() const;
    // Selects one segment and deselects the others; it raises no Action.
    void setSelectedIndex(int index);

signals:
    void Action(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Segment
    {
        QPixmap picture;
        int width = 0;
        bool selected = false;
    };
    [[nodiscard]] int segmentAt(int x) const;
    void choose(int index);

    QVector<Segment> mSegments;
};
