#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class WPrefs3Forme;

// The cover-template page and the site-theme page: the same group of a list and its buttons,
// under the page's note. The site themes have one button more, to edit a theme. What they do to
// the files is done at once; OK and Cancel neither wait for it nor undo it.
class WPrefs3PageModeles : public QWidget
{
    Q_OBJECT

public:
    enum class Sorte
    {
        Jaquettes,
        Sites,
    };

    WPrefs3PageModeles(Sorte sorte, WPrefs3Forme& forme, QWidget* parent);

    // Lists the templates: the cover-template files without ".XML", or the theme folders. Column
    // 0 shows the name and is edited in place; column 1, hidden, holds the name on the disk (and
    // for a cover template the file itself).
    void Ouvrir();

    QLabel* STNote = nullptr;
    QGroupBox* GroupBox = nullptr;
    QTableWidget* LBListe = nullptr;
    QPushButton* PBRenommer = nullptr;
    QPushButton* PBSupprimer = nullptr;
    QPushButton* PBEditer = nullptr; // site themes only

    void PBRenommer_Action();
    void PBSupprimer_Action();
    void PBEditer_Action();

private:
    void activerBoutons();
    // The end of an edit of a name: checks it and renames on the disk, or puts the old name back.
    void LBListe_CellLostFocus(QTableWidgetItem* item);
    void renommerJaquette(int ligne, const QString& nouveau);
    void renommerTheme(int ligne, const QString& nouveau);
    void ajouter(const QString& nom, const QString& fichier);
    void remettre(int ligne, const QString& message);
    [[nodiscard]] int ligneChoisie() const;

    Sorte m_sorte;
    bool m_remplissage = false;
};
