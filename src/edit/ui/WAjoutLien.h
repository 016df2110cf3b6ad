#pragma once

#include "cvxLienFilm.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class cvxTextField;
class cvxTopTitle;

// The link editor: a film's trailer or film link as a web address, a file or a folder. It opens
// on the link it is given and hands the new one back on OK; each opening is a new window.
class WAjoutLien : public QDialog
{
    Q_OBJECT

public:
    // mode "BA" edits the trailer, any other the film link.
    WAjoutLien(const QString& mode, const cvxLienFilm::Lien& lien, QWidget* parent = nullptr);

    // Shows the editor modally; the link to write back, or nothing (Cancel, or a file or folder
    // tab without a choice).
    [[nodiscard]] static std::optional<cvxLienFilm::Lien> Editer(const QString& mode, const cvxLienFilm::Lien& lien,
                                                                 QWidget* parent);

    // The colours of a chosen path and of "(no selection)".
    static constexpr QRgb kCouleurChemin = 0x0F7FFE;
    static constexpr QRgb kCouleurAucun = 0x888888;

    cvxTopTitle* cvxTopTitle1 = nullptr;
    QTabWidget* TabPanelTypeLien = nullptr;
    QLabel* STAide = nullptr;
    cvxTextField* EFChemin = nullptr;
    QLabel* EFFichier = nullptr;
    QPushButton* PBFichier = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* EFDossier = nullptr;
    QPushButton* PBDossier = nullptr;
    QPushButton* PBValider = nullptr;
    QPushButton* PBAnnuler = nullptr;

    // The link OK gives for the form as it stands.
    [[nodiscard]] std::optional<cvxLienFilm::Lien> Resultat() const { return mResultat; }

public slots:
    void TabPanelTypeLien_Change();
    void PBFichier_Action();
    void PBDossier_Action();
    void PBValider_Action();
    void PBAnnuler_Action();

private:
    void Event_Open(const QString& mode, const cvxLienFilm::Lien& lien);
    static void montrer(QLabel* label, const std::optional<QString>& chemin);
    [[nodiscard]] static std::optional<QString> choix(const QLabel* label);

    std::optional<cvxLienFilm::Lien> mResultat;
};
