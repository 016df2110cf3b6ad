/*
 * Builds the error window from the values in MErreurs and keeps it open until its button is
 * pressed. The constructor makes the widgets, then the three Open methods copy title, detail and
 * code into the labels once, so the values must be stored before construction. An event filter
 * paints the icon on a plain child widget.
 */
#include "WMessageErreur.h"

#include "MErreurs.h"
#include "lsCommuns.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {

QLabel* nouveauLibelle(QWidget* parent, const char* nom, const QRect& place)
{
    auto* libelle = new QLabel(parent);
    libelle->setObjectName(QString::fromUtf8(nom));
    libelle->setGeometry(place);
    libelle->setTextFormat(Qt::PlainText); // messages may hold "<": never read as markup
    libelle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    libelle->setTextInteractionFlags(Qt::NoTextInteraction);
    return libelle;
}

} // namespace

WMessageErreur::WMessageErreur(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WMessageErreur"));
    setWindowTitle(QStringLiteral("Erreur"));
    setFixedSize(547, 287);
    setModal(true);

    STTitre = nouveauLibelle(this, "STTitre", QRect(66, 20, 326, 18));
    STTitre->setWordWrap(true);
    QFont gras = STTitre->font();
    gras.setBold(true);
    STTitre->setFont(gras);

    PBOK = new QPushButton(lsCommuns::kOK(), this);
    PBOK->setObjectName(QStringLiteral("PBOK"));
    PBOK->setGeometry(427, 247, 100, 20);
    PBOK->setDefault(true);

    Canvas1 = new QWidget(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(15, 20, 32, 32);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1->installEventFilter(this);

    STDetail = nouveauLibelle(this, "STDétail", QRect(66, 42, 461, 201));
    STDetail->setWordWrap(true);

    STCode = nouveauLibelle(this, "STCode", QRect(66, 247, 343, 20));
    STCode->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); // on the line of PBOK's caption
    QFont petite = STCode->font();
    petite.setPointSizeF(petite.pointSizeF() * 0.85);
    STCode->setFont(petite);

    connect(PBOK, &QPushButton::clicked, this, &WMessageErreur::PBOK_Action);

    STTitre_Open();
    STDetail_Open();
    STCode_Open();
}

// Left empty because QDialog sends both Escape and a close request here. accept() does not pass
// through reject(), so the button still closes the window.
void WMessageErreur::reject() {}

bool WMessageErreur::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Canvas1 && event->type() == QEvent::Paint) {
        Canvas1_Paint();
        // True ends the event here, so Canvas1 does not handle the paint as well. Painting on it
        // from a filter works because its paint event is in progress.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void WMessageErreur::STTitre_Open()
{
    STTitre->setText(MErreurs::ErreurTitre);
}

void WMessageErreur::STDetail_Open()
{
    // Database messages put a carriage return before their text: show it as a line break.
    QString detail = MErreurs::ErreurDetail;
    // The pair goes first: "A\r\nB" becomes one line break, where replacing the single returns
    // first would give two.
    detail.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    STDetail->setText(detail);
}

void WMessageErreur::STCode_Open()
{
    // A code of 12 gives the caption followed by " = 12"; 0 leaves the label blank.
    if (MErreurs::ErreurCode != 0)
        STCode->setText(lsCommuns::kCode() + QStringLiteral(" = ") + QString::number(MErreurs::ErreurCode));
    else
        STCode->clear();
}

void WMessageErreur::PBOK_Action()
{
    accept();
}

void WMessageErreur::Canvas1_Paint()
{
    QPainter peintre(Canvas1);
    const QIcon icone = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
    // The size is logical: at a ratio of 2 the pixmap can hold 64 x 64 pixels and still cover 32 x
    // 32 on the widget.
    peintre.drawPixmap(0, 0, icone.pixmap(QSize(32, 32), devicePixelRatio()));
}
