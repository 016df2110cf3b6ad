#pragma once

#include <QList>
#include <QWidget>

#include <utility>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class WPrefs3Forme;

// The Internet-scripts page: the built-in sources with TMDb's languages, and the search scripts.
// The source boxes and the language ticks go to the settings store as soon as they change.
class WPrefs3PageScripts : public QWidget
{
    Q_OBJECT

public:
    WPrefs3PageScripts(WPrefs3Forme& forme, QWidget* parent);

    void Ouvrir();
    // Sets the source boxes and the language ticks from the global settings.
    void Charger();
    // Each TMDb row: its tag and whether it is ticked.
    [[nodiscard]] QList<std::pair<QString, bool>> lignesTMDb() const;

    QLabel* StaticText35 = nullptr;
    QGroupBox* GroupBox21 = nullptr;
    QCheckBox* CBDVDfr = nullptr;
    QCheckBox* CBMovieCovers = nullptr;
    QCheckBox* CBActiverTMDB = nullptr;
    QTableWidget* LBTMDB = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox22 = nullptr;
    QTableWidget* LBScripts = nullptr;
    QPushButton* BBMiseAJourListe = nullptr;
    QPushButton* BBToutDecocher = nullptr;
    QPushButton* PBToutCocher = nullptr;

    void LBTMDB_Open();
    void LBScripts_Open();
    void CBDVDfr_Action();
    void CBMovieCovers_Action();
    void CBActiverTMDB_Action();
    void LBTMDB_CellAction(QTableWidgetItem* item);

    // Fills the script list from the two sub-folders, sorted on the site's name.
    void InitListeScripts();
    void LBScripts_CellAction(QTableWidgetItem* item);
    void PBToutCocher_Action();
    void BBToutDecocher_Action();
    // Compares the installed scripts with the catalogue copy and shows the scripts manager with
    // what is to do; "All scripts are up-to-date!" only when the comparison ran and found nothing.
    void BBMiseAJourListe_Action();

private:
    // Moves the row's script into "Actifs" or "Inactifs"; false after a message (the row's tick
    // then shows where its file lies).
    bool placer(int ligne, bool actif);
    void cocherTout(bool actif);
    void LBScripts_HeaderClick(int colonne);

    void trier(int colonne, Qt::SortOrder ordre);

    bool m_remplissage = false;
    int m_colonneTri = -1;
    Qt::SortOrder m_ordreNom = Qt::AscendingOrder; // the site-name column's direction
    Qt::SortOrder m_ordreTri = Qt::AscendingOrder;
};
