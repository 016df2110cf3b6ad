/*
 * Builds a modal question with a picture, two texts, two buttons and a tick box, and reports the
 * answer through bConfirmer. DemanderConfirmation clears that flag, runs the dialog and returns
 * the flag, which PBSupprimer_Action alone raises. Both buttons go through enregistrerChoix before
 * closing, so a ticked box counts whichever answer is given.
 */
#include "WSuppDefinitive.h"

#include "CommunTextes.h"
#include "CommunUI.h"
#include "MPref2.h"
#include "lsCommuns.h"
#include "lsPrincipal.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

WSuppDefinitive::WSuppDefinitive(qint64 n, const QString& titre, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WSuppDefinitive"));
    setWindowTitle(lsPrincipal::kSupprimerDefinitivement());
    // With the title bar as the one decoration asked for, there is no close box: the user answers
    // by button or by key.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(570, 200);

    const QString films = TexteFilms(n, titre);
    StaticText1 = new QLabel(Commun::LibelleDynamique(lsPrincipal::kVousAllezSupprimerDefinitivement(), films), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(55, 14, 495, 32);
    StaticText1->setTextFormat(Qt::PlainText); // holds the film's title
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);

    StaticText2 = new QLabel(lsPrincipal::kPerteHistorique() + QLatin1String("\n\n") +
                                 Commun::LibelleDynamique(lsPrincipal::kConfirmerSuppressionDefinitive(), films),
                             this);
    StaticText2->setObjectName(QStringLiteral("StaticText2"));
    StaticText2->setGeometry(55, 58, 495, 90);
    StaticText2->setWordWrap(true);
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PBNePasSupprimer = new QPushButton(lsCommuns::kNePasSupprimer(), this);
    PBNePasSupprimer->setObjectName(QStringLiteral("PBNePasSupprimer"));
    PBNePasSupprimer->setGeometry(420, 160, 130, 24);
    // Return answers with the harmless choice.
    PBNePasSupprimer->setDefault(true);
    PBNePasSupprimer->setAutoDefault(true);

    PBSupprimer = new QPushButton(lsCommuns::kSupprimer(), this);
    PBSupprimer->setObjectName(QStringLiteral("PBSupprimer"));
    PBSupprimer->setGeometry(274, 160, 130, 24);
    // Without this, PBSupprimer would become the default button on taking the focus, and Return
    // would then delete.
    PBSupprimer->setAutoDefault(false);

    CBNePlusConfirmer = new QCheckBox(lsPrincipal::kNePlusConfirmerLesSuppressions(), this);
    CBNePlusConfirmer->setObjectName(QStringLiteral("CBNePlusConfirmer"));
    CBNePlusConfirmer->setGeometry(20, 160, 242, 24);

    Canvas1 = new QLabel(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(11, 14, 32, 32);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));

    setTabOrder(PBNePasSupprimer, PBSupprimer);
    setTabOrder(PBSupprimer, CBNePlusConfirmer);
    connect(PBNePasSupprimer, &QPushButton::clicked, this, &WSuppDefinitive::PBNePasSupprimer_Action);
    connect(PBSupprimer, &QPushButton::clicked, this, &WSuppDefinitive::PBSupprimer_Action);
}

// The title is used for exactly one film; with n = 3 it is ignored and "3" goes into the count
// label, and 0 takes that same path.
QString WSuppDefinitive::TexteFilms(qint64 n, const QString& titre)
{
    if (n != 1)
        return Commun::LibelleDynamique(lsCommuns::kFilms(), QString::number(n));
    return QLatin1Char('\'') + titre + QLatin1Char('\'');
}

// Writes only when the box is ticked, and only ever false: an unticked box leaves the stored
// preference as it was. A failed write is told, yet the caller goes on and closes with the answer
// given.
void WSuppDefinitive::enregistrerChoix()
{
    if (!CBNePlusConfirmer->isChecked())
        return;
    MPref2::PreferencesSetProfilValue(QStringLiteral("preferences_generales/confirmer_suppression"), false);
    cvxError error;
    if (!MPref2::PreferencesWrite(&error))
        Commun::AlertBox(error.message, this);
}

void WSuppDefinitive::PBNePasSupprimer_Action()
{
    enregistrerChoix();
    reject();
}

void WSuppDefinitive::keyPressEvent(QKeyEvent* event)
{
    // Escape presses "Don't remove", box included; any other way out stores nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // A click runs PBNePasSupprimer_Action and so stores the box; QDialog's own Escape would
        // call reject() directly and skip that.
        PBNePasSupprimer->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WSuppDefinitive::PBSupprimer_Action()
{
    enregistrerChoix();
    bConfirmer = true;
    accept();
}

bool WSuppDefinitive::DemanderConfirmation()
{
    // Cleared at each call, so a yes from an earlier showing cannot answer for this one.
    bConfirmer = false;
    exec();
    return bConfirmer;
}
