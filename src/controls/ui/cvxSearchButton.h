#pragma once

#include "cvxDBSearch.h"

#include <QImage>
#include <QList>
#include <QPushButton>
#include <QString>

// The side panel's searches as the print and export windows offer them: the main window hands
// them over when it opens a window, so that the run uses a copy of the chosen one.
struct cvxSideSearches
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

// A search picker: a push button standing for one of the side panel's searches (row
// indiceLibrairie); pressing it offers the others in a pop-up menu named menuName. It reads
// "(Recherche Librairie)" until it is given the searches.
class cvxSearchButton : public QPushButton
{
    Q_OBJECT

public:
    explicit cvxSearchButton(const QString& menuName, QWidget* parent = nullptr);

    qint64 indiceLibrairie = 0;

    // Takes the searches and starts on the side panel's selected one (every film when none is).
    void open(const cvxSideSearches& searches);
    // The same with the side panel's searches, as the application hands them over now.
    void openSideSearches();
    [[nodiscard]] const cvxSideSearches& searches() const { return mSearches; }
    // The search of the current row; an empty one (every film) when the row names none.
    [[nodiscard]] cvxDBSearch search() const;

signals:
    void Popup();

private:
    void showSearches();

    QString mMenuName;
    cvxSideSearches mSearches;
};
