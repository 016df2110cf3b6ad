#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The first-run assistant: it creates the first profile, with a new SQLite database in the data
// folder, and writes the settings file when the user finishes it. Leaving it any other way writes
// nothing. MPref2::AssistantConfigurationOK tells which way it ended.
class WPrefs_Assistant : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WPrefs_Assistant* instance();

    QLineEdit* EFNomProfil = nullptr;
    QPushButton* PBTerminer = nullptr;
    QPushButton* PBAnnuler = nullptr;

    int exec() override;

public slots:
    void PBTerminer_Action();

private:
    WPrefs_Assistant();
};
