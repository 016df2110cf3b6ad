#pragma once

#include "cvxDBSearch.h"

#include <QImage>
#include <QList>
#include <QPushButton>

// The side panel's searches as the export window offers them; the main window hands them over.
struct cvxExportSearches
{
    struct Entry
    {
        qint64 row = 0; // the side panel's row
        QString name;
        QImage icon;
        cvxDBSearch search;
        bool saved = false; // listed after the built-in ones
    };
    QList<Entry> entries;
    // The side panel's selected row, where the picker starts.
    qint64 selectedRow = -1;

    [[nodiscard]] const Entry* find(qint64 row) const
    {
        for (const Entry& e : entries)
            if (e.row == row)
                return &e;
        return nullptr;
    }
};

// The export window's search picker: a push button standing for one side-panel search (row
// indiceLibrairie); pressing it offers the others in a pop-up menu.
class cvxExportSearchButton : public QPushButton
{
    Q_OBJECT

public:
    explicit cvxExportSearchButton(QWidget* parent = nullptr);

    qint64 indiceLibrairie = 0;

    void open(const cvxExportSearches& searches);
    // The search of the current row; none (every film) when the row names none.
    [[nodiscard]] cvxDBSearch search() const;

signals:
    void Popup();

private:
    void showSearches();

    cvxExportSearches mSearches;
};
