/*
 * Shows a picture in a single reusable window: Afficher() gets or creates the window, swaps title
 * and picture, then fits the size to the screen. Closing deletes the window, and the next call
 * builds another.
 */
#include "WAffiche.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
QPointer<WAffiche> gAffiche;
}

WAffiche* WAffiche::instance(QWidget* parent)
{
    // gAffiche is null again once the closed window is deleted; parent counts only for a new
    // window.
    if (!gAffiche)
        gAffiche = new WAffiche(parent);
    return gAffiche;
}

WAffiche::WAffiche(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WAffiche"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    ScrollArea = new QScrollArea(this);
    ScrollArea->setObjectName(QStringLiteral("ScrollArea"));
    ScrollArea->setAlignment(Qt::AlignCenter);
    Image = new QLabel(ScrollArea);
    Image->setObjectName(QStringLiteral("Image"));
    ScrollArea->setWidget(Image);
    disposition->addWidget(ScrollArea);
}

void WAffiche::Afficher(const QImage& image, const QString& titre, QWidget* parent)
{
    WAffiche* fenetre = instance(parent);
    fenetre->setWindowTitle(titre);
    fenetre->Image->setPixmap(QPixmap::fromImage(image));
    // The scroll area doesn't resize its widget, so the label must take the picture's size itself.
    fenetre->Image->resize(image.size());
    // The picture's own size, kept within the screen; the scroll bars show the rest.
    const QScreen* ecran = QApplication::primaryScreen();
    const QSize place = ecran != nullptr ? ecran->availableGeometry().size() - QSize(40, 80) : image.size();
    const int marge = 2 * fenetre->ScrollArea->frameWidth();
    // With 1920 x 1040 available, a picture 3000 wide gets a window 1880 wide.
    fenetre->resize(std::min(image.width() + marge, place.width()), std::min(image.height() + marge, place.height()));
    fenetre->show();
    fenetre->raise();
}
