#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class WPrefs3Forme;
class cvxTextField;

// The general page of the preferences: the two version checks, the display group with the
// hidden interface language, the backup reminder and the proxy.
class WPrefs3PageGenerale : public QWidget
{
    Q_OBJECT

public:
    WPrefs3PageGenerale(WPrefs3Forme& forme, QWidget* parent);

    // The controls' own opening: the version boxes from the settings, the language rows.
    void Ouvrir();
    // Sets every control from the global settings; the date format is the default profile's.
    void Charger(const QString& formatDates);

    QCheckBox* CBVerifierVersion = nullptr;
    QGroupBox* GBProxy = nullptr;
    QLabel* STProxyPort = nullptr;
    cvxTextField* EFProxyURL = nullptr;
    QLabel* STProxyURL = nullptr;
    cvxTextField* EFProxyPort = nullptr;
    QCheckBox* CBProxy = nullptr;
    QCheckBox* CBVerifierVersionScripts = nullptr;
    QGroupBox* GroupBox23 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* PMFrequenceSauvegarde = nullptr;
    QLabel* Label3 = nullptr;
    QCheckBox* CBSauvegardeAuto = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* STSauvegardeDate = nullptr;
    QGroupBox* GroupBox18 = nullptr;
    QCheckBox* CBAfficherFenetreMaximisee = nullptr;
    QLabel* Label13 = nullptr;
    QComboBox* PMLangueApp = nullptr;

    void CBVerifierVersion_Open();
    void CBVerifierVersionScripts_Open();
    void CBProxy_Action();
    void CBSauvegardeAuto_Action();
    void PMLangueApp_Open();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
