#pragma once

#include "CCProcess.h"
#include "LBProcess.h"
#include "ProcessWindow.h"

class QLabel;
class QWidget;
class cvxTopTitle;

// The database upgrade window: warns that the flag columns are in an old form and, on Update,
// repairs them in a worker on a connection of its own, listing each repair. Cancel leaves the
// database as it is. Each opening is a new window.
class WUpdateDatabase : public ProcessWindow
{
    Q_OBJECT

public:
    explicit WUpdateDatabase(QWidget* parent = nullptr);

    // Shows the window modally, ready, and returns once it is closed.
    static void Afficher(QWidget* parent);

    cvxTopTitle* CTopTitle = nullptr;
    LBProcess* LBMessages = nullptr;
    QLabel* STMessages = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* CCautionIcon = nullptr;

protected:
    void Open() override;
    ProcessThreadAction ProcessWillStart() override;
    void ProcessCancelPushed() override;
    void ProcessClosePushed() override;
};
