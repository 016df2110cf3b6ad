#pragma once

#include <QToolBar>

// The preferences window's toolbar: the framework's toolbar under a name of its own. The window
// appends the page buttons and handles their presses.
class TBPrefs : public QToolBar
{
    Q_OBJECT

public:
    explicit TBPrefs(QWidget* parent = nullptr)
        : QToolBar(parent)
    {
    }
};
