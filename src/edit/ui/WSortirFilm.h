#pragma once

#include "cvxProfileDatabase.h"
#include "cvxSortieFilm.h"

#include <QDialog>
#include <QList>

#include <functional>

#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
namespace cvxThreads {
class Group;
}
class QTimer;
class cvxComboBox;
class cvxDatabase;
class cvxRunGuard;
class cvxTextField;
class cvxTopTitle;

// The take-out window: marks the selected films as out of the collection, one per tick, or
// deletes them for good on a worker with a connection of its own. The main window hands in the
// selection and takes the end of a run through the signals.
class WSortirFilm : public QDialog
{
    Q_OBJECT

public:
    struct Contexte
    {
        QList<qint64> selectedID;  // the selected films, in list order
        QString titre;             // the one film's sort title, for a single film
        cvxDatabase* db = nullptr; // the program-wide database, for this thread only
        cvxProfileDatabase profil; // where the deletion worker connects
        // The titles the list shows, for the films a run names in its end.
        std::function<QString(qint64)> titreFilm;
    };

    WSortirFilm(const Contexte& contexte, QWidget* parent = nullptr);
    ~WSortirFilm() override;

    // The input check: false after the error window has shown every fault.
    [[nodiscard]] bool ControleFiche();
    // Deletes one film at once; false, after the error window, when it could not.
    bool SupprimerFilm(const QString& id);

    [[nodiscard]] bool bStopper() const;
    // A pick list could not be read as the window opened (told then): the command opens nothing.
    [[nodiscard]] bool LectureEchouee() const { return mLectureEchouee; }
    qint64 compteur = 0;
    qint64 indice = 0;
    QString gProgressionEtat;
    qint64 gProgressionMax = 0;
    qint64 gProgressionValeur = 0;

    QFrame* Separator2 = nullptr;
    QLabel* STTitre = nullptr;
    QFrame* Separator3 = nullptr;
    cvxTopTitle* cvxTopTitle1 = nullptr;
    QGroupBox* GBParametres = nullptr;
    cvxComboBox* CBSortieType = nullptr;
    cvxComboBox* CBLieuVente = nullptr;
    cvxTextField* EFDateVente = nullptr;
    cvxTextField* EFPrixVente = nullptr;
    QLabel* STSortieType1 = nullptr;
    QLabel* STDestinataire1 = nullptr;
    QLabel* STSortieDate1 = nullptr;
    QLabel* STSortiePrix1 = nullptr;
    QLabel* STSortieEuro1 = nullptr;
    QCheckBox* CBUtiliserParametres = nullptr;
    QRadioButton* RBMarquerCommeSorti = nullptr;
    QRadioButton* RBSupprimerDefinitivement = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBOK = nullptr;
    QPushButton* PBArreter = nullptr;
    QProgressBar* PBEtat = nullptr;
    QLabel* STEtat = nullptr;
    QTimer* TimerMarquerSorti = nullptr;
    QTimer* TimerSuppressionDefinitive = nullptr;

signals:
    // The end of a run, the window hidden and the run's end told: the films written or deleted,
    // for the main window's list, counters and status bar, which leaves the films of bilan not
    // done selected.
    void marquageTermine(qint64 compteur, const cvxRunTally& bilan);
    void suppressionTerminee(const QList<qint64>& supprimes, qint64 compteur, const cvxRunTally& bilan);
    // A film went through SupprimerFilm: the counters are to be made again.
    void compteursAMettreAJour();

public slots:
    void CBSortieType_Open();
    void CBLieuVente_Open();
    void RBMarquerCommeSorti_Action();
    void RBSupprimerDefinitivement_Action();
    void PBAnnuler_Action();
    void PBOK_Action();
    void PBArreter_Action();
    void TimerMarquerSorti_Action();
    void TimerSuppressionDefinitive_Action();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Event_Open();
    void remplirListe(cvxComboBox* liste, const char* colonne);
    bool mListeSignalee = false; // a pick list that could not be read was told
    bool mLectureEchouee = false;
    // The progress page, and the run owns the program until its end is told; the close box is
    // Stop meanwhile.
    void pageProgression();
    // The run is over: the program is the user's again.
    void finDeRun();
    // The end every run that counts shows.
    void afficherBilan(const cvxRunTally& bilan, const QString& faits, const QString& nonFaits);

    struct Suppression;
    Contexte mContexte;
    QString mFormatDates;
    std::shared_ptr<Suppression> mSuppression;
    std::unique_ptr<cvxThreads::Group> ThreadSuppressionDefinitive;
    std::unique_ptr<cvxFilmRun> mMarquage;
    std::unique_ptr<cvxRunGuard> mGarde;
};
