#pragma once

#include "CCProcess.h"
#include "LBProcess.h"
#include "ProcessWindow.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class cvxTopTitle;

// The link path update window: replaces a piece of text in the film and trailer links of every
// film of the active profile, on the run's worker, and lists each change. One run per opening.
class WUpdatePath : public ProcessWindow
{
    Q_OBJECT

public:
    explicit WUpdatePath(QWidget* parent = nullptr);

    // Shows a new window modal to the parent and returns when it has closed.
    static void Afficher(QWidget* parent);

    cvxTopTitle* CTopTitle = nullptr;
    QFrame* RectangleButtons = nullptr;
    LBProcess* LBMessages = nullptr;
    QLabel* STMessages = nullptr;
    QGroupBox* GBSettings = nullptr;
    QCheckBox* CBLinkToTrailer = nullptr;
    QCheckBox* CBLinkToMovie = nullptr;
    QLineEdit* EFSearch = nullptr;
    QComboBox* PMOperator = nullptr;
    QLabel* STSearch = nullptr;
    QLineEdit* EFReplace = nullptr;
    QLabel* STReplace = nullptr;
    QFrame* Separator1 = nullptr;

    // What the start check hands to the run.
    QString searchString;
    QString searchOperator;
    QString replaceString;
    bool searchMedia = false;
    bool searchTrailer = false;

public slots:
    void CBLinkToTrailer_Action();
    void CBLinkToMovie_Action();
    void EFSearch_TextChange();
    void PMOperator_Open();

protected:
    void Open() override;
    ProcessThreadAction ProcessWillStart() override;
    void ProcessCancelPushed() override;
    void ProcessClosePushed() override;

private:
    void regleBoutonDemarrer();
};
