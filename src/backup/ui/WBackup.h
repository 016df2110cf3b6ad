#pragma once

#include "CCProcess.h"
#include "LBProcess.h"
#include "ProcessWindow.h"
#include "cvxBackupRun.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QTreeWidget;
class cvxTopTitle;

// The backup window: backs up every profile's database into a folder the user picks, shows each
// profile's last backup and the outcome of its run, and holds the backup reminder's settings.
// One run per opening: each opening is a new window.
class WBackup : public ProcessWindow
{
    Q_OBJECT

public:
    explicit WBackup(QWidget* parent = nullptr);

    // Opens a new window modally over the parent and returns when it is closed.
    static void Afficher(QWidget* parent);

    cvxTopTitle* CTopTitle = nullptr;
    QTreeWidget* LBBackup = nullptr;
    QCheckBox* CBSauvegardeAuto = nullptr;
    QLabel* STLancer = nullptr;
    QComboBox* PMFrequenceSauvegarde = nullptr;
    QLabel* STJours = nullptr;
    QLabel* STSauvegardeDate = nullptr;
    QLabel* STDernier = nullptr;
    QFrame* SeparatorMessages = nullptr;

    // The folder dialog; replaced in tests. Answers the chosen folder, or nothing.
    std::function<QString(QWidget* parent, const QString& startFolder)> chooseFolder;

    QString backupFolder;
    QDateTime backupDate;
    [[nodiscard]] std::vector<cvxBackupEntry> processDict() const { return mEntries->Snapshot(); }

    void UpdateList();

public slots:
    void CBSauvegardeAuto_Action(bool checked);

protected:
    void Open() override;
    ProcessThreadAction ProcessWillStart() override;
    void ProcessUpdateUI() override;
    void ProcessDidEnd() override;
    void ProcessCancelPushed() override;
    void ProcessClosePushed() override;

private:
    std::shared_ptr<cvxBackupEntries> mEntries = std::make_shared<cvxBackupEntries>();
};
