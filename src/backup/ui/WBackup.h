#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// The backup window: the reminder's settings, the last backup and each profile's last backup.
// Closing it stores the reminder's settings and writes the settings file.
class WBackup : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WBackup* instance();

    QCheckBox* CBSauvegardeAuto = nullptr;
    QSpinBox* EFFrequence = nullptr;
    QLabel* STDerniereSauvegarde = nullptr;
    QTreeWidget* LBProfils = nullptr;
    QPushButton* PBFermer = nullptr;

    // Fills the controls from the settings; called each time the window opens.
    void InitialiserValeurs();

    // However it is closed, the reminder's settings are stored.
    void done(int result) override;

public slots:
    void PBFermer_Action();

private:
    WBackup();
};
