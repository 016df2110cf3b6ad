/*
 * Composes a picture into a buffer and repaints from that buffer. The switches, Draw and
 * EraseBackdrop all go through SetBackdrop, the first two with the stored original and the last
 * with a null picture. Keeping the original beside the composed image lets each composition start
 * from it rather than from an earlier result.
 */
#include "cvxPicture.h"

#include "CommunImages.h"
#include "CommunUI.h"
#include "cvxPictureRules.h"
#include "lsCommuns.h"

#include <QPainter>

cvxPicture::cvxPicture(QWidget* parent)
    : cvxCanvas(parent)
{
}

void cvxPicture::SetBackdrop(const QImage& picture, bool withSizeTag, const QString& tagSuffix)
{
    if (width() == 0 || height() == 0)
        return;
    using cvxPictureRules::Composition;
    const Composition c = cvxPictureRules::compose(
        picture, size(),
        {BackGroundColor, BorderColor, mHasbackground, mHasborder, Reflection, ReflectionPercentage, StartingOpacity});
    if (c.buffer.isNull()) {
        Commun::AlertBox(lsCommuns::kPlusDeMemoire());
        return;
    }
    mTampon = c.buffer;
    mImageOriginal = picture;
    mImage = picture;
    if (c.outcome == Composition::NoMemory) {
        Commun::AlertBox(lsCommuns::kPlusDeMemoire());
        return;
    }
    mImage = c.image;
    // Without a size tag, a non-null image leaves the tooltip alone, so Draw keeps the one set
    // earlier.
    if (mImage.isNull())
        setToolTip(QString());
    else if (withSizeTag)
        setToolTip(Commun::CalculTailleImage(mImage) + tagSuffix);
    if (c.outcome == Composition::NoMemoryForCopy)
        Commun::AlertBox(lsCommuns::kPlusDeMemoire());
    update();
}

void cvxPicture::Draw()
{
    SetBackdrop(mImageOriginal, false, QString());
}

void cvxPicture::EraseBackdrop()
{
    SetBackdrop(QImage(), false, QString());
    update();
}

void cvxPicture::setHasBackground(bool on)
{
    mHasbackground = on;
    Draw();
    update();
}

void cvxPicture::setHasBorder(bool on)
{
    mHasborder = on;
    Draw();
    update();
}

void cvxPicture::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    if (!mTampon.isNull())
        g.drawImage(QPoint(0, 0), mTampon);
    // Slots draw over the picture; the painter lives only for this call, so they must be connected
    // directly.
    emit Paint(g);
}
