#pragma once

#include <QString>
#include <QVariant>

// A film's place in a sorted list: a column's sort value, then its title, then its ID. Two
// different films never tie, so every sort of the same films gives the same order.
struct cvxDBSortKey
{
    QVariant value;
    QString title;
    qint64 id = -1;

    // Three-way comparison of two sort values: numbers by value, anything else by its text,
    // letter case ignored first and then counted, so that only equal texts compare equal.
    [[nodiscard]] static int compare(const QVariant& a, const QVariant& b);

    friend bool operator<(const cvxDBSortKey& a, const cvxDBSortKey& b);
};
