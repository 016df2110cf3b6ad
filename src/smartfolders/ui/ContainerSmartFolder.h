#pragma once

#include "cvxSmartFolderRules.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QStackedWidget;
class cvxTextField;

// One criterion row of the smart folder editor: a field, an operator that suits it and the values
// the operator takes. Menu rows carry their column name or operator key as data; choosing a row by
// code runs the same handling as a user's choice.
class ContainerSmartFolder : public QWidget
{
    Q_OBJECT

public:
    explicit ContainerSmartFolder(QWidget* parent = nullptr);

    // The row of the title column in PMChamp; set when the menu is filled.
    qint64 titleIndex = 0;

    QStackedWidget* PPOperateur = nullptr;
    QComboBox* PMFullText = nullptr;
    QComboBox* PMNumeric = nullptr;
    QComboBox* PMBoolean = nullptr;
    QStackedWidget* PPValeurs = nullptr;
    cvxTextField* EFFullText = nullptr;
    cvxTextField* EFDebut = nullptr;
    cvxTextField* EFFin = nullptr;
    QLabel* StaticText1 = nullptr;
    cvxTextField* EFValeur = nullptr;
    QComboBox* PMChamp = nullptr;

    // What the row shows, read from its controls.
    [[nodiscard]] cvxSmartFolderRules::Row Ligne() const;
    // Chooses the menu row whose data is the key (letter case ignored), the last one if several;
    // false when none carries it, leaving the menu as it was.
    static bool ChoisirCle(QComboBox* menu, const QString& key);

    void PMFullText_Change();
    void PMFullText_Open();
    void PMNumeric_Change();
    void PMNumeric_Open();
    void PMBoolean_Open();
    void PPValeurs_Open();
    void PMChamp_Change();
    void PMChamp_Open();

private:
    void CreateControls();
    void RemplirOperateurs(QComboBox* menu, cvxSmartFolderRules::OperatorPage page);
};
