#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

// The message list of a process window: one row per message, with its status picture and, for
// information and error messages, a coloured text. Clicks never select a row.
class LBProcess : public QListWidget
{
    Q_OBJECT

public:
    // Where a row keeps its code (the tag of its cell).
    static constexpr int kTagRole = Qt::UserRole;

    explicit LBProcess(QWidget* parent = nullptr);

    // Appends a row and scrolls it into view.
    void AddLine(const QString& text, qint64 icon);
    // Replaces the text of the last row; its code stays. Nothing happens on an empty list.
    void UpdateLastLine(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool mScrollPending = false;
};

// What the process lists share: the background (the selection band, else the separator line)
// and the replacement of the last row's text.
namespace cvxProcessListPaint {
void background(QPainter& p, const QRect& cell, bool selected);
// Nothing happens on an empty list. A list whose rows show their tooltip gets that replaced too.
void updateLastLine(QListWidget& list, const QString& text, bool toolTipShown);
} // namespace cvxProcessListPaint

class LBProcessDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A line cut at the list's edge shows whole in its tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
