#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;

// Offers to move the external SQLite databases into the data folder: it lists the profiles with
// their database's location; Migrate copies the files and points the profiles at the copies,
// Cancel only closes.
class WMigrationSandbox : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WMigrationSandbox* instance();

    QTreeWidget* LBProfils = nullptr;
    QPushButton* PBMigrer = nullptr;
    QPushButton* PBAnnuler = nullptr;

    void InitialiserValeurs();

public slots:
    void PBMigrer_Action();

private:
    WMigrationSandbox();
};
