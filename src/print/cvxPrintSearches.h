#pragma once

#include "cvxDBSearch.h"

#include <QImage>
#include <QList>
#include <QString>

// The side panel's searches as the print window offers them: the main window hands them over when
// it opens the window, so that the printout runs a copy of the chosen one.
struct cvxPrintSearches
{
    struct Entry
    {
        qint64 row = 0; // the side panel's row
        QString name;
        QImage icon;
        cvxDBSearch search;
        bool saved = false; // a saved search, listed after the built-in ones
    };
    QList<Entry> entries;
    // The row the picker starts on: the side panel's selected search.
    qint64 selectedRow = -1;

    [[nodiscard]] const Entry* find(qint64 row) const
    {
        for (const Entry& e : entries)
            if (e.row == row)
                return &e;
        return nullptr;
    }
};
