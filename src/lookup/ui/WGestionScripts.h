#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class cvxCanvas;
class cvxScriptUpdateRun;
struct cvxScriptProposal;

// The scripts manager: the scripts to add, update or remove, one row each; "Update" removes the
// ticked removals, then downloads and installs the ticked additions and updates.
class WGestionScripts : public QDialog
{
    Q_OBJECT

public:
    // The open window, or a new, empty one.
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

    qint64 cptSupprime = 0;
    qint64 Indice = 0;
    QStringList listeTelechargement;

    QTreeWidget* LBListeScripts = nullptr;
    cvxCanvas* Canvas1 = nullptr;
    QLabel* StaticText1 = nullptr;
    cvxScriptUpdateRun* HTTPSocketFichier = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QLabel* STEtat = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* PBAnnulerFermer = nullptr;
    QPushButton* PBOK = nullptr;
    QPushButton* PBCancel = nullptr;

    // Adds one row after those already listed; the proposed action stays in the action cell's data.
    void AddProposal(const cvxScriptProposal& proposal);
    // The colour of the action text of a row.
    [[nodiscard]] static QColor ActionColour(const QString& text, bool selected);

    void PBOK_Action();
    void PBAnnulerFermer_Action();

private:
    WGestionScripts();
    void LBListeScripts_CellAction(QTreeWidgetItem* row, int column);
    void startDownload();
    void endRun(const QString& message);
};
