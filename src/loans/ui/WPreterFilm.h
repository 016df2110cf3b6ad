#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class cvxDatabase;
class cvxTopTitle;

// The lend dialog: a borrower, picked from the earlier loans or typed, and a loan date that
// starts as today's. OK lends the film and closes; Cancel closes without a change.
class WPreterFilm : public QDialog
{
    Q_OBJECT

public:
    // A new dialog over the parent for one film of the database.
    WPreterFilm(cvxDatabase& db, qint64 filmID, QWidget* parent = nullptr);
    // The earlier borrowers were read as the dialog was made; a failure was told then, and the
    // dialog is not to be shown.
    [[nodiscard]] bool EmprunteursLus() const { return mEmprunteurs.has_value(); }

    // Said when OK finds the film already lent.
    [[nodiscard]] static QString kDejaPrete();

    QPushButton* PBOK = nullptr;
    QPushButton* PBAnnuler = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CBEmprunteur = nullptr;
    QLineEdit* EFDateEmprunt = nullptr;
    cvxTopTitle* Canvas1 = nullptr;

public slots:
    void PBOK_Action();
    void PBAnnuler_Action();
    void CBEmprunteur_Open();
    void CBEmprunteur_TextChanged();
    void EFDateEmprunt_Open();
    void EFDateEmprunt_TextChange();

private:
    [[nodiscard]] static QString formatDates();

    cvxDatabase& mDb;
    qint64 mFilmID;
    std::optional<QStringList> mEmprunteurs;
};
