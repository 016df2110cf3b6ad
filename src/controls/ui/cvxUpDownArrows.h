#pragma once

#include <QWidget>

class QToolButton;

// A pair of small arrow buttons stacked one over the other, for stepping a number up or down.
// It takes no keyboard focus; each press of an arrow raises its signal once.
class cvxUpDownArrows : public QWidget
{
    Q_OBJECT

public:
    explicit cvxUpDownArrows(QWidget* parent = nullptr);

    [[nodiscard]] QToolButton* upButton() const { return mUp; }
    [[nodiscard]] QToolButton* downButton() const { return mDown; }

signals:
    void Up();
    void Down();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* mUp = nullptr;
    QToolButton* mDown = nullptr;
};
