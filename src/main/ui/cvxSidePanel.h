#pragma once

#include <QTableWidget>

#include <memory>

class cvxDBSearch;

// The side panel: the collection's searches and the saved ones, each row a label, a count and
// its search, under two header rows. It is driven by the mouse alone: keys are swallowed, and a
// click goes out before the panel moves its selection, which a header row never takes.
class cvxSidePanel : public QTableWidget
{
    Q_OBJECT

public:
    explicit cvxSidePanel(QWidget* parent = nullptr);

    // A row at the end with its label and its search (none for a header); answers its index.
    int AddRow(const QString& label, std::shared_ptr<cvxDBSearch> search);
    // The search of a row, shared with whoever holds it; none for headers.
    [[nodiscard]] std::shared_ptr<cvxDBSearch> Search(int row) const;
    void SetSearch(int row, std::shared_ptr<cvxDBSearch> search);
    // The selected row, -1 for none.
    [[nodiscard]] int SelectedRow() const;
    // A header row, known by its label.
    [[nodiscard]] bool IsHeader(int row) const;

signals:
    // A left click on a row, before the selection moves.
    void rowClicked(int row);
    // Then, for a row that holds a search, that search.
    void searchChosen(const std::shared_ptr<cvxDBSearch>& search);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
