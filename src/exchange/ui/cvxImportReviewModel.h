#pragma once

#include "cvxImportData.h"
#include "cvxImportReader.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <memory>

// The review list's model: row r is film r of the import data, never sorted. Column 0 shows the
// film's thumbnail, column 1 its tick, columns 2 to 38 its columns by name; there is no item per
// cell, so 50,000 films cost only their records.
class cvxImportReviewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit cvxImportReviewModel(QObject* parent = nullptr);

    // Shows the films of the data; thumbnails only when showPictures.
    void setData(std::shared_ptr<cvxImport::Data> data, bool showPictures);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The data's ticks were changed from outside the list.
    void TicksChanged();

signals:
    // The user ticked or unticked a row.
    void CellAction(int row, int column);

private:
    std::shared_ptr<cvxImport::Data> m_data;
    bool m_showPictures = false;
    // Where the pending thumbnails of the poster folder's films are made, as their rows show.
    std::unique_ptr<cvxImport::PosterFolder> m_posters;
};

// The painting of the review list and of the title list: a one-pixel line under each cell
// (#EEEEEE, #333333 in the dark appearance), the selected row filled with #336EBD, its text white.
class cvxImportListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
