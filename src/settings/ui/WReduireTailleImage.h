#pragma once

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QToolButton;

// The poster-shrink window: offers to reduce a poster wider than allowed, showing its size and
// weight before and after. It has no close box: it is left through its reduce button.
class WReduireTailleImage : public QDialog
{
    Q_OBJECT

public:
    explicit WReduireTailleImage(const QImage& image, QWidget* parent = nullptr);

    // Shows the window modally for the picture and gives the picture to keep.
    [[nodiscard]] static QImage ReductionImage(const QImage& image, QWidget* parent = nullptr);

    // The picture the chosen width gives; the picture itself for "Do nothing".
    [[nodiscard]] QImage resultat() const;

public slots:
    void reject() override;

private slots:
    void BBReduireAffiche_Action();

private:
    void choisirLargeur(qint64 largeur, const QString& libelle);

    QImage m_image;
    qint64 m_largeur = 0;
    QLabel* STTailleAvant = nullptr;
    QLabel* STTailleApres = nullptr;
    QToolButton* BBReduireAffiche = nullptr;
    QCheckBox* CBMemoriser = nullptr;
};
