#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class cvxCanvas;
struct cvxScriptProposal;

// The scripts manager: the scripts to add, update or remove, one row each, ticked when proposed.
class WGestionScripts : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] static WGestionScripts* instance();

    // Columns of LBListeScripts.
    enum Column
    {
        kColCoche,
        kColAction,
        kColNom,
        kColInstalle,
        kColDisponible,
    };

    cvxCanvas* Canvas1 = nullptr;
    QTreeWidget* LBListeScripts = nullptr;
    QPushButton* PBAnnuler = nullptr;

    // Adds one row after those already listed; the action text is kept in the cell's data too.
    void AddProposal(const cvxScriptProposal& proposal);

private:
    WGestionScripts();
};
