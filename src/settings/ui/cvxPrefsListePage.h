#pragma once

#include "MPrefsListePage.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;

// The list settings page of the preferences: the settings by name on the left, the chosen
// setting's columns, font, size, rating picture and layout on the right. Every change goes to
// the list settings store at once; the page never writes the file, its window does.
class cvxPrefsListePage : public QWidget
{
    Q_OBJECT

public:
    // libelle gives the label shown for a field key.
    explicit cvxPrefsListePage(MPrefsListePage::Libelle libelle, QWidget* parent = nullptr);

    // Fills the page from the store and shows the default setting; the window calls it when it
    // opens, once the main list's font, size and widths are in the default setting.
    void OuvrirPage();

    void InitialiserListeColonnes();
    // Shows the named setting; with enregistrer, first stores the page into the setting shown.
    void ActiverReglageColonne(const QString& nom, bool enregistrer);
    // Stores the page into the named setting, which becomes the default one.
    void EnregistrerReglageColonne(const QString& nom);

    [[nodiscard]] const QString& dernierReglageColonne() const { return m_dernierReglageColonne; }
    [[nodiscard]] const QStringList& listeColonnes() const { return m_listeColonnes; }

    static constexpr int kLargeur = 830;
    static constexpr int kHauteur = 480;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LBListeReglages_Change();
    void LBListeReglages_DoubleClick();
    [[nodiscard]] bool LBListeReglages_KeyDown(int key);
    void LBListeReglages_CellAction(QTableWidgetItem* item);
    void PBAddReglage_Action();
    void PBRemoveReglage_Action();

    void creerControles();
    void ajouterLigneReglage(const QString& nom);
    void selectionnerLigne(int row);
    void editerLigne(int row);
    [[nodiscard]] int ligneDe(const QString& nom) const;
    void activerBoutonRetirer();
    // After a setting has gone or changed name, the default name follows to the one shown.
    void suivreDefaut(const QString& ancien);
    [[nodiscard]] MPrefsListePage::Valeurs valeursAffichees() const;

    MPrefsListePage::Libelle m_libelle;
    QString m_dernierReglageColonne;
    QStringList m_listeColonnes;
    bool m_remplissage = false; // rows or texts changed by the page itself

    QTableWidget* LBListeReglages = nullptr;
    QWidget* CReglagesListe = nullptr;
    QPushButton* PBAddReglage = nullptr;
    QPushButton* PBRemoveReglage = nullptr;
    QTreeWidget* LBListeChamps = nullptr;
    QLabel* StaticText42 = nullptr;
    QComboBox* PMPoliceListe = nullptr;
    QLabel* StaticText43 = nullptr;
    QComboBox* PMTailleListe = nullptr;
    QLabel* Label11 = nullptr;
    QWidget* SCOrientation = nullptr;
    QButtonGroup* segmentsOrientation = nullptr;
    QCheckBox* CBNoteGraphique = nullptr;
};
