#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class cvxTopTitle;

// Brings the external SQLite databases into the data folder: lists every profile with its
// database's kind and place, lets the user untick profiles, copies the ticked ones under new
// internal names and switches their profiles; also holds the backup reminder's settings.
// Each opening is a new window.
class WMigrationSandbox : public QDialog
{
    Q_OBJECT

public:
    explicit WMigrationSandbox(QWidget* parent = nullptr);

    // Opens a new window modally over the parent and returns when it is closed.
    static void Afficher(QWidget* parent);

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QLabel* STAide = nullptr;
    QTreeWidget* LBMigration = nullptr;
    QCheckBox* CBSauvegardeAuto = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* PMFrequenceSauvegarde = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* Separator1 = nullptr;
    QStackedWidget* PPBoutons = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBMigrer = nullptr;
    QPushButton* PBFermer = nullptr;

    // The open-file dialog; replaced in tests. Answers the chosen file, or nothing.
    std::function<QString(QWidget* parent, const QString& folder, const QString& prompt)> chooseFile;
    // The message box of a failed copy; replaced in tests.
    std::function<void(const QString& message, QWidget* parent)> alert;

    static constexpr int kTagMissing = 2;

    void Event_Open();
    void MigrerBases();

public slots:
    void CBSauvegardeAuto_Action(bool checked);
    void PBAnnuler_Action();
    void PBMigrer_Action();
    void PBFermer_Action();
};
