#pragma once

#include "cvxEditionMultiple.h"
#include "cvxFilmRun.h"
#include "cvxRunGuard.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class PBSelectionZone;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTimer;
class cvxComboBox;
class cvxDatabase;
class cvxDownArrow;
class cvxTextField;
class cvxTopTitle;
class cvxUpDownArrows;

// The multiple-film edit: new values for chosen fields of every film of the selection, written
// one film per tick of a 10 ms single-shot timer. Each opening is a new window.
class WEditionMultiple : public QDialog
{
    Q_OBJECT

public:
    // The films are the database's selectedID, which must not change while the window is open.
    WEditionMultiple(cvxDatabase& base, QWidget* parent = nullptr);

    // Opens the window modally over the parent on the program-wide database's selection, the
    // films named in the run's end by titreFilm. What the run did, once it ran.
    struct Fin
    {
        cvxRunTally bilan;
        qint64 modifies = 0;
    };
    static std::optional<Fin> Afficher(QWidget* parent, const std::function<QString(qint64)>& titreFilm = {});

    bool bStopper = false;
    qint64 indice = 0;
    // The titles the list shows, for the films the run's end names.
    std::function<QString(qint64)> titreFilm;
    // Once the run has ended.
    [[nodiscard]] const std::optional<Fin>& Resultat() const { return mFin; }
    // A pick list could not be read as the window opened (told then): the command opens nothing.
    [[nodiscard]] bool LectureEchouee() const { return mLectureEchouee; }

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QLabel* STMessageEntete = nullptr;
    QGroupBox* GBInformationsFilm = nullptr;
    QGroupBox* GBSupport = nullptr;
    QGroupBox* GBEntree = nullptr;

    cvxComboBox* CBGenre = nullptr;
    cvxComboBox* CBPays = nullptr;
    cvxTextField* EFAnnee = nullptr;
    QTextEdit* EFCommentaires = nullptr;
    QComboBox* PMNote = nullptr;
    QCheckBox* CBFilmVu = nullptr;
    cvxTextField* EFReference = nullptr;
    cvxComboBox* CBSupport = nullptr;
    cvxComboBox* CBEdition = nullptr;
    cvxTextField* EFNbDVD = nullptr;
    cvxUpDownArrows* UpDownArrows1 = nullptr;
    PBSelectionZone* PBZone = nullptr;
    cvxDownArrow* DownArrowZone = nullptr;
    cvxComboBox* CBLangue = nullptr;
    cvxComboBox* CBSousTitres = nullptr;
    cvxComboBox* CBAudio = nullptr;
    cvxComboBox* CBEntreeType = nullptr;
    cvxComboBox* CBEntreeSource = nullptr;
    cvxTextField* EFDateAchat = nullptr;

    // The apply boxes, by field.
    std::array<QCheckBox*, cvxEditionMultiple::kNombreChamps> CBC{};
    QCheckBox* CBCGenre = nullptr;
    QCheckBox* CBCPays = nullptr;
    QCheckBox* CBCAnnee = nullptr;
    QCheckBox* CBCCommentaires = nullptr;
    QCheckBox* CBCNote = nullptr;
    QCheckBox* CBCFilmVu = nullptr;
    QCheckBox* CBCReference = nullptr;
    QCheckBox* CBCSupport = nullptr;
    QCheckBox* CBCEdition = nullptr;
    QCheckBox* CBCNbSupports = nullptr;
    QCheckBox* CBCZone = nullptr;
    QCheckBox* CBCLangues = nullptr;
    QCheckBox* CBCSousTitres = nullptr;
    QCheckBox* CBCAudio = nullptr;
    QCheckBox* CBCEntreeType = nullptr;
    QCheckBox* CBCEntreeSource = nullptr;
    QCheckBox* CBCEntreeDate = nullptr;

    QStackedWidget* PPBarreEtat = nullptr;
    QLabel* STAttention = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QPushButton* PBOK = nullptr;
    QProgressBar* PBEtat = nullptr;
    QLabel* STEtat = nullptr;
    QPushButton* PBArreter = nullptr;
    QTimer* TimerMiseAJour = nullptr;

    // The values of the ticked fields as the controls show them now.
    [[nodiscard]] cvxEditionMultiple::Saisie Saisie() const;

public slots:
    void UpDownArrows1_Up();
    void UpDownArrows1_Down();
    void PBOK_Action();
    void PBAnnuler_Action();
    void PBArreter_Action();
    void TimerMiseAJour_Action();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void Event_Open();
    QCheckBox* caseApplication(QWidget* parent, cvxEditionMultiple::Champ champ, const char* nom);

    cvxDatabase& mBase;
    cvxEditionMultiple::Colonnes mColonnes;
    std::unique_ptr<cvxFilmRun> mRun;
    // While the run goes, it owns the program; the close box is Stop.
    std::unique_ptr<cvxRunGuard> mGarde;
    std::optional<Fin> mFin;
    bool mLectureEchouee = false;
};
