#pragma once

#include <QListWidget>

// The publishing run's progress list: one row per message with the picture and colour of its
// kind (0 plain, 1 success, 2 error, 3 phase, 4 warning). Rows can be selected; a row wider than
// the list is read by scrolling sideways or in its tooltip.
class cvxLBProcessing : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int kKindRole = Qt::UserRole;       // the tag of the row's cell
    static constexpr int kColourRole = Qt::UserRole + 1; // the row's own tag: 2 red, 1 blue, 0 as the list

    explicit cvxLBProcessing(QWidget* parent = nullptr);

    void AddLine(qint64 kind, const QString& text);
    // Replaces the last row's text, shown and in its tooltip; nothing happens on an empty list.
    void UpdateLastLine(const QString& text);

    // The width of the widest row's picture and text, which every row takes.
    [[nodiscard]] int widestRow() const { return m_widestRow; }

private:
    void noteWidth(const QString& text);

    int m_widestRow = 0;
};
