#pragma once

#include "cvxUpdateServer.h"
#include "cvxVersionCheck.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class cvxCanvas;

// The manual version check: fetches the version file as soon as it shows, then closes when a
// newer version is offered (the application's version news tell the caller) or shows the
// result page.
class WRechercheVersion : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one.
    [[nodiscard]] static WRechercheVersion* instance();
    // A check of a build's version against the server of the settings; instance() checks the
    // running program's.
    explicit WRechercheVersion(QWidget* parent, const cvxBuildInfo& build = {});

    // Help > Check updates: the check, then the new-version window when one is offered.
    static bool AideVerifierMisesAJour();

    cvxCanvas* Canvas1 = nullptr;
    cvxVersionCheck* VerificationVersion = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QLabel* STMessage = nullptr;
    QPushButton* PBFermer = nullptr;

    void PBAnnuler_Action();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Event_Open();
    void VerificationVersion_Finished(cvxVersionCheck::Outcome outcome);
    void VerificationVersion_Error(int code);

    cvxBuildInfo m_build;
    bool m_opened = false;
};
