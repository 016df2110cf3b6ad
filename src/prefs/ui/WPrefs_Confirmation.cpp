/*
 * Asks for confirmation before the profile selected on the profiles page is removed. The
 * constructor builds the controls and ends with Event_Open, which asks the page which warning
 * fits; the selection must therefore be made before the dialog is created. Only PBSupprimer_Action
 * changes anything, by calling back into the page, which has to outlive the dialog.
 */
#include "WPrefs_Confirmation.h"

#include "WPrefs3PageProfils.h"
#include "lsCommuns.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

WPrefs_Confirmation::WPrefs_Confirmation(WPrefs3PageProfils& page, QWidget* parent)
    : QDialog(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("WPrefs_Confirmation"));
    setWindowTitle(kSuppressionDUnProfil());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Blocks the parent's window while the question is open, so the user cannot select another
    // profile there in the meantime.
    setWindowModality(Qt::WindowModal);
    setFixedSize(474, 155);

    const auto place = [](QWidget* w, const char* nom, int x, int y, int largeur, int hauteur) {
        w->setObjectName(QLatin1String(nom));
        w->setGeometry(x, y, largeur, hauteur);
    };
    StaticText1 = new QLabel(kSuppressionDUnProfil(), this);
    place(StaticText1, "StaticText1", 96, 20, 360, 18);
    QFont gras = StaticText1->font();
    gras.setBold(true);
    StaticText1->setFont(gras);
    StaticText1->setWordWrap(true);
    PBAnnuler = new QPushButton(lsCommuns::kNePasSupprimer(), this);
    place(PBAnnuler, "PBAnnuler", 316, 115, 140, 20);
    PBAnnuler->setDefault(true);
    PBSupprimer = new QPushButton(lsCommuns::kSupprimer(), this);
    place(PBSupprimer, "PBSupprimer", 159, 115, 140, 20);
    // Keeps Return from removing the profile, even when this button has the focus.
    PBSupprimer->setAutoDefault(false);
    Canvas1 = new QWidget(this);
    place(Canvas1, "Canvas1", 20, 20, 64, 64);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    // Canvas1 is a plain QWidget with no paintEvent of its own here; eventFilter draws its icon.
    Canvas1->installEventFilter(this);
    STMessageAvertissement = new QLabel(kMessageAideSuppressionProfil(), this);
    place(STMessageAvertissement, "STMessageAvertissement", 96, 42, 358, 54);
    STMessageAvertissement->setWordWrap(true);
    STMessageAvertissement->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QWidget::setTabOrder(PBAnnuler, PBSupprimer);

    connect(PBAnnuler, &QPushButton::clicked, this, &WPrefs_Confirmation::PBAnnuler_Action);
    connect(PBSupprimer, &QPushButton::clicked, this, &WPrefs_Confirmation::PBSupprimer_Action);
    Event_Open();
}

void WPrefs_Confirmation::Event_Open()
{
    // Replaces the text given at construction: the warning of permanent erasure appears only for
    // an internal database.
    STMessageAvertissement->setText(m_page.selectionBaseInterne() ? kMessageAideSuppressionProfilDefinitif()
                                                                  : kMessageAideSuppressionProfil());
    PBAnnuler->setFocus(Qt::OtherFocusReason);
}

void WPrefs_Confirmation::PBAnnuler_Action()
{
    // Escape and Return both keep the profile.
    done(QDialog::Rejected);
}

void WPrefs_Confirmation::PBSupprimer_Action()
{
    // The removal comes first, so a caller that receives Accepted finds the profile already gone
    // from the page.
    m_page.RetirerSelection();
    done(QDialog::Accepted);
}

bool WPrefs_Confirmation::eventFilter(QObject* objet, QEvent* evenement)
{
    if (objet == Canvas1 && evenement->type() == QEvent::Paint) {
        // Painting on Canvas1 is allowed here because the filter runs during its paint event.
        // Returning true ends that event; an icon smaller than 64 pixels sits in the top-left
        // corner.
        QPainter p(Canvas1);
        const QIcon stop = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
        p.drawPixmap(0, 0, stop.pixmap(64, 64));
        return true;
    }
    return QDialog::eventFilter(objet, evenement);
}
