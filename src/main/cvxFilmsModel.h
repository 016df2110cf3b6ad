#pragma once

#include "cvxFilmListRow.h"
#include "cvxFilmListTable.h"
#include "cvxListCellForms.h"
#include "cvxListSettings.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QStringList>

#include <vector>

class cvxDBRecord;

// The main film list: one row per film, column 0 the state dot, then one column per field key.
// A row keeps its film's ID, its title sort key, its state and its cell texts, nothing more.
class cvxFilmsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Roles
    {
        IDRole = Qt::UserRole,          // the film's ID (qint64), on every column
        SortKeyRole = Qt::UserRole + 1, // the title sort key
        StateRole = Qt::UserRole + 2,   // the state dot, a cvxFilmListRow::State as int
    };

    // How a column is ordered.
    enum class Kind
    {
        Title,
        Number,
        Price,
        Date,
        Text,
    };

    explicit cvxFilmsModel(QObject* parent = nullptr);

    // Empties the list and makes its columns: the dot column, then one per key. graphicRating
    // aligns the rating column left, where its picture goes.
    void SetColumns(const QStringList& keys, bool graphicRating);
    // The field key of each column, the empty text first.
    [[nodiscard]] const QStringList& Fields() const { return mFields; }
    [[nodiscard]] static Kind KindOf(const QString& key);

    // Replaces every row; cells of a row are one per column, the first one empty.
    void SetRows(QList<cvxFilmListRow>&& rows);
    // Replaces every row by the table's, in its order; its columns must be the model's.
    void SetTable(cvxFilmListTable&& table);
    void Clear();
    // Takes out the rows at these places (ascending, each once) in one reset: the view lays its rows
    // out once, not once per removal.
    void RemoveRowsAt(const std::vector<int>& rows);
    void AppendRow(cvxFilmListRow row);
    // Many rows in one insertion: the view takes them at once instead of one by one.
    void AppendRows(QList<cvxFilmListRow>&& rows);
    // Rewrites a row; it keeps its film's ID.
    void RewriteRow(int row, cvxFilmListRow values);

    [[nodiscard]] qint64 RowID(int row) const;
    [[nodiscard]] QString SortKey(int row) const;
    [[nodiscard]] cvxFilmListRow::State RowState(int row) const;
    [[nodiscard]] QString CellText(int row, int column) const;

    // A film's row as the fill writes it, from its record, with the settings given.
    [[nodiscard]] static cvxFilmListRow RowFromRecord(const cvxDBRecord& record, const QStringList& fields,
                                                      const cvxListSettings& settings);

    // The settings the rows were formed with, which the sorts read dates and numbers with. A new
    // model has the forms of no profile: its owner gives the ones it fills with.
    void SetListSettings(const cvxListSettings& settings) { mSettings = settings; }
    [[nodiscard]] const cvxListSettings& ListSettings() const { return mSettings; }

    // Three-way: the column's value, then the title sort key, then the ID; only the same film
    // compares equal. Texts go in the order of the interface language, letter case ignored.
    [[nodiscard]] int Compare(int rowA, int rowB, int column, const cvxListCellForms& forms) const;

    // Sorts by the column with the list's date and decimal forms; descending is the ascending
    // order reversed.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Sorts again by the last sort column and order.
    void Resort();
    [[nodiscard]] int SortColumn() const { return mSortColumn; }
    [[nodiscard]] Qt::SortOrder SortOrder() const { return mSortOrder; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes rows out of the list; their texts stay in the table, unreferenced, until the next fill.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    // The table row shown at a row of the list.
    [[nodiscard]] size_t at(int row) const { return size_t(mOrder[size_t(row)]); }
    // The order of the table's rows for a column.
    [[nodiscard]] std::vector<int> order(int column, Qt::SortOrder sortOrder, const cvxListCellForms& forms);

    // Collation keys of a column's texts (the title sort keys for -1): made at the first sort that
    // needs them, kept until the texts or the interface language change. A quick search shows part
    // of the rows of the list, their texts shared with it: a row whose text is a span of the buffer
    // the keys were made of takes the key made for it.
    struct CollationKeys
    {
        int column = -2; // -2: none made
        QString language;
        QCollator collator;
        // The texts of the keys, one span each: of keysOf's buffer, or kNoSpan for a text written
        // since, which went to a buffer of its own.
        cvxFilmListTable::Column keysOf;
        std::vector<QCollatorSortKey> keys;
        // keysOf's spans (as span numbers) with their key, in span order; made when first needed.
        std::vector<std::pair<quint64, quint32>> bySpan;
        // The key of each row of the table, once current for it.
        std::vector<quint32> keyOf;
        // keyOf[row] == row for every row, as when the keys were made for the table's rows: a sort
        // then reads a row's key where it stands.
        bool keysInRowOrder = false;
        bool current = false;
        // The keys' order as numbers, equal keys equal: known once a sort went through every key,
        // until a key is added.
        std::vector<quint32> ranks;
    };
    CollationKeys& collationKeys(CollationKeys& cache, int column);
    // After a sort on the cache's texts, their ranks from the rows in sorted order.
    static void rankKeys(CollationKeys& cache, const std::vector<int>& rows, Qt::SortOrder sortOrder);
    void forgetCollationKeys();
    // Keeps the held keys of a table row in step with its texts.
    void updateCollationKeys(size_t row);

    QStringList mFields;
    QStringList mHeaders;
    QList<Qt::Alignment> mAlignments;
    cvxFilmListTable mTable;
    // List row to table row: a sort moves these, not the texts.
    std::vector<int> mOrder;
    CollationKeys mTitleKeys;
    CollationKeys mTextKeys;
    int mSortColumn = 0;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
    cvxListSettings mSettings;
};
