#pragma once

#include <QDialog>
#include <QImage>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

// The poster-shrink window: offers to reduce a poster wider than 600 pixels, showing its size and
// weight before and after, and can keep the choice as the profile's rule. It has no close box and
// no cancel: OK is the way out. Each check that asks gets a new window.
class WReduireTailleImage : public QDialog
{
    Q_OBJECT

public:
    explicit WReduireTailleImage(const QImage& image, QWidget* parent = nullptr);

    // Shows the window modally for the picture and gives the picture to keep: the picture as
    // given unless OK chose a reduction that could be made.
    [[nodiscard]] static QImage ReductionImage(const QImage& image, QWidget* parent = nullptr);

    QImage image_controlee;
    QImage image_retour;
    qint64 ReductionAffiche = 600;

    QWidget* Canvas1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText4 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* BBReduireAffiche = nullptr;
    QWidget* DownArrowTailleAffiche = nullptr;
    QFrame* Separator1 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* STAvant = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* STApres = nullptr;
    QCheckBox* CBNePlusDemander = nullptr;
    QPushButton* PBReduire = nullptr;

    // The caption of a choice: "Do nothing" for -1, else the width's.
    [[nodiscard]] static QString Libelle(qint64 largeur);

public slots:
    void reject() override;
    void BBReduireAffiche_Action();
    void PBReduire_Action();

private:
    void choisir(qint64 largeur);
    [[nodiscard]] QImage reduite(qint64 largeur) const;
};
