/*
 * Shows a picture in a modal window that scrolls what does not fit. Afficher sizes and places a
 * window on the stack, then blocks in exec(). The scroll bars feed LastXScroll and LastYScroll,
 * which the canvas reads at each paint; resizing lays the children out again and recomputes how
 * far the bars may go. A press on the picture, or the button, closes the window.
 */
#include "WAffiche.h"

#include "cvxAfficheGeometrie.h"
#include "lsCommuns.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

using namespace cvxAfficheGeometrie;

namespace {

// Becomes null by itself when the window on Afficher's stack is destroyed, so instance() does not
// return a dangling pointer.
QPointer<WAffiche> gAffiche;

// Draws the viewer's picture unscaled at minus the scroll offsets; presses go on to the window.
class ToileAffiche : public QWidget
{
public:
    explicit ToileAffiche(WAffiche* viewer)
        : QWidget(viewer)
        , mViewer(viewer)
    {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        // At offsets 30 and 50 the picture's corner goes to (-30, -50), so its pixel (30, 50)
        // lands at the canvas origin.
        painter.drawImage(QPoint(int(-mViewer->LastXScroll), int(-mViewer->LastYScroll)), mViewer->image);
    }

private:
    WAffiche* mViewer;
};

QScrollBar* barre(Qt::Orientation sens, QWidget* parent, const char* nom)
{
    auto* b = new QScrollBar(sens, parent);
    b->setObjectName(QLatin1String(nom));
    b->setRange(0, 100);
    b->setSingleStep(1);
    b->setPageStep(20);
    b->setTracking(true);
    return b;
}

} // namespace

WAffiche* WAffiche::instance()
{
    return gAffiche;
}

WAffiche::WAffiche(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WAffiche"));
    setWindowTitle(lsCommuns::kAffiche());
    setModal(true);
    // Qt holds back the resize event of a hidden window until it is shown, so resizeEvent() runs
    // once the children made below exist.
    resize(290, 286);
    setMinimumSize(kTailleMinimale, kTailleMinimale);
    setMaximumSize(32000, 32000);

    PushButton1 = new QPushButton(lsCommuns::kFermer(), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(13, 6, 100, 20);
    PushButton1->setDefault(true);
    ScrollBarV = barre(Qt::Vertical, this, "ScrollBarV");
    ScrollBarH = barre(Qt::Horizontal, this, "ScrollBarH");
    Canvas1 = new ToileAffiche(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));

    connect(PushButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ScrollBarV, &QScrollBar::valueChanged, this, &WAffiche::ScrollBarV_ValueChanged);
    connect(ScrollBarH, &QScrollBar::valueChanged, this, &WAffiche::ScrollBarH_ValueChanged);
}

void WAffiche::Afficher(const QImage& picture, const QString& title, QWidget* parent)
{
    if (picture.isNull())
        return;
    WAffiche fenetre(parent);
    gAffiche = &fenetre;
    fenetre.setWindowTitle(title);
    fenetre.image = picture;
    const QScreen* ecran = QGuiApplication::primaryScreen();
    const QSize taille = ecran ? ecran->geometry().size() : picture.size() + QSize(kMargeEcran, kMargeEcran);
    const Placement p = Placer(picture.size(), taille);
    // The limits must not cross: the maximum for a tiny picture is raised to at least the minimum
    // size.
    fenetre.setMaximumSize(p.maximum.expandedTo(QSize(kTailleMinimale, kTailleMinimale)));
    fenetre.resize(p.fenetre.size());
    fenetre.move(p.fenetre.topLeft());
    fenetre.LastXScroll = 0;
    fenetre.LastYScroll = 0;
    fenetre.majMaxima();
    fenetre.exec();
}

void WAffiche::majMaxima()
{
    // Lowering a maximum below the current value makes Qt pull the value back and emit
    // valueChanged, so the offsets follow when the window grows.
    const QSize maxima = MaximaDefilement(image.size(), Canvas1->size());
    // A bar that cannot move shows 0 to 0.
    ScrollBarV->setMaximum(std::max(0, maxima.height()));
    ScrollBarH->setMaximum(std::max(0, maxima.width()));
}

void WAffiche::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize toile = cvxAfficheGeometrie::Toile(size());
    Canvas1->setGeometry(0, kHauteurBandeau, std::max(0, toile.width()), std::max(0, toile.height()));
    ScrollBarV->setGeometry(width() - kLargeurBarre, kHauteurBandeau, kLargeurBarre, std::max(0, toile.height()));
    ScrollBarH->setGeometry(0, height() - kLargeurBarre, std::max(0, toile.width()), kLargeurBarre);
    majMaxima();
}

void WAffiche::ScrollBarV_ValueChanged(int value)
{
    // Shift what is drawn; only the uncovered strip is painted again.
    Canvas1->scroll(0, int(LastYScroll - value));
    // Stored after the shift, which needs the old offset: from 20 to 50 the drawing moves by 20 -
    // 50 = -30, that is, up.
    LastYScroll = value;
}

void WAffiche::ScrollBarH_ValueChanged(int value)
{
    Canvas1->scroll(int(LastXScroll - value), 0);
    LastXScroll = value;
}

void WAffiche::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
    accept();
}

void WAffiche::wheelEvent(QWheelEvent* event)
{
    // Pixel deltas where the device gives them, else the wheel's own units; turning down shows
    // the lower part.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    // setValue() stays within the bar's range: a delta of -120 at value 0 asks for 120 and stops
    // at the maximum if that is lower.
    ScrollBarH->setValue(ScrollBarH->value() - delta.x());
    ScrollBarV->setValue(ScrollBarV->value() - delta.y());
    event->ignore();
}
