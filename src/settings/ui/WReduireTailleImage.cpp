/*
 * Runs a modal window that shows a picture's size before and after reduction and hands back the
 * picture to keep. The constructor stores the picture and previews the proposed width; a choice in
 * the width menu updates the caption, the remembered width and the preview, and OK scales once
 * more to make the result. ReductionImage() wraps this in one call and falls back to the given
 * picture when no result was made. With the box ticked, OK also stores the width as the profile's
 * rule.
 */
#include "WReduireTailleImage.h"

#include "CommunImages.h"
#include "CommunTextes.h"
#include "MErreurs.h"
#include "MPref2.h"
#include "MPref2Texts.h"
#include "lsCommuns.h"
#include "lsConfirmations.h"
#include "lsRechercheInternet.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {

// The platform's stop icon, 32 x 32.
class IconeStop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size()));
    }
};

// The small arrow that marks the width button as a menu; clicks go through to the button.
class FlecheBas : public QWidget
{
public:
    explicit FlecheBas(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::ButtonText));
        // Points down: in its 8 x 4 place the corners are (0,0), (8,0) and (4,4).
        painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(width(), 0), QPointF(width() / 2.0, height())}));
    }
};

QLabel* droite(QLabel* label)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

template <typename T> T* nomme(T* controle, const char* nom)
{
    controle->setObjectName(QLatin1String(nom));
    return controle;
}

} // namespace

WReduireTailleImage::WReduireTailleImage(const QImage& image, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WReduireTailleImage"));
    setWindowTitle(lsCommuns::kInformation());
    setModal(true);
    setFixedSize(526, 267);

    Canvas1 = nomme(new IconeStop(this), "Canvas1");
    Canvas1->setGeometry(20, 20, 32, 32);
    StaticText2 = nomme(new QLabel(lsRechercheInternet::kLaTailleAfficheEstTropImportante(), this), "StaticText2");
    QFont gras = StaticText2->font();
    gras.setBold(true);
    StaticText2->setFont(gras);
    StaticText2->setGeometry(70, 20, 436, 20);
    StaticText4 = nomme(new QLabel(lsRechercheInternet::kMessageTailleAfficheImportante(), this), "StaticText4");
    StaticText4->setWordWrap(true);
    StaticText4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText4->setGeometry(70, 44, 436, 36);

    GroupBox1 = nomme(new QGroupBox(this), "GroupBox1");
    GroupBox1->setGeometry(20, 88, 486, 120);
    StaticText1 = nomme(droite(new QLabel(lsRechercheInternet::kPourCetteAffiche(), GroupBox1)), "StaticText1");
    StaticText1->setGeometry(10, 14, 140, 24);
    BBReduireAffiche = nomme(new QPushButton(GroupBox1), "BBReduireAffiche");
    BBReduireAffiche->setGeometry(160, 12, 300, 28);
    // Push buttons in a dialog are auto-default, so with the focus here Return would open the menu
    // instead of pressing OK.
    BBReduireAffiche->setAutoDefault(false);
    DownArrowTailleAffiche = nomme(new FlecheBas(BBReduireAffiche), "DownArrowTailleAffiche");
    // On the 300-wide button this leaves 10 pixels to the right, and on its 28-pixel height 12
    // above and 12 below.
    DownArrowTailleAffiche->setGeometry(282, 12, 8, 4);
    Separator1 = nomme(new QFrame(GroupBox1), "Separator1");
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    Separator1->setGeometry(10, 50, 466, 4);
    StaticText5 = nomme(droite(new QLabel(lsConfirmations::kAvant(), GroupBox1)), "StaticText5");
    StaticText5->setGeometry(10, 62, 140, 20);
    STAvant = nomme(new QLabel(QStringLiteral("N/A"), GroupBox1), "STAvant");
    STAvant->setGeometry(160, 62, 316, 20);
    StaticText6 = nomme(droite(new QLabel(lsConfirmations::kApres(), GroupBox1)), "StaticText6");
    StaticText6->setGeometry(10, 88, 140, 20);
    STApres = nomme(new QLabel(QStringLiteral("N/A"), GroupBox1), "STApres");
    STApres->setGeometry(160, 88, 316, 20);

    CBNePlusDemander = nomme(new QCheckBox(lsConfirmations::kMemoriserReglage(), this), "CBNePlusDemander");
    CBNePlusDemander->setGeometry(20, 225, 300, 22);
    PBReduire = nomme(new QPushButton(lsCommuns::kOK(), this), "PBReduire");
    PBReduire->setGeometry(411, 222, 95, 28);
    PBReduire->setDefault(true);

    // BBReduireAffiche_Open: the caption agrees with the proposed width.
    BBReduireAffiche->setText(Libelle(Commun::kLargeurDemandeReduction));
    connect(BBReduireAffiche, &QPushButton::clicked, this, &WReduireTailleImage::BBReduireAffiche_Action);
    connect(PBReduire, &QPushButton::clicked, this, &WReduireTailleImage::PBReduire_Action);

    // Must be set before reduite(), which scales this member; the preview below would otherwise
    // work on a null image.
    image_controlee = image;
    ReductionAffiche = Commun::kLargeurDemandeReduction;
    STAvant->setText(Commun::CalculTailleImage(image_controlee));
    STApres->setText(Commun::CalculTailleImage(reduite(ReductionAffiche)));
}

QImage WReduireTailleImage::ReductionImage(const QImage& image, QWidget* parent)
{
    // The window lives on the stack, so the result is read before it is destroyed on return. The
    // value of exec() isn't needed, because a null image_retour already says that no result was
    // made.
    WReduireTailleImage fenetre(image, parent);
    fenetre.exec();
    // Closed some other way than OK, or a reduction that failed: the poster as given.
    return fenetre.image_retour.isNull() ? image : fenetre.image_retour;
}

QString WReduireTailleImage::Libelle(qint64 largeur)
{
    if (largeur == Commun::kRegleNeJamaisReduire)
        return MPref2::kNeRienFaire();
    return Commun::LibelleDynamique(MPref2::kReduireLaLargeur(), QString::number(largeur));
}

QImage WReduireTailleImage::reduite(qint64 largeur) const
{
    if (largeur == Commun::kRegleNeJamaisReduire)
        return image_controlee;
    // Scaling starts from a copy, so image_controlee keeps its full size and trying a larger width
    // after a smaller one loses no detail.
    QImage source = image_controlee;
    return Commun::ModifierEchelleImage(source, largeur, source.height());
}

// QDialog calls reject() for Escape and for a close request, so this empty body keeps the window
// open in both cases.
void WReduireTailleImage::reject()
{
    // No way out but OK.
}

void WReduireTailleImage::BBReduireAffiche_Action()
{
    // Built again at each click, because the tick marks the choice shown at that moment.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("MenuLargeurs"));
    for (const qint64 largeur : Commun::LargeursReduction()) {
        QAction* action = menu.addAction(Libelle(largeur));
        action->setData(largeur);
        action->setCheckable(true);
        // Captions can be compared because the button and the menu take theirs from the same
        // Libelle().
        action->setChecked(action->text() == BBReduireAffiche->text());
        if (largeur == Commun::kRegleNeJamaisReduire)
            menu.addSeparator();
    }
    const QAction* choisie = menu.exec(BBReduireAffiche->mapToGlobal(QPoint(0, BBReduireAffiche->height())));
    // Dismissed without a choice: caption, width and preview stay as they were.
    if (choisie == nullptr)
        return;
    BBReduireAffiche->setText(choisie->text());
    // The action belongs to the menu, which lives until the end of this function, so its data can
    // still be read here.
    choisir(choisie->data().toLongLong());
}

void WReduireTailleImage::choisir(qint64 largeur)
{
    ReductionAffiche = largeur;
    // The scaled picture serves for its size text alone and is dropped; OK makes its own.
    STApres->setText(Commun::CalculTailleImage(reduite(largeur)));
}

void WReduireTailleImage::PBReduire_Action()
{
    // Scaled again from the picture under check, never from an earlier copy.
    image_retour = reduite(ReductionAffiche);
    // A reduction that failed keeps the picture as it was and skips the saving of the rule, even
    // with the box ticked.
    if (image_retour.isNull())
        image_retour = image_controlee;
    else if (CBNePlusDemander->isChecked()) {
        MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/reduire_affiches_taille_max"),
                                          ReductionAffiche);
        cvxError erreur;
        // The rule has been set by now; a failed write is shown, and the window still closes with
        // the reduced picture.
        if (!MPref2::PreferencesWrite(&erreur))
            MErreurs::Afficher(erreur);
    }
    accept();
}
