#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// Asks once more before films are deleted for good; its box switches these questions off for the
// active profile.
class WSuppDefinitive : public QDialog
{
    Q_OBJECT

public:
    // n films are about to go; titre is the one film's sort title when n is 1.
    WSuppDefinitive(qint64 n, const QString& titre, QWidget* parent = nullptr);

    // Shows the dialog modally; true only after "Remove".
    [[nodiscard]] bool DemanderConfirmation();

    // What the labels name: the one film between apostrophes, or the count.
    [[nodiscard]] static QString TexteFilms(qint64 n, const QString& titre);

    bool bConfirmer = false;

    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QPushButton* PBNePasSupprimer = nullptr;
    QPushButton* PBSupprimer = nullptr;
    QCheckBox* CBNePlusConfirmer = nullptr;
    QLabel* Canvas1 = nullptr;

public slots:
    void PBNePasSupprimer_Action();
    void PBSupprimer_Action();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enregistrerChoix();
};
