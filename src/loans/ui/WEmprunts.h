#pragma once

#include "LBHistoriqueRowClass.h"

#include <QDialog>
#include <QMap>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
namespace cvxThreads {
class Group;
}
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QFrame;
class cvxDBRecord;
class cvxHistoriquePrets;
class cvxTextField;
class cvxTopTitle;

// The loans window: the films lent at present, to check and return on a date or to print, and on
// its second page the loan history of the whole collection, gathered by a worker thread.
class WEmprunts : public QDialog
{
    Q_OBJECT

public:
    // The open loans window, or a new one with its lists filled.
    [[nodiscard]] static WEmprunts* instance();
    ~WEmprunts() override;

    // Shown modal within the parent; returns once it has closed.
    void Afficher(QWidget* parent);

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QTreeWidget* LBemprunts = nullptr;
    QPushButton* PBValider = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QLabel* STDateRetour = nullptr;
    cvxTextField* EFDateRetour = nullptr;
    QLabel* STEtat = nullptr;
    QFrame* Separator1 = nullptr;
    QPushButton* PBImprimer = nullptr;
    QLabel* STJoursEmprunts = nullptr;
    QPushButton* PBHistorique = nullptr;
    QPushButton* PBRetour = nullptr;
    QFrame* Separator2 = nullptr;
    QTreeWidget* LBHistorique = nullptr;
    QLabel* STEtatHistorique = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* PBAnnuler1 = nullptr;
    QPushButton* PBDecocher = nullptr;
    QPushButton* PBCocher = nullptr;
    std::unique_ptr<cvxThreads::Group> ThreadHistorique;
    QTimer* TimerHistorique = nullptr;

    qint64 gProgressionMax = 0;
    qint64 gProgressionValeur = 0;
    QMap<qint64, LBHistoriqueRowClass> LBHistoriqueCells;

    void AfficherEtat();
    // False when the loans could not be read: told, and the rows stay as they were.
    bool RemplirListeEmprunts();

signals:
    // A film was returned: its record as written.
    void filmRendu(const cvxDBRecord& film);
    // The return has ended; the message tells how many films were returned. relire is false after
    // a failure that lasts (a file another program holds): the database would only make a read wait.
    // films are those the return may have changed: returned, or kept apart after a write whose
    // answer was lost, whose rows show what is stored only once read again.
    void retourTermine(const QString& message, bool relire, const QList<qint64>& films);

public slots:
    void LBemprunts_CellAction(QTreeWidgetItem* item, int column);
    void LBemprunts_Change();
    void PBValider_Action();
    void PBAnnuler_Action();
    void PBImprimer_Action();
    void PBHistorique_Action();
    void PBRetour_Action();
    void PBAnnuler1_Action();
    void PBDecocher_Action();
    void PBCocher_Action();
    void TimerHistorique_Action();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WEmprunts();
    void CreateControls();
    void LBemprunts_Open();
    void EFDateRetour_Open();
    void LBHistorique_Open();
    void STEtatHistorique_Open();
    void Event_Open();
    void Event_Resized();
    void LargeursColonnes();
    void CocherTout(bool coche);
    void ArreteHistorique();
    [[nodiscard]] static QString FormatDates();

    std::unique_ptr<cvxHistoriquePrets> mHistorique;
    // The loans were read as the window was made: a window that could not read them does not open.
    bool mListeLue = false;
};
