#pragma once

#include "cvxTexts.h"

#include <QDialog>

class QLabel;
class QPushButton;
class WPrefs3PageProfils;

// Asks before the profile selected on the profiles page is removed, saying whether its database
// goes with it. Remove takes the profile out of the settings in memory and marks an internal
// database file, which the window's OK sends to the trash once the settings file is written.
class WPrefs_Confirmation : public QDialog
{
    Q_OBJECT

public:
    explicit WPrefs_Confirmation(WPrefs3PageProfils& page, QWidget* parent = nullptr);

    [[nodiscard]] static QString kSuppressionDUnProfil()
    {
        return cvxTexts::lookup("WPrefs_Confirmation.kSuppressionDUnProfil", "Remove a profile");
    }
    [[nodiscard]] static QString kMessageAideSuppressionProfil()
    {
        return cvxTexts::lookup("WPrefs_Confirmation.kMessageAideSuppressionProfil",
                                "The database will be kept as is. If you wish, you can delete it manually.");
    }
    [[nodiscard]] static QString kMessageAideSuppressionProfilDefinitif()
    {
        return cvxTexts::lookup("WPrefs_Confirmation.kMessageAideSuppressionProfilDefinitif",
                                "WARNING : The database will be permanently erased..  If you want, you can backup "
                                "your database before deleting the profile.");
    }

    QLabel* StaticText1 = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBSupprimer = nullptr;
    QWidget* Canvas1 = nullptr;
    QLabel* STMessageAvertissement = nullptr;

    void PBAnnuler_Action();
    void PBSupprimer_Action();
    void Event_Open();

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    WPrefs3PageProfils& m_page;
};
