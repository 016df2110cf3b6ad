#pragma once

#include <QLabel>
#include <QStyledItemDelegate>
#include <QWidget>

class QTimer;

// A legend swatch: filled with its entry's colour, outlined in black. Its index is its entry.
class CTranche : public QWidget
{
    Q_OBJECT

public:
    explicit CTranche(int index, QWidget* parent = nullptr);
    const int Index;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A legend line; its index is its entry.
class STLegende : public QLabel
{
    Q_OBJECT

public:
    explicit STLegende(int index, QWidget* parent = nullptr);
    const int Index;
};

// The pie chart, drawn from the window's result fields each time it paints.
class cvxStatsPie : public QWidget
{
    Q_OBJECT

public:
    explicit cvxStatsPie(const qint64& nombre, const QList<double>& pourcentages, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const qint64& mNombre;
    const QList<double>& mPourcentages;
};

// A small turning wheel that says work is going on.
class cvxProgressWheel : public QWidget
{
    Q_OBJECT

public:
    explicit cvxProgressWheel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* mTimer;
    int mStep = 0;
};

// The dark statistics list: a grey heading, white entries, thin lines between groups.
class cvxStatsListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kTagRole = Qt::UserRole;
    static constexpr int kRowHeight = 20;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
