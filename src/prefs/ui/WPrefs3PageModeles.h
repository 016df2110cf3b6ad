#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class WPrefs3Forme;

// The cover-template page and the site-theme page: the same group of a list and its buttons,
// under the page's note. The site themes have one button more, to edit a theme.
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

    // Lists the templates: the cover-template files without ".XML", or the theme folders.
    void Ouvrir();

    QLabel* STNote = nullptr;
    QGroupBox* GroupBox = nullptr;
    QTableWidget* LBListe = nullptr;
    QPushButton* PBRenommer = nullptr;
    QPushButton* PBSupprimer = nullptr;
    QPushButton* PBEditer = nullptr; // site themes only

private:
    void activerBoutons();

    Sorte m_sorte;
};
