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

private:
    bool m_remplissage = false;
};
