#pragma once

#include "cvxFilmListTable.h"

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// The film list of one search held aside, with one column's stored texts, so that the quick search
// narrows it in memory instead of scanning the films table at each keystroke. It answers exactly as
// the connection's "column LIKE '%text%'" does: letter case is folded for every alphabet
// (cvxTextFold), a NULL value never matches, and '%' or '_' in the text are plain characters.
class cvxListFilter
{
public:
    // What the held list depends on: the unfiltered statement with its values, the list's columns
    // and the forms of its cells, and the database's state (changes made through this connection and
    // through any other).
    struct Key
    {
        QString list;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        friend bool operator==(const Key&, const Key&) = default;
    };

    void Hold(const Key& key, const cvxFilmListTable& table);
    void Clear();
    [[nodiscard]] bool Holds(const Key& key) const { return mHeld && !key.list.isEmpty() && key == mKey; }
    [[nodiscard]] const Key& HeldKey() const { return mKey; }
    [[nodiscard]] const cvxFilmListTable& Table() const { return mTable; }

    // The filter column's stored texts of every film, end to end in blob: film ids[i]'s text runs from
    // starts[i] to starts[i + 1], and NULL values are marked in nulls. SetColumn keeps them folded.
    struct ColumnTexts
    {
        std::vector<qint64> ids;
        std::string blob;
        std::vector<quint32> starts{0};
        std::vector<bool> nulls;
    };
    [[nodiscard]] bool HasColumn(const QString& column) const { return mHeld && column == mColumn; }
    void SetColumn(const QString& column, ColumnTexts texts);

    // The held rows whose column text holds the filter text, in the held order.
    [[nodiscard]] cvxFilmListTable Narrow(const QString& filterText) const;

private:
    bool mHeld = false;
    Key mKey;
    cvxFilmListTable mTable;
    QString mColumn;
    ColumnTexts mTexts;
    std::vector<qint32> mTextOfRow; // held row -> index in mTexts, -1 for a film it doesn't have
};
