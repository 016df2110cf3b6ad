#pragma once

#include "cvxPublishClient.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class cvxDBSearch;
class cvxDownArrow;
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

    explicit WPublier(QWidget* parent = nullptr, int timeoutMs = cvxPublishClient::kDefaultTimeoutMs);
    ~WPublier() override;

    // The one publishing window, made when there is none; it ends when it closes.
    [[nodiscard]] static WPublier* instance(QWidget* parent = nullptr);

    // The searches of the side panel, and the row published by default; the button shows the
    // caption when one is given, else that row's name.
    void setRecherches(const QList<Recherche>& recherches, int defaut, const QString& caption = {});

    // Starts a run: the site's address and the opening lines; without an address, the way to the settings.
    void lancePublication();
    // Compares the chosen search's films with the site's list and fills the queue.
    void compareDB();
    void activerBoutons(bool actif);

    // The run: its step, the site's films, the queue and the force flag live in the client.
    [[nodiscard]] cvxPublishClient* client() const { return m_client; }
    int indiceLibrairie = 0;

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QGroupBox* GBOptions = nullptr;
    QLabel* STPublier = nullptr;
    QLabel* STSitePublication = nullptr;
    QLabel* STPubURLSite = nullptr;
    QLabel* STAideAdresseServeur = nullptr;
    cvxDownArrow* DownArrowLibrairie = nullptr;
    cvxLBProcessing* LBProcess = nullptr;
    QProgressBar* PBTraitement = nullptr;
    QPushButton* PBRecherche = nullptr;
    QCheckBox* CBForcerMAJ = nullptr;
    QPushButton* PBPublier = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBModifierReglages = nullptr;
    QTimer* TimerLancement = nullptr;

public slots:
    void PBPublier_Action();
    void PBModifierReglages_Action();
    void PBAnnuler_Action();
    void CBForcerMAJ_Action();
    void TimerLancement_Action();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens the site's address as stored, its query kept, in the browser.
    void STPubURLSite_MouseDown();
    // Shows the site's address without its login or key, which the browser then asks for itself.
    void montrerAdresse(const QString& adresse);
    void choisirRecherche(int row);

    cvxPublishClient* m_client;
    // The site's address as stored: the label shows it cut, and a cut address may lead elsewhere.
    QString m_adresse;
    QList<Recherche> m_recherches;
    QMenu* m_menu = nullptr;
    bool m_started = false;
    // A run stopped: what the site holds is no longer known, so Publish starts a new run, and a
    // changed option waits for the list it brings.
    bool m_relancer = false;
};
