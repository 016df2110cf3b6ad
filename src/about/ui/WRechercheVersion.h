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
// newer version is offered (the main window's VersionAffiche tells the caller) or shows the
// result page.
class WRechercheVersion : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new one.
    [[nodiscard]] static WRechercheVersion* instance();
    // The settings the next check uses instead of the preferences' (server, proxy, version).
    static void setSettingsOverride(const std::optional<cvxUpdateServer::Settings>& settings);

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
    explicit WRechercheVersion(QWidget* parent);
    void Event_Open();
    void VerificationVersion_Finished(cvxVersionCheck::Outcome outcome);
    void VerificationVersion_Error(int code);

    bool m_opened = false;
};
