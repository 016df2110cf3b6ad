#pragma once

#include "cvxDBBorrower.h"

#include <QList>
#include <QString>

#include <utility>

// A film's loans, keyed by a text unique in the list and kept in the order they were added: the
// loans read from a database are keyed by their row ID and come in ascending ID. Copying the list
// copies the loans.
class cvxDBBorrowerList
{
public:
    [[nodiscard]] qsizetype count() const { return entries.size(); }
    [[nodiscard]] bool isEmpty() const { return entries.isEmpty(); }
    [[nodiscard]] QString keyAt(qsizetype position) const { return entries.at(position).first; }
    [[nodiscard]] const cvxDBBorrower& at(qsizetype position) const { return entries.at(position).second; }
    [[nodiscard]] bool contains(const QString& key) const { return indexOf(key) >= 0; }
    // The loan of a key; a new, empty loan for a key the list lacks.
    [[nodiscard]] cvxDBBorrower value(const QString& key) const
    {
        const qsizetype i = indexOf(key);
        return i < 0 ? cvxDBBorrower() : entries.at(i).second;
    }
    // Replaces the loan of a key in place, or adds the key at the end.
    void setValue(const QString& key, const cvxDBBorrower& loan)
    {
        const qsizetype i = indexOf(key);
        if (i < 0)
            entries.append({key, loan});
        else
            entries[i].second = loan;
    }
    void clear() { entries.clear(); }

private:
    [[nodiscard]] qsizetype indexOf(const QString& key) const
    {
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i).first == key)
                return i;
        return -1;
    }

    QList<std::pair<QString, cvxDBBorrower>> entries;
};
