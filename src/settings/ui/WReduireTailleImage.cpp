#include "WReduireTailleImage.h"

#include "CommunImages.h"
#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "lsConfirmations.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

WReduireTailleImage::WReduireTailleImage(const QImage& image, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_image(image)
{
    setModal(true);
    STTailleAvant = new QLabel(Commun::CalculTailleImage(m_image), this);
    STTailleAvant->setObjectName(QStringLiteral("STTailleAvant"));
    STTailleApres = new QLabel(this);
    STTailleApres->setObjectName(QStringLiteral("STTailleApres"));
    CBMemoriser = new QCheckBox(lsConfirmations::kMemoriserReglage(), this);
    CBMemoriser->setObjectName(QStringLiteral("CBMemoriser"));

    BBReduireAffiche = new QToolButton(this);
    BBReduireAffiche->setObjectName(QStringLiteral("BBReduireAffiche"));
    BBReduireAffiche->setPopupMode(QToolButton::MenuButtonPopup);
    BBReduireAffiche->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(BBReduireAffiche);
    for (const qint64 largeur : Commun::LargeursReduction()) {
        const QString libelle = largeur == Commun::kRegleNeJamaisReduire
                                    ? MPref2::kNeRienFaire()
                                    : Commun::LibelleDynamique(MPref2::kReduireLaLargeur(), QString::number(largeur));
        QAction* action = menu->addAction(libelle);
        action->setData(largeur);
        connect(action, &QAction::triggered, this, [this, largeur, libelle] { choisirLargeur(largeur, libelle); });
        if (largeur == Commun::kRegleNeJamaisReduire)
            menu->addSeparator();
    }
    BBReduireAffiche->setMenu(menu);
    connect(BBReduireAffiche, &QToolButton::clicked, this, &WReduireTailleImage::BBReduireAffiche_Action);

    auto* tailles = new QFormLayout;
    tailles->addRow(lsConfirmations::kAvant(), STTailleAvant);
    tailles->addRow(lsConfirmations::kApres(), STTailleApres);
    auto* disposition = new QVBoxLayout(this);
    disposition->addLayout(tailles);
    disposition->addWidget(CBMemoriser);
    disposition->addWidget(BBReduireAffiche, 0, Qt::AlignRight);

    const qint64 proposee = Commun::kLargeurDemandeReduction;
    choisirLargeur(proposee, Commun::LibelleDynamique(MPref2::kReduireLaLargeur(), QString::number(proposee)));
}

QImage WReduireTailleImage::ReductionImage(const QImage& image, QWidget* parent)
{
    WReduireTailleImage fenetre(image, parent);
    fenetre.exec();
    return fenetre.resultat();
}

QImage WReduireTailleImage::resultat() const
{
    return Commun::ImageReduite(m_image, m_largeur);
}

void WReduireTailleImage::reject()
{
    // No way out but the reduce button.
}

void WReduireTailleImage::choisirLargeur(qint64 largeur, const QString& libelle)
{
    m_largeur = largeur;
    BBReduireAffiche->setText(libelle);
    STTailleApres->setText(Commun::CalculTailleImage(resultat()));
}

void WReduireTailleImage::BBReduireAffiche_Action()
{
    if (CBMemoriser->isChecked()) {
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/reduire_affiches_taille_max"),
                                          m_largeur);
        cvxSettingsError erreur;
        if (!MPref2::PreferencesWrite(&erreur))
            MErreurs::AfficherErreur(erreur.code, erreur.title, erreur.message);
    }
    accept();
}
