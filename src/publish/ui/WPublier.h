#pragma once

#include "cvxPublication.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class cvxDBSearch;
class cvxLBProcessing;
class cvxTopTitle;

// The publishing window: the run's log, the search to publish, the comparison of the local films
// with the site's, and the film records sent to the site.
class WPublier : public QDialog
{
    Q_OBJECT

public:
    // A search that can be published; no search stands for every film.
    struct Recherche
    {
        QString nom;
        std::shared_ptr<const cvxDBSearch> search;
    };

    explicit WPublier(QWidget* parent = nullptr);
    ~WPublier() override;

    // The searches of the side panel, and the row published by default.
    void setRecherches(const QList<Recherche>& recherches, int defaut);

    // Starts a run: the site's address and the opening lines; without an address, the way to the settings.
    void lancePublication();
    // The site's list has arrived: kept, logged and compared.
    void ListeDuSite(const cvxRemoteFilms& films);
    // Compares the chosen search's films with remoteID and fills the queue.
    void compareDB();
    // Adds a film's data to a publish request; false, with an error line, when it can't be read.
    [[nodiscard]] bool prepareData(const QString& filmID, cvxPublishRequest& request, bool bDelete);
    void activerBoutons(bool actif);

    QList<cvxPublishComparison::Entry> process;
    cvxRemoteFilms remoteID;
    cvxRemoteFilms remoteIDmem;
    int indiceLibrairie = 0;
    bool bForcerMAJ = false;
    qint64 etapeControle = 0;

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QLabel* STPubURLSite = nullptr;
    cvxLBProcessing* LBProcess = nullptr;
    QProgressBar* PBTraitement = nullptr;
    QPushButton* PBRecherche = nullptr;
    QCheckBox* CBForcerMAJ = nullptr;
    QPushButton* PBPublier = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBModifierReglages = nullptr;
    QTimer* TimerLancement = nullptr;

public slots:
    void PBModifierReglages_Action();
    void PBAnnuler_Action();
    void CBForcerMAJ_Action();
    void TimerLancement_Action();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placer();
    void choisirRecherche(int row);

    QList<Recherche> m_recherches;
    QMenu* m_menu = nullptr;
    bool m_started = false;
};
